#pragma once

#include <QList>
#include <QPolygonF>
#include <QString>

#include <memory>

namespace quorel {

// The coastlines the map draws: land polygons as rings of (longitude, latitude) points, inside a box.
struct Basemap {
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
    // Each polygon's rings form one shape filled by the even-odd rule (a ring inside another is a hole).
    QList<QList<QPolygonF>> polygons;
};

// A loaded base map, or the sentence saying why there is none.
struct BasemapSource {
    std::shared_ptr<const Basemap> map;
    QString error;
};

// Reads a base map file ({"bbox": [west, south, east, north], "polygons": [[[[lon, lat], ...], ...], ...]}).
// Throws InvalidInput with a sentence for a missing, unreadable or malformed file.
std::shared_ptr<const Basemap> load_basemap(const QString& path);

// "maps/basemap.json" of the program's resources, read once per process.
const BasemapSource& shared_basemap();

}  // namespace quorel
