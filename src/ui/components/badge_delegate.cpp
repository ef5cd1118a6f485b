#include "ui/components/badge_delegate.h"

#include "ui/components/kit.h"

#include <QApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace quorel {

BadgeDelegate::BadgeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

BadgeDelegate::Pill BadgeDelegate::pill_for(const QString& text, const QRect& cell, const QFontMetrics& metrics) {
    const int available = cell.width() - 12;
    const QString label = metrics.elidedText(text, Qt::ElideRight, std::max(24, available - 18));
    const int height = std::min(21, cell.height() - 6);
    const int width = std::min(metrics.horizontalAdvance(label) + 18, std::max(24, available));
    const qreal top = QRectF(cell).center().y() - height / 2.0 + 1;
    return {label, QRectF(cell.left() + 6, top, width, height)};
}

void BadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (text.isEmpty()) {
        return;
    }

    const QVariant role = index.data(TONE_ROLE);
    const ToneColors colors = tone_colors(role.isValid() ? role.toString() : tone_for_access(text));
    const Pill pill = pill_for(text, opt.rect, opt.fontMetrics);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QColor(colors.background));
    painter->setPen(QPen(QColor(colors.border), 1));
    painter->drawRoundedRect(pill.rect, pill.rect.height() / 2, pill.rect.height() / 2);
    painter->setPen(QColor(colors.foreground));
    painter->setFont(opt.font);
    painter->drawText(pill.rect, Qt::AlignCenter, pill.label);
    painter->restore();
}

QSize BadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(size.width() + 22);
    size.setHeight(std::max(size.height(), 30));
    return size;
}

}  // namespace quorel
