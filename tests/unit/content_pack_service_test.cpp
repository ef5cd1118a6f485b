#include "services/content_pack_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "services/curriculum_service.h"
#include "support/qt_printers.h"
#include "support/temp_library.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorel;
using json = nlohmann::ordered_json;
using quorel::testing::TempLibrary;

namespace {

json reading(const std::string& slug) {
    return json{{"slug", slug},
                {"title", "Title of " + slug},
                {"url", "https://example.org/" + slug},
                {"access_type", "Free online text"},
                {"license_note", "Public domain."}};
}

json pack_with(const json& readings) { return json{{"name", "Test Pack"}, {"readings", readings}}; }

QString validation_message(const json& payload) {
    try {
        validate_pack(payload);
    } catch (const ContentPackError& error) {
        return error.message();
    }
    return QStringLiteral("(valid)");
}

class ContentPackServiceTest : public ::testing::Test {
protected:
    TempLibrary lib;
    ContentPackService packs{lib.db()};

    QString write_pack(const json& pack, const QString& name = QStringLiteral("pack.json")) {
        return lib.write_file(name, QByteArray::fromStdString(pack.dump(2)));
    }
    qint64 count(const QString& sql, const QVariantList& parameters = {}) {
        return (*lib.db().one(sql, parameters))[0].toLongLong();
    }
};

}  // namespace

