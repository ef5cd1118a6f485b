#include "ui/pages/bible/verse_text_delegate.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>

namespace quorel {

QSize VerseTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem narrower(option);
    narrower.rect.setWidth(std::max(0, option.rect.width() - HORIZONTAL_PADDING));
    return QStyledItemDelegate::sizeHint(narrower, index);
}

void VerseTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>()) {
        painter->fillRect(option.rect, background.value<QBrush>());
    }
    QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace quorel
