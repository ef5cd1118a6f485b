#include "ui/components/kit.h"

#include "ui/components/badge_delegate.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace quorel {

ToneColors tone_colors(const QString& tone) {
    const Palette& p = quorel::palette();
    if (tone == QLatin1String("accent")) {
        return {p.accent, p.accent_soft, p.accent_soft};
    }
    if (tone == QLatin1String("success")) {
        return {p.success, p.success_soft, p.success_soft};
    }
    if (tone == QLatin1String("warning")) {
        return {p.warning, p.warning_soft, p.warning_soft};
    }
    if (tone == QLatin1String("danger")) {
        return {p.danger, p.danger_soft, p.danger_soft};
    }
    if (tone == QLatin1String("info")) {
        return {p.info, p.info_soft, p.info_soft};
    }
    return {p.muted, p.raised_alt, p.border};
}

QString tone_for_access(const QVariant& value) {
    const QString text = value.isValid() ? value.toString().toLower() : QString();
    struct Group {
        std::initializer_list<const char*> fragments;
        const char* tone;
    };
    static const Group groups[] = {
        {{"bundled", "complete", "imported"}, "success"}, {{"free", "public-domain", "public domain"}, "accent"},
        {{"borrow", "loan", "account"}, "warning"},       {{"missing", "failed", "error"}, "danger"},
        {{"ocr", "queued", "drafting"}, "info"},
    };
    for (const Group& group : groups) {
        for (const char* fragment : group.fragments) {
            if (text.contains(QLatin1String(fragment))) {
                return QString::fromLatin1(group.tone);
            }
        }
    }
    return QStringLiteral("neutral");
}

QHBoxLayout* h_layout(const QList<QWidget*>& widgets, int spacing, QMargins margins) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    return layout;
}

QLabel* label(const QString& text, const QString& role, bool wrap) {
    auto* result = new QLabel(text);
    if (!role.isEmpty()) {
        result->setObjectName(role);
    }
    result->setWordWrap(wrap);
    return result;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("Divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QPushButton* icon_button(const QString& icon_name, const QString& tooltip, bool checkable, int size,
                         std::function<void()> on_click) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("IconButton"));
    button->setIcon(icons::icon(icon_name, quorel::palette().muted, size));
    button->setIconSize(icons::icon_size(size));
    button->setCheckable(checkable);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size + 14, size + 14);
    button->setToolTip(tooltip);
    button->setProperty("iconName", icon_name);
    if (on_click) {
        QObject::connect(button, &QPushButton::clicked, button, [on_click = std::move(on_click)] { on_click(); });
    }
    return button;
}

void retint_icons(QWidget* root) {
    if (root == nullptr) {
        return;
    }
    QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    if (auto* self = qobject_cast<QPushButton*>(root)) {
        buttons.prepend(self);
    }
    const Palette& p = quorel::palette();
    for (QPushButton* button : buttons) {
        const QString name = button->property("iconName").toString();
        if (name.isEmpty()) {
            continue;
        }
        const QString tone = button->property("iconTone").toString();
        QString color = p.muted;
        if (tone == QLatin1String("text") || tone == QLatin1String("accent") || tone == QLatin1String("on_accent")) {
            color = p.value(tone);
        }
        const int width = button->iconSize().width();
        button->setIcon(icons::icon(name, color, width > 0 ? width : 18));
    }
}

QTableView* style_table(QTableView* table, const TableStyle& style) {
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column : style.stretch) {
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    for (int column : style.resize_to_contents) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    table->verticalHeader()->setVisible(style.row_numbers);
    table->verticalHeader()->setDefaultSectionSize(style.row_height);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(style.sortable);
    table->setWordWrap(false);
    table->setFocusPolicy(Qt::StrongFocus);
    return table;
}

QTableWidget* style_table(QTableWidget* table, const TableStyle& style) {
    style_table(static_cast<QTableView*>(table), style);
    return table;
}

BadgeDelegate* badge_column(QTableView* table, const QList<int>& columns) {
    auto* delegate = new BadgeDelegate(table);
    for (int column : columns) {
        table->setItemDelegateForColumn(column, delegate);
    }
    return delegate;
}

QTableWidgetItem* set_tone(QTableWidgetItem* item, const QString& tone) {
    item->setData(BadgeDelegate::TONE_ROLE, tone);
    return item;
}

QVBoxLayout* page_header(const QString& title, const QString& subtitle, const QList<QWidget*>& actions) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(label(title, QStringLiteral("PageTitle")));
    row->addStretch();
    for (QWidget* action : actions) {
        row->addWidget(action);
    }
    layout->addLayout(row);
    if (!subtitle.isEmpty()) {
        layout->addWidget(label(subtitle, QStringLiteral("PageSubtitle"), true));
    }
    return layout;
}

QPainterPath rounded_pixmap_path(qreal width, qreal height, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    return path;
}

QScrollArea* scrollable(QWidget* content) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

}  // namespace quorel
