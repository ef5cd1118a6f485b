#include "ui/shell/navigation_sidebar.h"

#include "ui/components/kit.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

NavigationSidebar::NavigationSidebar(const QList<NavGroup>& groups, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Sidebar"));
    setMinimumWidth(RAIL_WIDTH);
    setMaximumWidth(MAXIMUM_WIDTH);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* brand_row = new QHBoxLayout();
    brand_row->setContentsMargins(16, 16, 12, 12);
    brand_row->setSpacing(10);
    brand_mark_ = new QLabel(this);
    brand_mark_->setFixedWidth(24);
    brand_mark_->setAlignment(Qt::AlignTop);
    brand_mark_->setPixmap(icons::pixmap(QStringLiteral("councils"), quorel::palette().accent, 24));
    brand_row->addWidget(brand_mark_, 0, Qt::AlignTop);
    brand_text_ = new QWidget(this);
    auto* brand_text_layout = new QVBoxLayout(brand_text_);
    brand_text_layout->setContentsMargins(0, 0, 0, 0);
    brand_text_layout->setSpacing(0);
    // Wrapped so that a wider fallback serif (where Georgia is missing) never clips the name.
    brand_text_layout->addWidget(label(QStringLiteral("Quorel Library"), QStringLiteral("Brand"), true));
    brand_text_layout->addWidget(
        label(QStringLiteral("Study the faith. Trace the sources."), QStringLiteral("Subtitle"), true));
    brand_row->addWidget(brand_text_, 1);
    layout->addLayout(brand_row);
    layout->addWidget(divider());

    auto* content = new QWidget();
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(9, 12, 9, 12);
    list->setSpacing(2);
    for (const NavGroup& group : groups) {
        QLabel* group_label = label(group.name, QStringLiteral("NavGroup"));
        group_labels_.append(group_label);
        list->addWidget(group_label);
        for (const NavEntry& entry : group.entries) {
            auto* button = new QPushButton(QStringLiteral("  ") + entry.page);
            button->setObjectName(QStringLiteral("Nav"));
            button->setCheckable(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setIcon(icons::icon(entry.icon, quorel::palette().muted, 18));
            button->setIconSize(icons::icon_size(18));
            button->setProperty("iconName", entry.icon);
            button->setToolTip(entry.page);
            const QString page = entry.page;
            connect(button, &QPushButton::clicked, this, [this, page] { Q_EMIT page_selected(page); });
            list->addWidget(button);
            buttons_.insert(entry.page, button);
            order_.append(entry.page);
        }
        list->addSpacing(9);
    }
    list->addStretch();
    layout->addWidget(scrollable(content), 1);
}

void NavigationSidebar::set_active(const QString& name) {
    const Palette& p = quorel::palette();
    for (const QString& page : order_) {
        QPushButton* button = buttons_.value(page);
        const bool active = page == name;
        button->setChecked(active);
        button->setIcon(icons::icon(button->property("iconName").toString(), active ? p.accent : p.muted, 18));
    }
}

void NavigationSidebar::set_collapsed(bool collapse) {
    collapsed = collapse;
    for (const QString& page : order_) {
        buttons_.value(page)->setText(collapse ? QString() : QStringLiteral("  ") + page);
    }
    for (QLabel* group_label : group_labels_) {
        group_label->setVisible(!collapse);
    }
    brand_text_->setVisible(!collapse);
    if (collapse) {
        setFixedWidth(RAIL_WIDTH);
        set_width(RAIL_WIDTH);
    } else {
        setFixedWidth(EXPANDED_WIDTH);
        set_width(EXPANDED_WIDTH);
        setMinimumWidth(RAIL_WIDTH);
        setMaximumWidth(MAXIMUM_WIDTH);
    }
}

// Inside the window's splitter the width is the splitter's to give: hand the difference to the stretching
// neighbour (the workspace) so that the sidebar gets exactly `width`.
void NavigationSidebar::set_width(int width) {
    resize(width, height());
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (splitter == nullptr) {
        return;
    }
    const int index = splitter->indexOf(this);
    QList<int> sizes = splitter->sizes();
    if (index < 0 || index >= sizes.size()) {
        return;
    }
    const int delta = width - sizes[index];
    sizes[index] = width;
    const int receiver = index + 1 < sizes.size() ? index + 1 : index - 1;
    if (receiver >= 0 && receiver != index) {
        sizes[receiver] = std::max(0, sizes[receiver] - delta);
    }
    splitter->setSizes(sizes);
}

void NavigationSidebar::refresh_icons(const QString& active_page) {
    brand_mark_->setPixmap(icons::pixmap(QStringLiteral("councils"), quorel::palette().accent, 24));
    set_active(active_page);
}

}  // namespace quorel
