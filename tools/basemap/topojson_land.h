#pragma once

// Turns a TopoJSON topology of land polygons (such as Natural Earth's land as packaged by world-atlas) into the
// program's base map: the polygons that meet a longitude/latitude box, clipped to it. Header-only so that the
// converter and its unit test share one copy.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorel::basemap {

struct Point {
    double lon = 0;
    double lat = 0;
};
using Ring = std::vector<Point>;
// Rings of one shape, filled by the even-odd rule: a ring inside another ring of the polygon is a hole.
using Polygon = std::vector<Ring>;

struct Box {
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;

    bool contains(Point p, double slack = 1e-9) const {
        return p.lon >= west - slack && p.lon <= east + slack && p.lat >= south - slack && p.lat <= north + slack;
    }
};

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every arc of the topology in degrees: delta-decoded and de-quantized when the topology has a transform.
inline std::vector<Ring> decode_arcs(const nlohmann::json& topology) {
    if (!topology.is_object() || !topology.contains("arcs") || !topology["arcs"].is_array()) {
        throw ConversionError("the topology has no arcs");
    }
    const bool quantized = topology.contains("transform");
    std::array<double, 2> scale{1, 1};
    std::array<double, 2> translate{0, 0};
    if (quantized) {
        const auto& transform = topology["transform"];
        scale = {transform.at("scale").at(0).get<double>(), transform.at("scale").at(1).get<double>()};
        translate = {transform.at("translate").at(0).get<double>(), transform.at("translate").at(1).get<double>()};
    }
    std::vector<Ring> arcs;
    arcs.reserve(topology["arcs"].size());
    for (const auto& arc : topology["arcs"]) {
        Ring points;
        points.reserve(arc.size());
        double x = 0;
        double y = 0;
        for (const auto& position : arc) {
            if (quantized) {
                x += position.at(0).get<double>();
                y += position.at(1).get<double>();
                points.push_back({x * scale[0] + translate[0], y * scale[1] + translate[1]});
            } else {
                points.push_back({position.at(0).get<double>(), position.at(1).get<double>()});
            }
        }
        arcs.push_back(std::move(points));
    }
    return arcs;
}

// A ring from its arc indices: a negative index ~i walks arc i backwards; arcs share their joining point.
inline Ring assemble_ring(const std::vector<Ring>& arcs, const nlohmann::json& indices) {
    Ring ring;
    for (const auto& entry : indices) {
        const long long index = entry.get<long long>();
        const std::size_t arc = static_cast<std::size_t>(index >= 0 ? index : ~index);
        if (arc >= arcs.size()) {
            throw ConversionError("a ring refers to arc " + std::to_string(arc) + ", which does not exist");
        }
        Ring points = arcs[arc];
        if (index < 0) {
            std::reverse(points.begin(), points.end());
        }
        const std::size_t skip = ring.empty() ? 0 : 1;
        ring.insert(ring.end(), points.begin() + static_cast<std::ptrdiff_t>(std::min(skip, points.size())),
                    points.end());
    }
    return ring;
}

// Every polygon of one named object (a Polygon, a MultiPolygon or a GeometryCollection of them).
inline std::vector<Polygon> object_polygons(const nlohmann::json& topology, const std::string& object) {
    if (!topology.contains("objects") || !topology["objects"].contains(object)) {
        throw ConversionError("the topology has no object \"" + object + "\"");
    }
    const std::vector<Ring> arcs = decode_arcs(topology);
    std::vector<Polygon> polygons;
    const auto add_polygon = [&](const nlohmann::json& rings) {
        Polygon polygon;
        for (const auto& ring : rings) {
            polygon.push_back(assemble_ring(arcs, ring));
        }
        polygons.push_back(std::move(polygon));
    };
    std::vector<const nlohmann::json*> pending{&topology["objects"][object]};
    while (!pending.empty()) {
        const nlohmann::json& geometry = *pending.back();
        pending.pop_back();
        const std::string type = geometry.value("type", "");
        if (type == "GeometryCollection") {
            // Reversed onto the stack, so the polygons come out in the file's order.
            const auto& members = geometry.at("geometries");
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                pending.push_back(&*it);
            }
        } else if (type == "Polygon") {
            add_polygon(geometry.at("arcs"));
        } else if (type == "MultiPolygon") {
            for (const auto& rings : geometry.at("arcs")) {
                add_polygon(rings);
            }
        }
    }
    return polygons;
}

