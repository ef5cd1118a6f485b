// Values the program stores as JSON in app_meta are read at every start; one nested far deeper than anything the
// program writes must read as unreadable (as its reader treats a missing or broken value), never end the program.
#include "config/stored_json.h"

#include "app/starter_installer.h"
#include "services/content_pack_service.h"
#include "services/curriculum_catalog.h"
#include "services/curriculum_service.h"
#include "services/starter_library_service.h"
#include "temp_library.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorel;
using quorel::testing::TempLibrary;

namespace {

// An object whose one member nests `levels` arrays deep: valid JSON, a few hundred kilobytes.
std::string deep_object(int levels) { return "{\"a\": " + std::string(levels, '[') + std::string(levels, ']') + "}"; }

TEST(StoredJsonTest, ParsesWithinTheDepthAndRefusesBeyondIt) {
    using Json = nlohmann::json;
    EXPECT_EQ(parse_stored_json<Json>(R"({"version": 3, "ids": [1, 2]})"), Json::parse(R"({"version":3,"ids":[1,2]})"));
    EXPECT_TRUE(
        parse_stored_json<Json>(std::string(MAX_STORED_JSON_DEPTH, '[') + std::string(MAX_STORED_JSON_DEPTH, ']'))
            .has_value());
    EXPECT_FALSE(parse_stored_json<Json>(std::string(MAX_STORED_JSON_DEPTH + 2, '[') +
                                         std::string(MAX_STORED_JSON_DEPTH + 2, ']'))
                     .has_value());
    EXPECT_FALSE(parse_stored_json<Json>(deep_object(200000)).has_value());
    EXPECT_FALSE(parse_stored_json<Json>("{\"version\": ").has_value());
}

TEST(StoredJsonTest, DeeplyNestedAppMetaValuesReadAsUnreadable) {
    const QString pack_key = PACK_KEY_PREFIX + QStringLiteral("deep");
    const struct {
        const char* label;
        QString key;
        std::function<void(TempLibrary&)> read;  // reads the value and checks how its reader took it
    } cases[] = {
        {"starter manifest", STARTER_KEY,
         [](TempLibrary& lib) {
             // An unreadable manifest lists nothing and counts as the oldest version.
             const auto manifest = StarterInstaller(lib.db(), lib.paths()).manifest();
             ASSERT_TRUE(manifest.has_value());
             EXPECT_EQ(*manifest, nlohmann::ordered_json::object());
         }},
        {"curriculum manifest", CURRICULUM_KEY,
         [](TempLibrary& lib) {
             CurriculumService curriculum(lib.db());
             const CurriculumManifest manifest = curriculum.install();
             EXPECT_TRUE(manifest.courses.isEmpty());
             curriculum.remove();
             EXPECT_FALSE(curriculum.is_installed());
         }},
        {"content pack record", pack_key,
         [&](TempLibrary& lib) {
             ContentPackService packs(lib.db());
             EXPECT_TRUE(packs.installed().isEmpty());
             EXPECT_EQ(packs.remove(pack_key), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempLibrary lib;
        lib.db().execute(QStringLiteral("INSERT INTO app_meta (key, value) VALUES (?, ?)"),
                         {c.key, QString::fromStdString(deep_object(200000))});
        c.read(lib);
    }
}

}  // namespace
