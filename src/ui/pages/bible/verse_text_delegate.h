#pragma once

#include <QStyledItemDelegate>

namespace quorel {

// Word-wrapped verse text whose row height fits the wrapped lines, on the item's own background. The stylesheet
// pads every item, which the base size hint does not take from the width it wraps to (a verse that just fits
// one line there would be elided in the narrower painted cell), and its item rules hide the background that a
// highlighted verse sets.
class VerseTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The item's horizontal padding in the stylesheet (8 px each side) and a little slack.
    static constexpr int HORIZONTAL_PADDING = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorel
