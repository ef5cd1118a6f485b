#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QRectF>
#include <QStaticText>
#include <QString>

namespace quorel {

// A place name on the map. Its text is laid out once (a static text), not on every repaint, since a zoomed-in
// map shows hundreds of names at a time.
class PlaceLabel : public QGraphicsItem {
public:
    PlaceLabel(const QString& text, const QFont& font, const QColor& color, QGraphicsItem* parent = nullptr);

    QString text() const { return text_.text(); }
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

private:
    QStaticText text_;
    QFont font_;
    QColor color_;
    QRectF bounds_;
};

}  // namespace quorel
