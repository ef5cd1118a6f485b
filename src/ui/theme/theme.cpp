#include "ui/theme/theme.h"

#include "ui/theme/stylesheet.h"

#include <QApplication>
#include <QFont>

namespace quorel {

const Palette& apply(QApplication& application, const QString& theme) {
    const Palette& active = set_active(theme);
    application.setPalette(base_palette(active));
    application.setStyleSheet(stylesheet(active));
    return active;
}

const Palette& apply_theme(QApplication& application, const QString& theme) {
    QFont font(QStringLiteral("Segoe UI"), 10);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    return apply(application, THEMES.contains(theme) ? theme : QStringLiteral("dark"));
}

}  // namespace quorel
