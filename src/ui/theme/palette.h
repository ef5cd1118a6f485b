#pragma once

#include <QMap>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace quorel {

// One theme's colour tokens. Every colour of the interface derives from these; each value is "#RRGGBB" with
// upper-case hexadecimal digits.
struct Palette {
    QString name;  // "dark" or "light"
    QString canvas;
    QString surface;
    QString raised;
    QString raised_alt;
    QString hover;
    QString pressed;
    QString border;
    QString border_strong;
    QString text;
    QString muted;
    QString faint;
    QString accent;
    QString accent_hover;
    QString accent_pressed;
    QString accent_soft;
    QString on_accent;
    QString success;
    QString success_soft;
    QString warning;
    QString warning_soft;
    QString danger;
    QString danger_soft;
    QString info;
    QString info_soft;
    QString highlight;
    QString shadow;

    bool is_dark() const { return name == QLatin1String("dark"); }

    // The value of the token with that field name ("accent", "on_accent", ...); empty for an unknown name.
    QString value(const QString& token) const;

    // The 26 token names in declaration order.
    static const QStringList& token_names();
};

// Shown to the user as "Scriptorium".
inline const Palette DARK{
    QStringLiteral("dark"),    QStringLiteral("#100F0C"), QStringLiteral("#171511"), QStringLiteral("#1D1B16"),
    QStringLiteral("#23201A"), QStringLiteral("#2B2821"), QStringLiteral("#343026"), QStringLiteral("#2F2B23"),
    QStringLiteral("#46402F"), QStringLiteral("#EFE7D4"), QStringLiteral("#A29B89"), QStringLiteral("#8C8674"),
    QStringLiteral("#D9B366"), QStringLiteral("#EBC880"), QStringLiteral("#BE9A52"), QStringLiteral("#332A18"),
    QStringLiteral("#1A1509"), QStringLiteral("#7FBF8E"), QStringLiteral("#1E2B21"), QStringLiteral("#E0B15C"),
    QStringLiteral("#332916"), QStringLiteral("#DE8B72"), QStringLiteral("#33211B"), QStringLiteral("#87AECB"),
    QStringLiteral("#1B2730"), QStringLiteral("#4C3D19"), QStringLiteral("#060504"),
};

// Shown to the user as "Parchment".
inline const Palette LIGHT{
    QStringLiteral("light"),   QStringLiteral("#EFE8D8"), QStringLiteral("#F7F1E4"), QStringLiteral("#FDFAF3"),
    QStringLiteral("#F4EEE0"), QStringLiteral("#EAE2CE"), QStringLiteral("#DFD5BC"), QStringLiteral("#DCD2BA"),
    QStringLiteral("#C2B597"), QStringLiteral("#2C2720"), QStringLiteral("#6B6353"), QStringLiteral("#736C5B"),
    QStringLiteral("#7A5D18"), QStringLiteral("#8E6D21"), QStringLiteral("#5F4913"), QStringLiteral("#F0E4C6"),
    QStringLiteral("#FFF9EC"), QStringLiteral("#276E45"), QStringLiteral("#DEF0E3"), QStringLiteral("#7A5911"),
    QStringLiteral("#F5E7C6"), QStringLiteral("#9A4029"), QStringLiteral("#F5DED6"), QStringLiteral("#2F6183"),
    QStringLiteral("#DEE9F1"), QStringLiteral("#F2DFA4"), QStringLiteral("#BFB49B"),
};

// Theme name → palette. No other theme exists.
inline const QMap<QString, Palette> THEMES{{QStringLiteral("dark"), DARK}, {QStringLiteral("light"), LIGHT}};

// Font family lists in style-sheet form.
inline const QString DISPLAY_FONT = QStringLiteral(R"("Georgia", "Iowan Old Style", "Times New Roman", serif)");
inline const QString BODY_FONT = QStringLiteral(R"("Segoe UI", "Inter", "Helvetica Neue", Arial, sans-serif)");
inline const QString MONO_FONT = QStringLiteral(R"("Cascadia Mono", "Consolas", "Courier New", monospace)");

// The active palette (initially DARK). Inside a QWidget member write quorel::palette(), since
// QWidget::palette() hides it.
const Palette& palette();
// The palette of that theme name, DARK for an unknown name. Never changes the active palette.
const Palette& palette(const QString& name);
// Makes the named palette (DARK for an unknown name) active and returns it.
const Palette& set_active(const QString& name);

// The application's base QPalette for a palette: the colours for widgets without a style-sheet rule and for
// the platform's own dialogs.
QPalette base_palette(const Palette& p);

}  // namespace quorel