// Sutherland–Hodgman against the four edges of the box. Each ring is clipped on its own, which keeps the
// even-odd fill of the polygon right (the extra edges run along the box's border).
inline Ring clip_ring(const Ring& ring, const Box& box) {
    Ring points = ring;
    if (points.size() > 1 && points.front().lon == points.back().lon && points.front().lat == points.back().lat) {
        points.pop_back();
    }
    enum Edge { West, East, South, North };
    const auto inside = [&](Point p, Edge edge) {
        switch (edge) {
            case West:
                return p.lon >= box.west;
            case East:
                return p.lon <= box.east;
            case South:
                return p.lat >= box.south;
            case North:
                return p.lat <= box.north;
        }
        return false;
    };
    const auto crossing = [&](Point a, Point b, Edge edge) {
        Point p;
        if (edge == West || edge == East) {
            const double x = edge == West ? box.west : box.east;
            const double t = (x - a.lon) / (b.lon - a.lon);
            p = {x, a.lat + t * (b.lat - a.lat)};
        } else {
            const double y = edge == South ? box.south : box.north;
            const double t = (y - a.lat) / (b.lat - a.lat);
            p = {a.lon + t * (b.lon - a.lon), y};
        }
        return p;
    };
    for (Edge edge : {West, East, South, North}) {
        if (points.empty()) {
            break;
        }
        Ring output;
        Point previous = points.back();
        for (const Point& current : points) {
            const bool current_in = inside(current, edge);
            const bool previous_in = inside(previous, edge);
            if (current_in) {
                if (!previous_in) {
                    output.push_back(crossing(previous, current, edge));
                }
                output.push_back(current);
            } else if (previous_in) {
                output.push_back(crossing(previous, current, edge));
            }
            previous = current;
        }
        points = std::move(output);
    }
    // Consecutive duplicates (from rounding or from the clip) carry nothing.
    Ring cleaned;
    for (const Point& p : points) {
        if (cleaned.empty() || cleaned.back().lon != p.lon || cleaned.back().lat != p.lat) {
            cleaned.push_back(p);
        }
    }
    if (cleaned.size() < 3) {
        return {};
    }
    return cleaned;
}

inline double ring_area(const Ring& ring) {
    double twice = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        twice += (ring[j].lon * ring[i].lat) - (ring[i].lon * ring[j].lat);
    }
    return twice / 2;
}

// The polygons (with their holes) that meet the box, clipped to it. A polygon whose outer ring vanishes goes;
// holes that vanish are dropped. Coordinates are rounded to `decimals` places.
inline std::vector<Polygon> clip_polygons(const std::vector<Polygon>& polygons, const Box& box, int decimals = 4) {
    const double factor = std::pow(10.0, decimals);
    std::vector<Polygon> kept;
    for (const Polygon& polygon : polygons) {
        if (polygon.empty()) {
            continue;
        }
        Polygon clipped;
        for (std::size_t r = 0; r < polygon.size(); ++r) {
            Ring ring = clip_ring(polygon[r], box);
            for (Point& p : ring) {
                p.lon = std::round(p.lon * factor) / factor;
                p.lat = std::round(p.lat * factor) / factor;
            }
            ring = clip_ring(ring, box);  // drops duplicates the rounding made
            if (ring.empty() || std::abs(ring_area(ring)) < 1e-10) {
                if (r == 0) {
                    break;
                }
                continue;
            }
            clipped.push_back(std::move(ring));
        }
        if (!clipped.empty()) {
            kept.push_back(std::move(clipped));
        }
    }
    return kept;
}

// Even-odd: inside when an odd number of the polygon's rings enclose the point.
inline bool polygon_contains(const Polygon& polygon, Point p) {
    bool inside = false;
    for (const Ring& ring : polygon) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Point& a = ring[i];
            const Point& b = ring[j];
            if ((a.lat > p.lat) != (b.lat > p.lat) &&
                p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon) {
                inside = !inside;
            }
        }
    }
    return inside;
}

inline bool is_land(const std::vector<Polygon>& polygons, Point p) {
    return std::any_of(polygons.begin(), polygons.end(),
                       [&](const Polygon& polygon) { return polygon_contains(polygon, p); });
}

struct Probe {
    std::string name;
    Point point;
    bool land;
};

// The output's problems, one sentence each (empty when it passes): too few polygons, a point outside the box, a
// probe on the wrong side of the coast.
inline std::vector<std::string> check(const std::vector<Polygon>& polygons, const Box& box, std::size_t min_polygons,
                                      const std::vector<Probe>& probes) {
    std::vector<std::string> problems;
    if (polygons.size() < min_polygons) {
        problems.push_back("only " + std::to_string(polygons.size()) + " polygons, expected at least " +
                           std::to_string(min_polygons));
    }
    for (const Polygon& polygon : polygons) {
        for (const Ring& ring : polygon) {
            for (const Point& p : ring) {
                if (!box.contains(p)) {
                    problems.push_back("a point lies outside the box: " + std::to_string(p.lon) + ", " +
                                       std::to_string(p.lat));
                    return problems;
                }
            }
        }
    }
    for (const Probe& probe : probes) {
        if (is_land(polygons, probe.point) != probe.land) {
            problems.push_back(probe.name + (probe.land ? " is missing from the land" : " is drawn as land"));
        }
    }
    return problems;
}

// {"source", "bbox": [west, south, east, north], "polygons": [[[ [lon, lat], ... ], ...], ...]}
inline nlohmann::ordered_json to_json(const std::vector<Polygon>& polygons, const Box& box, const std::string& source) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["source"] = source;
    document["bbox"] = {box.west, box.south, box.east, box.north};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Polygon& polygon : polygons) {
        nlohmann::ordered_json rings = nlohmann::ordered_json::array();
        for (const Ring& ring : polygon) {
            nlohmann::ordered_json points = nlohmann::ordered_json::array();
            for (const Point& p : ring) {
                points.push_back({p.lon, p.lat});
            }
            rings.push_back(std::move(points));
        }
        list.push_back(std::move(rings));
    }
    document["polygons"] = std::move(list);
    return document;
}

}  // namespace quorel::basemap
