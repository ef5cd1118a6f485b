#include "ui/pages/maps/basemap.h"

#include "config/errors.h"
#include "config/resources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <exception>

namespace quorel {

namespace {

[[noreturn]] void malformed(const QString& path, const QString& why) {
    throw InvalidInput(QStringLiteral("The base map %1 is not valid: %2.").arg(path, why));
}

}  // namespace

std::shared_ptr<const Basemap> load_basemap(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        throw InvalidInput(QStringLiteral("The base map %1 is missing.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw InvalidInput(QStringLiteral("The base map %1 could not be read: %2.").arg(path, file.errorString()));
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        malformed(path, parse_error.errorString());
    }
    const QJsonObject root = document.object();
    const QJsonArray bbox = root.value(QStringLiteral("bbox")).toArray();
    if (bbox.size() != 4) {
        malformed(path, QStringLiteral("\"bbox\" must hold four numbers"));
    }
    auto map = std::make_shared<Basemap>();
    double* bounds[] = {&map->west, &map->south, &map->east, &map->north};
    for (int i = 0; i < 4; ++i) {
        if (!bbox.at(i).isDouble()) {
            malformed(path, QStringLiteral("\"bbox\" must hold four numbers"));
        }
        *bounds[i] = bbox.at(i).toDouble();
    }
    if (!(map->west < map->east && map->south < map->north)) {
        malformed(path, QStringLiteral("\"bbox\" is empty"));
    }
    const QJsonValue polygons = root.value(QStringLiteral("polygons"));
    if (!polygons.isArray()) {
        malformed(path, QStringLiteral("\"polygons\" must be a list"));
    }
    for (const QJsonValue polygon_value : polygons.toArray()) {
        QList<QPolygonF> polygon;
        for (const QJsonValue ring_value : polygon_value.toArray()) {
            const QJsonArray points = ring_value.toArray();
            QPolygonF ring;
            ring.reserve(points.size());
            for (const QJsonValue point_value : points) {
                const QJsonArray point = point_value.toArray();
                if (point.size() < 2 || !point.at(0).isDouble() || !point.at(1).isDouble()) {
                    malformed(path, QStringLiteral("every point must be a pair of numbers"));
                }
                ring.append(QPointF(point.at(0).toDouble(), point.at(1).toDouble()));
            }
            if (ring.size() >= 3) {
                polygon.append(ring);
            }
        }
        if (!polygon.isEmpty()) {
            map->polygons.append(polygon);
        }
    }
    return map;
}

const BasemapSource& shared_basemap() {
    static const BasemapSource source = [] {
        BasemapSource loaded;
        try {
            loaded.map = load_basemap(resources_root() + QStringLiteral("/maps/basemap.json"));
        } catch (...) {
            loaded.error = failure_sentence(std::current_exception());
        }
        return loaded;
    }();
    return source;
}

}  // namespace quorel
