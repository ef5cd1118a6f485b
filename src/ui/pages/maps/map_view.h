#pragma once

#include "ui/pages/maps/basemap.h"

#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <cmath>
#include <memory>
#include <optional>

class QGraphicsEllipseItem;
class QGraphicsItem;

namespace quorel {

class PlaceLabel;

// Markers, list icons and chips take their colour from the place's category (compared exactly); any other
// category uses the palette's accent.
inline const QMap<QString, QString> PLACE_COLORS{
    {QStringLiteral("Council"), QStringLiteral("#D9B366")},
    {QStringLiteral("Early Christianity"), QStringLiteral("#7FB5AA")},
    {QStringLiteral("Biblical"), QStringLiteral("#DE8B72")},
    {QStringLiteral("Manuscript"), QStringLiteral("#87AECB")},
    {QStringLiteral("Medieval Christianity"), QStringLiteral("#C39BD3")},
    {QStringLiteral("Reformation"), QStringLiteral("#D690A6")},
};

// The colour of a category in the active palette.
QString place_color(const QString& category);

// The offline map: land from the base map on a graticule, one marker per place. Drag pans, the wheel zooms
// under the pointer, a click on a marker (or its name) reports the place. In the scene a marker is an ellipse
// carrying its place's id (PLACE_ID_KEY) with its name label as its child; the selection ring is the one ellipse
// without an id.
class MapView : public QGraphicsView {
    Q_OBJECT

public:
    // Scene units per degree: latitude, and longitude scaled for latitude 40°.
    static constexpr double KY = 20.0;
    static inline const double KX = 20.0 * std::cos(40.0 * M_PI / 180.0);
    static constexpr double MIN_ZOOM = 1.0;
    static constexpr double MAX_ZOOM = 16.0;
    static constexpr double LABEL_ZOOM = 2.4;
    static constexpr double ZOOM_IN = 1.25;
    static constexpr double ZOOM_OUT = 0.8;
    static constexpr double ZOOM_EPSILON = 1e-9;
    static constexpr double SCENE_MARGIN = 24.0;
    static constexpr double MARKER_SIZE = 9.0;
    static constexpr double MARKER_OUTLINE = 1.6;
    static constexpr double RING_SIZE = 18.0;
    static constexpr double RING_WIDTH = 2.0;
    static constexpr double LABEL_POINT_SIZE = 8.2;
    static constexpr double GRATICULE_STEP = 5.0;
    // The item data key under which markers carry their place id (a marker's child item is its name label).
    static constexpr int PLACE_ID_KEY = 0;

    explicit MapView(std::shared_ptr<const Basemap> basemap, QWidget* parent = nullptr);

    QPointF project(double longitude, double latitude) const;
    // Redraws the whole scene with these places (records with id, name, latitude, longitude, category,
    // description) and the selected place.
    void build(const QList<QVariantMap>& places, std::optional<qint64> selected_id = std::nullopt);
    void set_selected(std::optional<qint64> place_id, bool center = false);
    void reset_view();

    double zoom() const { return zoom_; }
    std::optional<qint64> selected_id() const { return selected_id_; }
    QRectF map_box() const { return map_box_; }

Q_SIGNALS:
    void place_clicked(qint64 place_id);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void draw_base();
    void update_labels();
    void fit();

    std::shared_ptr<const Basemap> basemap_;
    QRectF map_box_;
    double zoom_ = MIN_ZOOM;
    QHash<qint64, QGraphicsEllipseItem*> markers_;
    QHash<qint64, PlaceLabel*> labels_;
    QGraphicsEllipseItem* ring_ = nullptr;
    std::optional<qint64> selected_id_;
};

}  // namespace quorel
