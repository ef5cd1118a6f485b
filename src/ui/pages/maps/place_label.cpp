#include "ui/pages/maps/place_label.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorel {

PlaceLabel::PlaceLabel(const QString& text, const QFont& font, const QColor& color, QGraphicsItem* parent)
    : QGraphicsItem(parent), text_(text), font_(font), color_(color) {
    text_.setTextFormat(Qt::PlainText);
    text_.setPerformanceHint(QStaticText::AggressiveCaching);
    text_.prepare(QTransform(), font_);
    const QFontMetricsF metrics(font_);
    bounds_ = QRectF(QPointF(0, 0), QSizeF(metrics.horizontalAdvance(text), metrics.height()));
}

void PlaceLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setFont(font_);
    painter->setPen(color_);
    painter->drawStaticText(QPointF(0, 0), text_);
}

}  // namespace quorel