TEST(ContentPackValidation, EveryMessageForItsCase) {
    json second_without_licence = json::array({reading("first"), reading("second")});
    second_without_licence[1].erase("license_note");
    json without_slug_and_title = reading("x");
    without_slug_and_title.erase("slug");
    without_slug_and_title.erase("title");
    json blank_url = reading("blank-url");
    blank_url["url"] = "   ";
    auto with = [](const std::string& slug, const char* key, const json& value) {
        json r = reading(slug);
        r[key] = value;
        return json::array({r});
    };
    const std::string slug80 = "a" + std::string(79, 'b');
    const std::string slug81 = "a" + std::string(80, 'b');

    struct Case {
        const char* name;
        json payload;
        QString message;
    };
    const Case cases[] = {
        {"array", json::array({reading("a-b")}), "A content pack must be a JSON object."},
        {"text", json("pack"), "A content pack must be a JSON object."},
        {"blank name", json{{"name", "   "}, {"readings", json::array({reading("ab")})}},
         "The pack is missing a name."},
        {"no name", json{{"readings", json::array({reading("ab")})}}, "The pack is missing a name."},
        {"no readings key", json{{"name", "x"}}, "The pack contains no readings."},
        {"empty readings", pack_with(json::array()), "The pack contains no readings."},
        {"readings object", pack_with(json::object({{"slug", "ab"}})), "The pack contains no readings."},
        {"reading not object", pack_with(json::array({reading("ab"), 5})), "Reading 2 is not a JSON object."},
        {"second lacks licence", pack_with(second_without_licence), "Reading 2 is missing “license_note”."},
        {"slug checked first", pack_with(json::array({without_slug_and_title})), "Reading 1 is missing “slug”."},
        {"blank url", pack_with(json::array({blank_url})), "Reading 1 is missing “url”."},
        {"capital letter", pack_with(json::array({reading("Augustine")})),
         "Reading 1 has an invalid slug “Augustine”. Use lowercase letters, digits, and hyphens."},
        {"leading hyphen", pack_with(json::array({reading("-abc")})),
         "Reading 1 has an invalid slug “-abc”. Use lowercase letters, digits, and hyphens."},
        {"one character", pack_with(json::array({reading("a")})),
         "Reading 1 has an invalid slug “a”. Use lowercase letters, digits, and hyphens."},
        {"81 characters", pack_with(json::array({reading(slug81)})),
         QString::fromStdString("Reading 1 has an invalid slug “" + slug81 +
                                "”. Use lowercase letters, digits, and hyphens.")},
        {"underscore", pack_with(json::array({reading("a_b")})),
         "Reading 1 has an invalid slug “a_b”. Use lowercase letters, digits, and hyphens."},
        {"80 characters", pack_with(json::array({reading(slug80)})), "(valid)"},
        {"two characters", pack_with(json::array({reading("9a")})), "(valid)"},
        {"ftp address", pack_with(with("ftp-link", "url", "ftp://example.org/x")),
         "Reading “ftp-link” must link to an http(s) address."},
        {"capital scheme", pack_with(with("caps", "url", "HTTPS://example.org/x")),
         "Reading “caps” must link to an http(s) address."},
        {"audio empty object", pack_with(with("audio-ok", "audio", json::object())), "(valid)"},
        {"audio null", pack_with(with("audio-ok", "audio", nullptr)), "(valid)"},
        {"audio false", pack_with(with("audio-ok", "audio", false)), "(valid)"},
        {"audio zero", pack_with(with("audio-ok", "audio", 0)), "(valid)"},
        {"audio empty text", pack_with(with("audio-ok", "audio", "")), "(valid)"},
        {"audio empty list", pack_with(with("audio-ok", "audio", json::array())), "(valid)"},
        {"audio text", pack_with(with("audio-bad", "audio", "yes")), "Reading “audio-bad” has a malformed audio list."},
        {"audio object", pack_with(with("audio-bad", "audio", json{{"url", "https://example.org/a.mp3"}})),
         "Reading “audio-bad” has a malformed audio list."},
        {"audio true", pack_with(with("audio-bad", "audio", true)), "Reading “audio-bad” has a malformed audio list."},
        {"recording without url", pack_with(with("rec", "audio", json::array({json{{"title", "t"}}}))),
         "Reading “rec” has a recording without a URL."},
        {"recording local file", pack_with(with("rec", "audio", json::array({json{{"url", "file:///tmp/a.mp3"}}}))),
         "Reading “rec” has a recording without a URL."},
        {"recording not object", pack_with(with("rec", "audio", json::array({"https://example.org/a.mp3"}))),
         "Reading “rec” has a recording without a URL."},
        {"recording fine", pack_with(with("rec", "audio", json::array({json{{"url", " https://x.org/a.mp3 "}}}))),
         "(valid)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validation_message(c.payload), c.message) << c.name;
    }
}

TEST(ContentPackValidation, ValidPackIsHandedBackUnchanged) {
    const json payload = pack_with(json::array({reading("ok-slug")}));
    EXPECT_EQ(&validate_pack(payload), &payload);
}

TEST_F(ContentPackServiceTest, LoadingFailuresCarryTheReadersDescription) {
    auto load_message = [](const QString& path) {
        try {
            load_pack(path);
        } catch (const ContentPackError& error) {
            return error.message();
        }
        return QStringLiteral("(loaded)");
    };
    EXPECT_TRUE(load_message(lib.path("absent.json")).startsWith("That file could not be read: "));
    EXPECT_TRUE(load_message(lib.root()).startsWith("That file could not be read: "));
    const QByteArray good = QByteArray::fromStdString(pack_with(json::array({reading("ok-slug")})).dump());
    EXPECT_EQ(load_message(lib.write_file("good.json", good)), "(loaded)");
    const struct {
        const char* name;
        QByteArray bytes;
    } invalid[] = {
        {"bom.json", QByteArray("\xEF\xBB\xBF") + good},
        {"broken.json", QByteArray("{\"name\": \"x\", ")},
        {"latin1.json", QByteArray("{\"name\": \"Caf\xE9\", \"readings\": []}")},
        {"empty.json", QByteArray()},
    };
    for (const auto& c : invalid) {
        const QString message = load_message(lib.write_file(c.name, c.bytes));
        EXPECT_TRUE(message.startsWith("That file is not valid JSON: ")) << c.name << ": " << message.toStdString();
        EXPECT_GT(message.size(), QStringLiteral("That file is not valid JSON: ").size()) << c.name;
    }
    EXPECT_EQ(load_message(lib.write_file("array.json", "[1, 2]")), "A content pack must be a JSON object.");
}

TEST_F(ContentPackServiceTest, InstallWritesReadingsRecordingsIndexAndRecord) {
    json r = reading("pack-reading");
    r["author"] = "  Anonymous  ";
    r["topics"] = 1920;
    r["audio"] = json::array({json{{"url", "https://example.org/one.mp3"}}, json{{"url", "https://example.org/two.mp3"},
                                                                                 {"title", "Second part"},
                                                                                 {"source_name", "Archive"},
                                                                                 {"access_type", "Streaming only"},
                                                                                 {"license_note", "Public domain."},
                                                                                 {"duration", "4 hr 12 min"}}});
    json pack = pack_with(json::array({r}));
    pack["description"] = " A test. ";
    const PackResult result = packs.install(write_pack(pack));
    EXPECT_EQ(result.name, "Test Pack");
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.updated, 0);
    EXPECT_EQ(result.audio, 2);

    const auto resource = lib.db().one("SELECT * FROM reading_resources WHERE slug = 'pack-reading'");
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->text("author"), "Anonymous");
    EXPECT_EQ(resource->text("topics"), "1920");
    EXPECT_TRUE(resource->is_null("document_id"));
    const Rows audio = lib.db().query("SELECT * FROM reading_audio_resources ORDER BY sort_order");
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[0].text("title"), "Title of pack-reading");
    EXPECT_EQ(audio[0].text("source_name"), "LibriVox");
    EXPECT_EQ(audio[0].text("access_type"), "Free streaming and download");
    EXPECT_EQ(audio[0].text("duration"), "");
    EXPECT_EQ(audio[0].integer("sort_order"), 1);
    EXPECT_EQ(audio[1].text("title"), "Second part");
    EXPECT_EQ(audio[1].text("source_name"), "Archive");
    EXPECT_EQ(audio[1].text("access_type"), "Streaming only");
    EXPECT_EQ(audio[1].integer("sort_order"), 2);

    const auto index = lib.db().one("SELECT * FROM search_index WHERE entity_type = 'reading' AND entity_id = ?",
                                    {resource->integer("id")});
    ASSERT_TRUE(index);
    EXPECT_EQ(index->text("body"), " Public domain.");  // the edition note (empty), a blank, the licence note
    EXPECT_EQ(index->text("location"), "Free online text");

    const QList<PackRecord> installed = packs.installed();
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed[0].key, "content_pack:test-pack");
    EXPECT_EQ(installed[0].name, "Test Pack");
    EXPECT_EQ(installed[0].description, "A test.");
    EXPECT_EQ(installed[0].slugs, QStringList{"pack-reading"});
}

