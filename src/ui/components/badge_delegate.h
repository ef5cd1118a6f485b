#pragma once

#include <QStyledItemDelegate>

namespace quorel {

// Paints a cell's text as a tone-coloured pill. The tone is the cell's TONE_ROLE data, else
// tone_for_access of its text.
class BadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int TONE_ROLE = Qt::UserRole + 7;

    explicit BadgeDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The label and pill geometry for a text in a cell (exposed for tests).
    struct Pill {
        QString label;
        QRectF rect;
    };
    static Pill pill_for(const QString& text, const QRect& cell, const QFontMetrics& metrics);
};

}  // namespace quorel
