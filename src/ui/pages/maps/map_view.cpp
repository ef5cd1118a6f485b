#include "ui/pages/maps/map_view.h"

#include "ui/pages/maps/place_label.h"
#include "ui/theme/palette.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>

namespace quorel {

namespace {

// A pen of one device pixel at every zoom.
QPen hairline(const QString& color, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen{QColor(color)};
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setStyle(style);
    return pen;
}

QString land_fill() { return quorel::palette().is_dark() ? QStringLiteral("#26221B") : QStringLiteral("#F1E9D4"); }

// The parchment canvas is within a shade of the light land colour, which left only the outlines to tell land
// from sea; the light theme's soft blue keeps the coast readable at a glance.
QString sea_fill() { return quorel::palette().is_dark() ? quorel::palette().canvas : quorel::palette().info_soft; }

}  // namespace

QString place_color(const QString& category) { return PLACE_COLORS.value(category, quorel::palette().accent); }

MapView::MapView(std::shared_ptr<const Basemap> basemap, QWidget* parent)
    : QGraphicsView(parent), basemap_(std::move(basemap)) {
    setObjectName(QStringLiteral("MapsView"));
    setScene(new QGraphicsScene(this));
    setDragMode(QGraphicsView::ScrollHandDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    // The scene is static between builds: one index lookup per repaint instead of walking every item.
    scene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    const double width = (basemap_->east - basemap_->west) * KX;
    const double height = (basemap_->north - basemap_->south) * KY;
    map_box_ = QRectF(0, 0, width, height);
    const QRectF scene_rect = map_box_.adjusted(-SCENE_MARGIN, -SCENE_MARGIN, SCENE_MARGIN, SCENE_MARGIN);
    scene()->setSceneRect(scene_rect);
    setSceneRect(scene_rect);
    build({});
}

QPointF MapView::project(double longitude, double latitude) const {
    return {(longitude - basemap_->west) * KX, (basemap_->north - latitude) * KY};
}

void MapView::draw_base() {
    const Palette& p = quorel::palette();
    scene()->setBackgroundBrush(QColor(p.surface));

    auto* sea = scene()->addRect(map_box_, hairline(p.border_strong), QColor(sea_fill()));
    sea->setZValue(-3);

    QPainterPath grid;
    for (double lon = std::trunc(basemap_->west); lon <= std::trunc(basemap_->east); lon += GRATICULE_STEP) {
        const QPointF top = project(lon, basemap_->north);
        grid.moveTo(top);
        grid.lineTo(top.x(), map_box_.bottom());
    }
    for (double lat = std::trunc(basemap_->south) + 3; lat <= std::trunc(basemap_->north); lat += GRATICULE_STEP) {
        const QPointF left = project(basemap_->west, lat);
        grid.moveTo(left);
        grid.lineTo(map_box_.right(), left.y());
    }
    auto* graticule = scene()->addPath(grid, hairline(p.border, Qt::DotLine));
    graticule->setZValue(-2);

    const QPen coast = hairline(p.border_strong);
    const QBrush land{QColor(land_fill())};
    for (const QList<QPolygonF>& polygon : basemap_->polygons) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const QPolygonF& ring : polygon) {
            path.moveTo(project(ring.first().x(), ring.first().y()));
            for (qsizetype i = 1; i < ring.size(); ++i) {
                path.lineTo(project(ring.at(i).x(), ring.at(i).y()));
            }
            path.closeSubpath();
        }
        auto* item = scene()->addPath(path, coast, land);
        item->setZValue(-1);
    }
}

