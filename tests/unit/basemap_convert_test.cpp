// The base map converter on hand-written topologies.
#include "../../tools/basemap/topojson_land.h"

#include <gtest/gtest.h>

using namespace quorel::basemap;
using nlohmann::json;

namespace {

// Quantized like world-atlas: a transform of 0.5 degrees per step from (-2, -2), arcs delta-encoded.
// Arc 0: an outer square from (0,0) to (8,8); arc 1: a hole from (2,2) to (4,4), written clockwise so that the
// polygon refers to it reversed (~1); arc 2: a square far outside the box; arc 3: a square across the east edge.
const char* const TOPOLOGY = R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 0.5], "translate": [-2, -2]},
  "objects": {"land": {"type": "GeometryCollection", "geometries": [
    {"type": "Polygon", "arcs": [[0], [-2]]},
    {"type": "MultiPolygon", "arcs": [[[2]], [[3]]]}
  ]}},
  "arcs": [
    [[4, 4], [16, 0], [0, 16], [-16, 0], [0, -16]],
    [[8, 8], [0, 4], [4, 0], [0, -4], [-4, 0]],
    [[100, 100], [2, 0], [0, 2], [-2, 0], [0, -2]],
    [[20, 8], [8, 0], [0, 4], [-8, 0], [0, -4]]
  ]
})";

const Box BOX{-1, -1, 10, 10};

double width_of(const Ring& ring) {
    double low = ring.front().lon;
    double high = low;
    for (const Point& p : ring) {
        low = std::min(low, p.lon);
        high = std::max(high, p.lon);
    }
    return high - low;
}

}  // namespace

TEST(BasemapConvert, DecodesQuantizedDeltaArcs) {
    const std::vector<Ring> arcs = decode_arcs(json::parse(TOPOLOGY));
    ASSERT_EQ(arcs.size(), 4u);
    ASSERT_EQ(arcs[0].size(), 5u);
    EXPECT_DOUBLE_EQ(arcs[0][0].lon, 0.0);
    EXPECT_DOUBLE_EQ(arcs[0][0].lat, 0.0);
    EXPECT_DOUBLE_EQ(arcs[0][1].lon, 8.0);
    EXPECT_DOUBLE_EQ(arcs[0][2].lat, 8.0);
    EXPECT_DOUBLE_EQ(arcs[1][0].lon, 2.0);
}

TEST(BasemapConvert, UnquantizedArcsAreAbsolute) {
    const json topology = json::parse(R"({"arcs": [[[1.5, 2.5], [3.0, 4.0]]]})");
    const std::vector<Ring> arcs = decode_arcs(topology);
    EXPECT_DOUBLE_EQ(arcs[0][1].lon, 3.0);
    EXPECT_DOUBLE_EQ(arcs[0][1].lat, 4.0);
}

TEST(BasemapConvert, RingsJoinArcsAndWalkNegativeOnesBackwards) {
    const json arcs_json = json::parse(R"({"arcs": [[[0, 0], [1, 0], [1, 1]], [[0, 0], [0, 1], [1, 1]]]})");
    const std::vector<Ring> arcs = decode_arcs(arcs_json);
    // Arc 0 forwards, then arc 1 backwards: the shared corner (1, 1) appears once.
    const Ring ring = assemble_ring(arcs, json::parse("[0, -2]"));
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_DOUBLE_EQ(ring[2].lon, 1.0);
    EXPECT_DOUBLE_EQ(ring[3].lon, 0.0);
    EXPECT_DOUBLE_EQ(ring[3].lat, 1.0);
    EXPECT_THROW(assemble_ring(arcs, json::parse("[7]")), ConversionError);
}

TEST(BasemapConvert, KeepsHolesDropsOutsidersClipsCrossers) {
    const std::vector<Polygon> all = object_polygons(json::parse(TOPOLOGY), "land");
    ASSERT_EQ(all.size(), 3u);
    const std::vector<Polygon> kept = clip_polygons(all, BOX);
    ASSERT_EQ(kept.size(), 2u);
    // The square with its hole: filled around the hole, not in it.
    EXPECT_EQ(kept[0].size(), 2u);
    EXPECT_TRUE(polygon_contains(kept[0], {1, 1}));
    EXPECT_FALSE(polygon_contains(kept[0], {3, 3}));
    EXPECT_FALSE(polygon_contains(kept[0], {9, 9}));
    // The square from x 8 to 12 is cut at the box's east edge.
    EXPECT_DOUBLE_EQ(width_of(kept[1][0]), 2.0);
    for (const Polygon& polygon : kept) {
        for (const Ring& ring : polygon) {
            for (const Point& p : ring) {
                EXPECT_TRUE(BOX.contains(p, 0)) << p.lon << ", " << p.lat;
            }
        }
    }
}

TEST(BasemapConvert, ABoxInsideLandBecomesTheWholeBox) {
    const Polygon continent{{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}};
    const std::vector<Polygon> kept = clip_polygons({continent}, BOX);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_DOUBLE_EQ(std::abs(ring_area(kept[0][0])), 121.0);
}

TEST(BasemapConvert, ChecksReportWhatIsWrong) {
    const std::vector<Polygon> kept = clip_polygons(object_polygons(json::parse(TOPOLOGY), "land"), BOX);
    EXPECT_TRUE(check(kept, BOX, 2, {{"island", {1, 1}, true}, {"lagoon", {3, 3}, false}}).empty());

    const std::vector<std::string> problems = check(kept, BOX, 5, {{"lagoon", {3, 3}, true}, {"sea", {1, 1}, false}});
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("only 2 polygons"), std::string::npos);
    EXPECT_EQ(problems[1], "lagoon is missing from the land");
    EXPECT_EQ(problems[2], "sea is drawn as land");

    const std::vector<Polygon> outside{{{{0, 0}, {20, 0}, {20, 1}}}};
    EXPECT_NE(check(outside, BOX, 0, {}).at(0).find("outside the box"), std::string::npos);
}

TEST(BasemapConvert, MissingPiecesAreErrors) {
    EXPECT_THROW(decode_arcs(json::parse(R"({"objects": {}})")), ConversionError);
    EXPECT_THROW(object_polygons(json::parse(R"({"arcs": [], "objects": {"countries": {}}})"), "land"),
                 ConversionError);
}

TEST(BasemapConvert, WritesBboxAndPolygons) {
    const std::vector<Polygon> kept = clip_polygons(object_polygons(json::parse(TOPOLOGY), "land"), BOX);
    const auto document = to_json(kept, BOX, "test");
    EXPECT_EQ(document["bbox"], nlohmann::ordered_json({-1, -1, 10, 10}));
    ASSERT_EQ(document["polygons"].size(), 2u);
    EXPECT_EQ(document["polygons"][0].size(), 2u);
    EXPECT_EQ(document["polygons"][0][0][0].size(), 2u);
}