TEST_F(ContentPackServiceTest, ReinstallCountsUpdatesAndReplacesRecordingsByAddress) {
    json first = pack_with(json::array({reading("one-reading"), reading("two-reading")}));
    first["readings"][0]["audio"] = json::array(
        {json{{"url", "https://example.org/a.mp3"}, {"title", "Old"}}, json{{"url", "https://example.org/b.mp3"}}});
    const QString path = write_pack(first);
    EXPECT_EQ(packs.install(path).added, 2);
    const qint64 recording = count("SELECT id FROM reading_audio_resources WHERE url = 'https://example.org/a.mp3'");

    json second = first;
    second["readings"][0]["title"] = "Revised title";
    second["readings"][0]["audio"] = json::array({json{{"url", "https://example.org/a.mp3"}, {"title", "New"}}});
    const PackResult result = packs.install(write_pack(second, "second.json"));
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.updated, 2);
    EXPECT_EQ(result.audio, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_meta WHERE key LIKE 'content_pack:%'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources"), 2);
    EXPECT_EQ(count("SELECT id FROM reading_audio_resources WHERE title = 'New'"), recording);
    // A recording the new file no longer lists stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE url = 'https://example.org/b.mp3'"), 1);
    // One index row per reading, carrying the new values.
    EXPECT_EQ(count("SELECT COUNT(*) FROM search_index WHERE entity_type = 'reading'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM search_index WHERE title = 'Revised title'"), 1);
}

TEST_F(ContentPackServiceTest, NamesDifferingInCaseOrBlanksShareOneKey) {
    json first = pack_with(json::array({reading("first-reading")}));
    first["name"] = "Latin Fathers";
    json second = pack_with(json::array({reading("second-reading")}));
    second["name"] = "latin-fathers";
    packs.install(write_pack(first));
    packs.install(write_pack(second, "second.json"));
    const QList<PackRecord> installed = packs.installed();
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed[0].key, "content_pack:latin-fathers");
    EXPECT_EQ(installed[0].name, "latin-fathers");
    EXPECT_EQ(installed[0].slugs, QStringList{"second-reading"});
}

