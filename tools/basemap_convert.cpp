// Writes the offline base map from Natural Earth's 50 m land (the world-atlas package's land-50m.json): the land
// polygons that meet the Mediterranean box, clipped to it, as {"source", "bbox", "polygons"}. It checks its own
// output and fails (exit status 1, nothing written) when the map would be wrong.
//
//   basemap_convert <land-50m.json> <basemap.json>
#include "basemap/topojson_land.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace quorel::basemap;

// Every seeded place (Lyons to Damascus, the upper Nile to Wittenberg) lies inside with a margin of two degrees
// or more.
constexpr Box BOX{-10.0, 24.0, 45.0, 56.0};
constexpr std::size_t MIN_POLYGONS = 50;

const std::vector<Probe>& probes() {
    static const std::vector<Probe> list{
        {"Italy", {12.5, 42.5}, true},          {"Crete", {24.9, 35.2}, true},
        {"Cyprus", {33.0, 35.0}, true},         {"Sicily", {14.2, 37.5}, true},
        {"Anatolia", {32.0, 39.0}, true},       {"the Ionian Sea", {18.0, 36.0}, false},
        {"the Black Sea", {34.0, 43.0}, false}, {"the Bay of Biscay", {-4.0, 45.5}, false},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: basemap_convert <land-50m.json> <basemap.json>\n");
        return 2;
    }
    try {
        std::ifstream input(argv[1], std::ios::binary);
        if (!input) {
            throw ConversionError(std::string("cannot read ") + argv[1]);
        }
        const nlohmann::json topology = nlohmann::json::parse(input);
        const std::vector<Polygon> polygons = clip_polygons(object_polygons(topology, "land"), BOX);
        const std::vector<std::string> problems = check(polygons, BOX, MIN_POLYGONS, probes());
        if (!problems.empty()) {
            for (const std::string& problem : problems) {
                std::fprintf(stderr, "basemap_convert: %s\n", problem.c_str());
            }
            return 1;
        }
        const std::string text =
            to_json(polygons, BOX, "Natural Earth 1:50m land (public domain), via world-atlas").dump();
        const std::filesystem::path target(argv[2]);
        const std::filesystem::path partial = target.string() + ".partial";
        {
            std::ofstream output(partial, std::ios::binary | std::ios::trunc);
            output << text;
            if (!output) {
                throw ConversionError("cannot write " + partial.string());
            }
        }
        std::filesystem::rename(partial, target);
        std::size_t points = 0;
        for (const Polygon& polygon : polygons) {
            for (const Ring& ring : polygon) {
                points += ring.size();
            }
        }
        std::printf("basemap_convert: %zu polygons, %zu points\n", polygons.size(), points);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "basemap_convert: %s\n", error.what());
        return 1;
    }
}
