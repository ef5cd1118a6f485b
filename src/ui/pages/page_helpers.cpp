#include "ui/pages/page_helpers.h"

#include "ui/components/kit.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace quorel {

QVBoxLayout* title_block(const QString& title, const QString& subtitle) { return page_header(title, subtitle); }

QString rich_text_style() {
    const Palette& p = quorel::palette();
    return QStringLiteral(
               "body { color: %1; font-family: 'Segoe UI', sans-serif; font-size: 10.5pt; }\n"
               "h3 { font-family: Georgia, serif; color: %1; margin: 0 0 6px 0; }\n"
               "h4 { font-family: Georgia, serif; color: %1; margin: 12px 0 4px 0; }\n"
               "p { margin: 5px 0; }\n"
               "a { color: %2; text-decoration: none; }\n"
               "b { color: %3; font-weight: 600; }\n"
               "mark { background-color: %4; color: %1; }\n"
               "blockquote { border-left: 3px solid %2; margin: 8px 0; padding: 2px 12px; color: %3; }\n"
               "code, pre { font-family: Consolas, monospace; background-color: %5; }\n"
               "li { margin: 3px 0; }\n"
               ".muted { color: %3; }\n")
        .arg(p.text, p.accent, p.muted, p.highlight, p.raised_alt);
}

QString rich_text(const QString& fragment) {
    return QStringLiteral("<html><head><style>\n") + rich_text_style() + QStringLiteral("</style></head><body>") +
           fragment + QStringLiteral("</body></html>");
}

QTableWidgetItem* cell(const QVariant& value) {
    const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

QPushButton* action_button(const QString& text, const QString& icon_name, std::function<void()> callback,
                           bool primary) {
    auto* button = new QPushButton(icon_name.isEmpty() ? text : QStringLiteral("  ") + text);
    button->setCursor(Qt::PointingHandCursor);
    if (primary) {
        button->setObjectName(QStringLiteral("Primary"));
    }
    if (!icon_name.isEmpty()) {
        const QString tone = primary ? QStringLiteral("on_accent") : QStringLiteral("muted");
        button->setIcon(icons::icon(icon_name, quorel::palette().value(tone), 16));
        button->setIconSize(icons::icon_size(16));
        button->setProperty("iconName", icon_name);
        button->setProperty("iconTone", tone);
    }
    if (callback) {
        QObject::connect(button, &QPushButton::clicked, button, [callback = std::move(callback)] { callback(); });
    }
    return button;
}

QString unnamable_files_message(const QStringList& names) {
    if (names.isEmpty()) {
        return {};
    }
    QStringList shown = names.mid(0, 5);
    if (names.size() > 5) {
        shown.append(QStringLiteral("\u2026"));
    }
    return QStringLiteral(
               "%1 file(s) were left out because their names are not valid UTF-8; rename them to import "
               "them: %2")
        .arg(names.size())
        .arg(shown.join(QStringLiteral(", ")));
}

}  // namespace quorel