TEST_F(ContentPackServiceTest, InstalledSkipsRecordsThatAreNotJson) {
    lib.db().execute("INSERT INTO app_meta (key, value) VALUES ('content_pack:broken', 'not json')");
    lib.db().execute("INSERT INTO app_meta (key, value) VALUES ('contentXpack:other', '{}')");
    json a = pack_with(json::array({reading("zed-reading")}));
    a["name"] = "Zeta";
    json b = pack_with(json::array({reading("alpha-reading"), reading("alpha-reading")}));
    b["name"] = "Alpha";
    packs.install(write_pack(a));
    packs.install(write_pack(b, "b.json"));
    const QList<PackRecord> installed = packs.installed();
    ASSERT_EQ(installed.size(), 2);
    EXPECT_EQ(installed[0].key, "content_pack:alpha");
    EXPECT_EQ(installed[0].slugs, (QStringList{"alpha-reading", "alpha-reading"}));
    EXPECT_EQ(installed[1].key, "content_pack:zeta");
}

TEST_F(ContentPackServiceTest, RemoveKeepsReadingsACourseUses) {
    CurriculumService curriculum(lib.db());
    curriculum.install();
    json r = reading("augustine-confessions");
    r["title"] = "Confessions (pack edition)";
    const QString path = write_pack(pack_with(json::array({r, reading("pack-only")})));
    const PackResult result = packs.install(path);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.updated, 1);
    const qint64 confessions = count("SELECT id FROM reading_resources WHERE slug = 'augustine-confessions'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM course_readings WHERE resource_id = ?", {confessions}), 5);

    EXPECT_EQ(packs.remove("content_pack:no-such-pack"), 0);
    EXPECT_EQ(packs.remove("content_pack:test-pack"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources WHERE slug = 'augustine-confessions'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources WHERE slug = 'pack-only'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM search_index WHERE entity_type = 'reading' AND title = 'Title of pack-only'"),
              0);
    EXPECT_TRUE(packs.installed().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM course_readings"), 89);
}

TEST_F(ContentPackServiceTest, CurriculumRemovalLeavesPackReadingsAndTheRefreshKeepsTheirRecordings) {
    CurriculumService curriculum(lib.db());
    curriculum.install();
    json r = reading("pack-only");
    r["audio"] = json::array({json{{"url", "https://example.org/pack.mp3"}}});
    json on_catalogue = reading("augustine-city-god");
    on_catalogue["audio"] = json::array({json{{"url", "https://example.org/city-extra.mp3"}}});
    packs.install(write_pack(pack_with(json::array({r, on_catalogue}))));

    curriculum.install();  // the start-up refresh
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE url LIKE 'https://example.org/%'"), 2);

    curriculum.remove();
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources WHERE slug = 'pack-only'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE url = 'https://example.org/pack.mp3'"), 1);
    // The pack's update of a curriculum resource went with the curriculum.
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources WHERE slug = 'augustine-city-god'"), 0);
}

TEST_F(ContentPackServiceTest, DatabaseFailureRollsTheWholePackBack) {
    lib.db().execute(
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON reading_resources WHEN NEW.slug = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString path = write_pack(pack_with(json::array({reading("fine-reading"), reading("boom")})));
    EXPECT_THROW(packs.install(path), DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM search_index"), 0);
    EXPECT_TRUE(packs.installed().isEmpty());
}

TEST_F(ContentPackServiceTest, TheSamplePackInstalls) {
    const QString sample = QStringLiteral(QUOREL_SOURCE_DIR "/samples/content-packs/sample-patristic-readings.json");
    const PackResult result = packs.install(sample);
    EXPECT_EQ(result.name, "Sample Patristic Readings");
    EXPECT_EQ(result.added, 5);
    EXPECT_EQ(result.audio, 4);
    EXPECT_EQ(packs.installed().front().key, "content_pack:sample-patristic-readings");
    EXPECT_EQ(packs.remove("content_pack:sample-patristic-readings"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources"), 0);
}