void MapView::build(const QList<QVariantMap>& places, std::optional<qint64> selected_id) {
    scene()->clear();
    markers_.clear();
    labels_.clear();
    ring_ = nullptr;
    selected_id_ = selected_id;
    draw_base();

    const Palette& p = quorel::palette();
    QFont label_font = font();
    label_font.setPointSizeF(LABEL_POINT_SIZE);
    const QPen outline{QBrush(QColor(p.canvas)), MARKER_OUTLINE};
    const QColor text_color{p.text};
    const double half = MARKER_SIZE / 2;
    for (const QVariantMap& place : places) {
        const qint64 id = place.value(QStringLiteral("id")).toLongLong();
        const QPointF at = project(place.value(QStringLiteral("longitude")).toDouble(),
                                   place.value(QStringLiteral("latitude")).toDouble());
        const QString name = place.value(QStringLiteral("name")).toString();
        auto* marker = new QGraphicsEllipseItem(-half, -half, MARKER_SIZE, MARKER_SIZE);
        marker->setPos(at);
        marker->setBrush(QColor(place_color(place.value(QStringLiteral("category")).toString())));
        marker->setPen(outline);
        marker->setZValue(2);
        // Constant on-screen size at every zoom, so zooming never recomputes markers.
        marker->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        marker->setCursor(Qt::PointingHandCursor);
        marker->setData(PLACE_ID_KEY, id);
        marker->setToolTip((name + u'\n' + place.value(QStringLiteral("description")).toString()).trimmed());
        scene()->addItem(marker);

        auto* text = new PlaceLabel(name, label_font, text_color, marker);
        text->setPos(7, -5 - text->boundingRect().height() / 2);
        markers_.insert(id, marker);
        labels_.insert(id, text);
    }
    set_selected(selected_id_, false);
}

void MapView::set_selected(std::optional<qint64> place_id, bool center) {
    selected_id_ = place_id;
    if (ring_ != nullptr) {
        scene()->removeItem(ring_);
        delete ring_;
        ring_ = nullptr;
    }
    QGraphicsEllipseItem* marker = place_id ? markers_.value(*place_id) : nullptr;
    if (marker != nullptr) {
        const double half = RING_SIZE / 2;
        ring_ = scene()->addEllipse(-half, -half, RING_SIZE, RING_SIZE,
                                    QPen(QBrush(QColor(quorel::palette().accent)), RING_WIDTH), Qt::NoBrush);
        ring_->setPos(marker->pos());
        ring_->setZValue(3);
        ring_->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    }
    update_labels();
    if (center && marker != nullptr) {
        const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
        if (!visible.contains(marker->pos())) {
            centerOn(marker->pos());
        }
    }
}

void MapView::update_labels() {
    const bool all = zoom_ >= LABEL_ZOOM;
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it) {
        it.value()->setVisible(all || (selected_id_ && *selected_id_ == it.key()));
    }
}

void MapView::fit() { fitInView(sceneRect(), Qt::KeepAspectRatio); }

void MapView::reset_view() {
    zoom_ = MIN_ZOOM;
    fit();
    update_labels();
}

void MapView::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int turn = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (turn == 0) {
        return;
    }
    double target = std::clamp(zoom_ * (turn > 0 ? ZOOM_IN : ZOOM_OUT), MIN_ZOOM, MAX_ZOOM);
    // Turns in and back out again land on the fitted view, not a hair beside it.
    if (std::abs(target - MIN_ZOOM) < ZOOM_EPSILON) {
        target = MIN_ZOOM;
    }
    if (target == zoom_) {
        return;
    }
    // Zoom around the pointer: the scene point under it stays under it.
    const QPoint pointer = event->position().toPoint();
    const QPointF before = mapToScene(pointer);
    const double ratio = target / zoom_;
    zoom_ = target;
    if (zoom_ <= MIN_ZOOM) {
        fit();
    } else {
        scale(ratio, ratio);
        const QPointF after = mapToScene(pointer);
        const QPointF centre = mapToScene(viewport()->rect().center());
        centerOn(centre - (after - before));
    }
    update_labels();
}

void MapView::mousePressEvent(QMouseEvent* event) {
    const QList<QGraphicsItem*> hits = items(event->position().toPoint());
    for (QGraphicsItem* item = hits.isEmpty() ? nullptr : hits.first(); item != nullptr; item = item->parentItem()) {
        const QVariant id = item->data(PLACE_ID_KEY);
        if (id.isValid()) {
            Q_EMIT place_clicked(id.toLongLong());
            break;
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void MapView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (zoom_ <= MIN_ZOOM) {
        fit();
    }
}

void MapView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    if (zoom_ <= MIN_ZOOM) {
        fit();
    }
}

}  // namespace quorel
