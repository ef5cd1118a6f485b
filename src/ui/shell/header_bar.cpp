#include "ui/shell/header_bar.h"

#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quorel {

HeaderBar::HeaderBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("HeaderBar"));
    setFixedHeight(54);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 12, 8);
    layout->setSpacing(8);

    sidebar_button = icon_button(QStringLiteral("panel-left"), QStringLiteral("Toggle sidebar  (Ctrl+Alt+L)"));
    layout->addWidget(sidebar_button);

    search = new SearchField(QStringLiteral("Search your library, notes, courses\u2026   Ctrl+Shift+F"), this);
    search->setMinimumWidth(280);
    search->setMaximumWidth(560);
    layout->addWidget(search, 1);
    layout->addStretch();

    commands_button = new QPushButton(QStringLiteral("  Commands"), this);
    commands_button->setObjectName(QStringLiteral("Ghost"));
    commands_button->setCursor(Qt::PointingHandCursor);
    commands_button->setIcon(icons::icon(QStringLiteral("command"), quorel::palette().muted, 16));
    commands_button->setIconSize(icons::icon_size(16));
    commands_button->setProperty("iconName", QStringLiteral("command"));
    commands_button->setToolTip(QStringLiteral("Command palette  (Ctrl+K)"));
    layout->addWidget(commands_button);
    layout->addSpacing(4);

    theme_button = icon_button(QStringLiteral("moon"), QStringLiteral("Switch theme"));
    layout->addWidget(theme_button);
    context_button = icon_button(QStringLiteral("panel-right"), QStringLiteral("Toggle context panel  (Ctrl+Alt+R)"));
    layout->addWidget(context_button);
    about_button = icon_button(QStringLiteral("info"), QStringLiteral("About Quorel Library"));
    layout->addWidget(about_button);

    connect(search, &QLineEdit::returnPressed, this, [this] { Q_EMIT search_submitted(search->text().trimmed()); });
    connect(commands_button, &QPushButton::clicked, this, &HeaderBar::palette_requested);
    connect(sidebar_button, &QPushButton::clicked, this, &HeaderBar::toggle_sidebar);
    connect(context_button, &QPushButton::clicked, this, &HeaderBar::toggle_context);
    connect(theme_button, &QPushButton::clicked, this, &HeaderBar::theme_toggled);
    connect(about_button, &QPushButton::clicked, this, &HeaderBar::about_requested);
}

void HeaderBar::sync_theme_icon(const QString& theme) {
    const bool dark = theme == QLatin1String("dark");
    const QString name = dark ? QStringLiteral("sun") : QStringLiteral("moon");
    theme_button->setIcon(icons::icon(name, quorel::palette().muted, 18));
    theme_button->setProperty("iconName", name);
    theme_button->setToolTip(dark ? QStringLiteral("Switch to the Parchment light theme")
                                  : QStringLiteral("Switch to Scriptorium dark"));
}

}  // namespace quorel
