#include "services/curriculum_service.h"

#include "config/errors.h"
#include "services/curriculum_catalog.h"
#include "support/qt_printers.h"
#include "support/temp_library.h"

#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorel;
using quorel::testing::TempLibrary;

namespace {

class CurriculumServiceTest : public ::testing::Test {
protected:
    TempLibrary lib;
    CurriculumService service{lib.db()};

    qint64 count(const QString& sql, const QVariantList& parameters = {}) {
        return (*lib.db().one(sql, parameters))[0].toLongLong();
    }
    qint64 table_count(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    qint64 resource_id(const QString& slug) {
        return count(QStringLiteral("SELECT id FROM reading_resources WHERE slug = ?"), {slug});
    }
    qint64 course_id(const QString& code) {
        return count(QStringLiteral("SELECT id FROM courses WHERE code = ?"), {code});
    }
    qint64 unit_id(const QString& code, int week) {
        return count(QStringLiteral("SELECT u.id FROM course_units u JOIN courses c ON c.id = u.course_id "
                                    "WHERE c.code = ? AND u.week_number = ?"),
                     {code, week});
    }
    // A reading resource as a content pack would add it, with one recording.
    qint64 add_pack_resource(const QString& slug, const QString& recording_url) {
        const qint64 id =
            lib.db().execute(QStringLiteral("INSERT INTO reading_resources (slug, title, url, access_type, "
                                            "license_note) VALUES (?, 'Pack reading', 'https://example.org/r', "
                                            "'Free online text', 'Public domain.')"),
                             {slug});
        lib.db().execute(QStringLiteral("INSERT INTO reading_audio_resources (reading_resource_id, title, url) "
                                        "VALUES (?, 'Pack recording', ?)"),
                         {id, recording_url});
        return id;
    }
    nlohmann::ordered_json stored_manifest() {
        const auto row = lib.db().one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {CURRICULUM_KEY});
        return nlohmann::ordered_json::parse(row->text("value").toStdString());
    }
    // Row counts and highest ids of every table the install writes.
    QList<qint64> snapshot() {
        QList<qint64> values;
        for (const char* table : {"courses", "course_units", "course_readings", "course_submissions",
                                  "reading_resources", "reading_audio_resources", "search_index", "app_meta"}) {
            values << table_count(table);
        }
        for (const char* table :
             {"courses", "course_units", "course_readings", "reading_resources", "reading_audio_resources"}) {
            values << count(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + table);
        }
        return values;
    }
};

}  // namespace

TEST_F(CurriculumServiceTest, InstallWritesTheWholeCatalogue) {
    const CurriculumManifest manifest = service.install();
    EXPECT_TRUE(service.is_installed());
    EXPECT_EQ(table_count("courses"), 8);
    EXPECT_EQ(table_count("course_units"), 70);
    EXPECT_EQ(table_count("course_readings"), 89);
    EXPECT_EQ(count("SELECT COUNT(*) FROM course_readings WHERE required = 1"), 75);
    EXPECT_EQ(count("SELECT COUNT(*) FROM course_readings WHERE completed = 1"), 0);
    EXPECT_EQ(table_count("reading_resources"), 34);
    EXPECT_EQ(table_count("reading_audio_resources"), 27);
    EXPECT_EQ(count("SELECT SUM(credits) FROM courses"), 24);
    EXPECT_EQ(count("SELECT COUNT(*) FROM search_index WHERE entity_type = 'course'"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM search_index WHERE entity_type = 'reading'"), 34);

    ASSERT_EQ(manifest.resources.size(), 34);
    ASSERT_EQ(manifest.courses.size(), 8);
    for (int i = 0; i < RESOURCES.size(); ++i) {
        EXPECT_EQ(manifest.resources[i], resource_id(RESOURCES[i].slug));
    }
    EXPECT_EQ(manifest.courses.front(), course_id("THL 100"));
    const auto stored = stored_manifest();
    EXPECT_EQ(stored["resources"].size(), 34u);
    EXPECT_EQ(stored["courses"].front().get<qint64>(), manifest.courses.front());
    EXPECT_EQ(stored["recordings"].size(), 27u);

    // Without the Apostolic Fathers document there is nothing to link.
    EXPECT_TRUE(lib.db()
                    .one("SELECT document_id FROM reading_resources WHERE slug = 'apostolic-fathers'")
                    ->is_null("document_id"));

    const auto index = lib.db().one(
        "SELECT title, author, body, tags, location FROM search_index "
        "WHERE entity_type = 'course' AND entity_id = ?",
        {course_id("THL 100")});
    ASSERT_TRUE(index);
    EXPECT_EQ(index->text("title"), QString::fromUtf8("THL 100 — Theological Study: Methods and Sources"));
    EXPECT_EQ(index->text("tags"), "course, syllabus, historical theology");
    EXPECT_EQ(index->text("location"), QString::fromUtf8("Year 1 · Fall A"));
    EXPECT_TRUE(index->text("body").startsWith("An orientation to close reading"));

    const auto reading = lib.db().one(
        "SELECT title, author, body, tags, location FROM search_index "
        "WHERE entity_type = 'reading' AND entity_id = ?",
        {resource_id("ladder-divine-ascent")});
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text("author"), "John Climacus");
    EXPECT_EQ(reading->text("tags"), "monasticism, asceticism, prayer, virtues");
    EXPECT_EQ(reading->text("location"), "Controlled borrowing");
    EXPECT_TRUE(reading->text("body").endsWith("an Internet Archive account and loan may be required."));

    const auto recording =
        lib.db().one("SELECT * FROM reading_audio_resources WHERE title = ?", {"The Second Apology of Justin Martyr"});
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->text("source_name"), "LibriVox");
    EXPECT_EQ(recording->text("access_type"), "Free streaming and download");
    EXPECT_EQ(recording->text("license_note"), LIBRIVOX_LICENSE);
    EXPECT_EQ(recording->integer("sort_order"), 0);
}

TEST_F(CurriculumServiceTest, InstallLinksTheApostolicFathersDocumentByExactTitle) {
    for (const char* title :
         {"The Writings of the Apostolic Fathers (draft)", "The Writings of the Apostolic Fathers"}) {
        lib.db().execute(
            "INSERT INTO documents (title, document_type, source_path, file_hash) VALUES (?, 'Text', "
            "'/tmp/x.txt', ?)",
            {title, QString::fromLatin1(title).toUtf8().toHex()});
    }
    const qint64 exact = count("SELECT id FROM documents WHERE title = 'The Writings of the Apostolic Fathers'");
    service.install();
    EXPECT_EQ(count("SELECT document_id FROM reading_resources WHERE slug = 'apostolic-fathers'"), exact);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_resources WHERE document_id IS NOT NULL"), 1);
}

TEST_F(CurriculumServiceTest, SecondInstallCreatesNothingAndKeepsProgress) {
    const CurriculumManifest first = service.install();
    const qint64 reading = count("SELECT MIN(id) FROM course_readings");
    service.set_completed(reading, true);
    const qint64 submission = service.save_submission(unit_id("THL 100", 1), "Draft", "Drafting", "2025-03-01");
    const QList<qint64> before = snapshot();
    const auto manifest_before = stored_manifest();

    const CurriculumManifest second = service.install();
    EXPECT_EQ(second, first);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(stored_manifest(), manifest_before);
    EXPECT_EQ(count("SELECT completed FROM course_readings WHERE id = ?", {reading}), 1);
    EXPECT_EQ(count("SELECT id FROM course_submissions WHERE response = 'Draft'"), submission);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT reading_resource_id, url FROM reading_audio_resources "
                    "GROUP BY reading_resource_id, url HAVING COUNT(*) > 1)"),
              0);
}

TEST_F(CurriculumServiceTest, RefreshRenewsCatalogueRecordingsAndKeepsPackRecordings) {
    service.install();
    const qint64 confessions = resource_id("augustine-confessions");
    // A pack's recording on a catalogue resource, and one on the pack's own resource.
    lib.db().execute(
        "INSERT INTO reading_audio_resources (reading_resource_id, title, url, license_note) "
        "VALUES (?, 'Pack reading of Book 8', 'https://example.org/book8.mp3', 'Public domain.')",
        {confessions});
    const qint64 pack = add_pack_resource("pack-only", "https://example.org/pack.mp3");
    // A recording an earlier catalogue listed and this one does not, and a catalogue row edited since.
    const qint64 stale = lib.db().execute(
        "INSERT INTO reading_audio_resources (reading_resource_id, title, url, source_name, access_type, "
        "license_note) VALUES (?, 'Withdrawn recording', 'https://example.org/old.mp3', 'LibriVox', "
        "'Free streaming and download', ?)",
        {confessions, LIBRIVOX_LICENSE});
    auto manifest = stored_manifest();
    manifest["recordings"].push_back(stale);
    lib.db().execute("UPDATE app_meta SET value = ? WHERE key = ?",
                     {QString::fromStdString(manifest.dump()), CURRICULUM_KEY});
    lib.db().execute("UPDATE reading_audio_resources SET title = 'Edited' WHERE title = 'On Grace and Free Will'");

    service.install();
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE id = ?", {stale}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE url = 'https://example.org/book8.mp3'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE reading_resource_id = ?", {pack}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE title = 'On Grace and Free Will'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE license_note = ?", {LIBRIVOX_LICENSE}), 27);
    EXPECT_EQ(stored_manifest()["recordings"].size(), 27u);
}

TEST_F(CurriculumServiceTest, RefreshOfAManifestWithoutRecordingListKeepsPackRecordings) {
    service.install();
    auto manifest = stored_manifest();
    manifest.erase("recordings");
    lib.db().execute("UPDATE app_meta SET value = ? WHERE key = ?",
                     {QString::fromStdString(manifest.dump()), CURRICULUM_KEY});
    const qint64 confessions = resource_id("augustine-confessions");
    lib.db().execute(
        "INSERT INTO reading_audio_resources (reading_resource_id, title, url, source_name, "
        "access_type, license_note) VALUES (?, 'Old catalogue', 'https://example.org/old.mp3', "
        "'LibriVox', 'Free streaming and download', ?)",
        {confessions, LIBRIVOX_LICENSE});
    lib.db().execute(
        "INSERT INTO reading_audio_resources (reading_resource_id, title, url) "
        "VALUES (?, 'Pack recording', 'https://example.org/pack.mp3')",
        {confessions});

    service.install();
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE title = 'Old catalogue'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE title = 'Pack recording'"), 1);
    EXPECT_EQ(table_count("reading_audio_resources"), 28);
    EXPECT_EQ(stored_manifest()["recordings"].size(), 27u);
}

TEST_F(CurriculumServiceTest, RemoveDeletesOnlyWhatTheInstallCreated) {
    service.remove();  // not installed: nothing happens
    EXPECT_EQ(table_count("app_meta"), 0);

    service.install();
    const qint64 pack = add_pack_resource("pack-only", "https://example.org/pack.mp3");
    lib.db().execute("INSERT INTO search_index (entity_type, entity_id, title) VALUES ('reading', ?, 'Pack reading')",
                     {pack});
    service.save_submission(unit_id("PAT 110", 2), "Notes", "Complete");

    service.remove();
    EXPECT_FALSE(service.is_installed());
    EXPECT_TRUE(service.list_courses().isEmpty());
    const StudentSummary summary = service.student_summary();
    EXPECT_EQ(summary.courses, 0);
    EXPECT_EQ(summary.readings, 0);
    EXPECT_EQ(summary.readings_complete, 0);
    EXPECT_EQ(summary.assignments, 0);
    EXPECT_EQ(summary.assignments_complete, 0);
    EXPECT_EQ(summary.courses_started, 0);
    EXPECT_EQ(table_count("course_units"), 0);
    EXPECT_EQ(table_count("course_submissions"), 0);
    const Rows catalog = service.catalog();
    ASSERT_EQ(catalog.size(), 1);
    EXPECT_EQ(catalog.front().text("slug"), "pack-only");
    EXPECT_EQ(table_count("reading_audio_resources"), 1);
    EXPECT_EQ(table_count("search_index"), 1);

    // A new install after a removal starts afresh.
    service.install();
    EXPECT_EQ(table_count("courses"), 8);
    EXPECT_EQ(table_count("course_submissions"), 0);
}

TEST_F(CurriculumServiceTest, InstallAdoptsAPackResourceWithACatalogueSlug) {
    const qint64 pack = add_pack_resource("augustine-confessions", "https://example.org/pack.mp3");
    const CurriculumManifest manifest = service.install();
    EXPECT_EQ(manifest.resources.size(), 33);
    EXPECT_FALSE(manifest.resources.contains(pack));
    EXPECT_EQ(resource_id("augustine-confessions"), pack);
    EXPECT_EQ(lib.db().one("SELECT title FROM reading_resources WHERE id = ?", {pack})->text("title"), "Pack reading");
    EXPECT_EQ(count("SELECT COUNT(*) FROM course_readings WHERE resource_id = ?", {pack}), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE reading_resource_id = ?", {pack}), 3);

    service.remove();
    EXPECT_EQ(resource_id("augustine-confessions"), pack);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reading_audio_resources WHERE reading_resource_id = ?", {pack}), 1);
    EXPECT_EQ(table_count("reading_resources"), 1);
}

TEST_F(CurriculumServiceTest, SaveSubmissionValidatesStatusAndDueDate) {
    service.install();
    const qint64 unit = unit_id("THL 100", 1);
    try {
        service.save_submission(unit, "text", "Done");
        FAIL() << "status accepted";
    } catch (const InvalidInput& error) {
        EXPECT_EQ(error.message(), "Invalid assignment status.");
    }
    struct Case {
        const char* due;
        bool valid;
    };
    const Case cases[] = {
        {"2024-02-29", true},  {"2025-12-31", true},  {"20240315", true},    {"2024-W05-3", true},
        {"2024W053", true},    {"2024-W05", true},    {"2020-W53-7", true},  {"  2024-03-01  ", true},
        {"2024-02-30", false}, {"2023-02-29", false}, {"2024-13-01", false}, {"2024-00-10", false},
        {"2024-03", false},    {"2024", false},       {"2024-075", false},   {"2024075", false},
        {"2021-W53-1", false}, {"2024-W00-1", false}, {"2024-W05-8", false}, {"2024-0301", false},
        {"202403-01", false},  {"03/01/2024", false}, {"next week", false},  {"0000-01-01", false},
        {"2024-3-1", false},   {"2024-W5-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        if (c.valid) {
            EXPECT_NO_THROW(service.save_submission(unit, "text", "Drafting", c.due));
            EXPECT_EQ(service.units(course_id("THL 100")).front().text("due_date"), QString(c.due).trimmed());
        } else {
            try {
                service.save_submission(unit, "changed", "Drafting", c.due);
                FAIL() << "due date accepted";
            } catch (const InvalidInput& error) {
                EXPECT_EQ(error.message(), "Due date must use YYYY-MM-DD format.");
            }
            EXPECT_EQ(count("SELECT COUNT(*) FROM course_submissions WHERE response = 'changed'"), 0);
        }
    }
}

TEST_F(CurriculumServiceTest, SavingTwiceKeepsOneSubmissionWithTheSecondValues) {
    service.install();
    const qint64 course = course_id("AUG 220");
    const qint64 unit = unit_id("AUG 220", 2);
    const Rows before = service.units(course);
    EXPECT_TRUE(before[1].is_null("submission_id"));
    EXPECT_EQ(before[1].text("submission_status"), "Not started");
    EXPECT_EQ(before[1].text("response"), "");
    EXPECT_EQ(before[1].text("submission_modified_at"), "");

    const qint64 first = service.save_submission(unit, "  first  ", "Drafting", "2025-01-10", "ok");
    const qint64 second = service.save_submission(unit, "second\n", "Ready for review", "   ", "");
    EXPECT_EQ(first, second);
    EXPECT_EQ(table_count("course_submissions"), 1);
    const Row row = service.units(course)[1];
    EXPECT_EQ(row.integer("submission_id"), first);
    EXPECT_EQ(row.text("response"), "second\n");
    EXPECT_EQ(row.text("submission_status"), "Ready for review");
    EXPECT_EQ(row.text("due_date"), "");
    EXPECT_EQ(row.text("self_assessment"), "");
    EXPECT_EQ(row.text("submission_modified_at").size(), 19);
}

TEST_F(CurriculumServiceTest, AgendaListsReadingsInWeekAndReadingOrder) {
    service.install();
    const Rows agenda = service.agenda(course_id("THL 100"));
    ASSERT_EQ(agenda.size(), 11);
    EXPECT_EQ(agenda[0].text("reading_title"), "World English Bible (with Deuterocanon)");
    EXPECT_TRUE(agenda[0].is_null("audio_url"));
    EXPECT_EQ(agenda[0].integer("audio_count"), 0);
    EXPECT_EQ(agenda[2].integer("week_number"), 3);
    EXPECT_EQ(agenda[2].integer("resource_id"), resource_id("apostolic-fathers"));
    EXPECT_EQ(agenda[3].integer("resource_id"), resource_id("polycarp-philippians"));
    EXPECT_EQ(agenda[3].integer("required"), 0);
    EXPECT_EQ(agenda[3].text("reading_assignment"), "Read chapters 1-5 online.");
    EXPECT_EQ(agenda[2].integer("audio_count"), 2);
    EXPECT_TRUE(agenda[2].text("audio_url").startsWith("https://librivox.org/"));
    EXPECT_EQ(agenda[2].text("unit_assignment"),
              "Compare the metadata and wording of two legal editions of the same short passage.");

    const Rows est = service.agenda(course_id("EST 230"));
    ASSERT_EQ(est.size(), 9);
    EXPECT_EQ(est[5].integer("resource_id"), resource_id("ladder-divine-ascent"));
    EXPECT_EQ(est[6].integer("resource_id"), resource_id("desert-fathers"));
    EXPECT_TRUE(service.agenda(999).isEmpty());
}

TEST_F(CurriculumServiceTest, CatalogFiltersByTextAndRecordings) {
    service.install();
    auto slugs = [&](const QString& query) {
        QStringList result;
        for (const Row& row : service.catalog(query)) {
            result << row.text("slug");
        }
        return result;
    };
    EXPECT_TRUE(slugs("Didache").contains("apostolic-fathers"));
    const QStringList augustine = {"augustine-city-god", "augustine-collection", "augustine-confessions",
                                   "augustine-grace-free-will", "augustine-john"};
    for (const char* query : {"augustine", "AUGUSTINE", "  Augustine "}) {
        QStringList got = slugs(query);
        got.sort();
        EXPECT_EQ(got, augustine) << query;
    }
    const Rows all = service.catalog("   ");
    ASSERT_EQ(all.size(), 34);
    EXPECT_EQ(all.front().text("slug"), "web-bible");
    EXPECT_EQ(slugs("Controlled borrowing"), QStringList{"ladder-divine-ascent"});
    EXPECT_TRUE(slugs("no such words anywhere").isEmpty());
    const Row city = service.catalog("City of God").front();
    EXPECT_EQ(city.integer("audio_count"), 1);
    EXPECT_EQ(city.text("audio_url"), "https://librivox.org/the-city-of-god-by-st-augustine-of-hippo/");
}

TEST_F(CurriculumServiceTest, ResourceDetailListsRecordingsAndCourseUses) {
    service.install();
    EXPECT_FALSE(service.resource_detail(9999).has_value());
    const auto ambrose = service.resource_detail(resource_id("ambrose-collection"));
    ASSERT_TRUE(ambrose);
    EXPECT_TRUE(ambrose->audio_resources.isEmpty());
    EXPECT_TRUE(ambrose->course_uses.isEmpty());

    const auto councils = service.resource_detail(resource_id("seven-councils"));
    ASSERT_TRUE(councils);
    EXPECT_EQ(councils->resource.text("slug"), "seven-councils");
    EXPECT_EQ(councils->audio_resources.size(), 1);
    QStringList uses;
    for (const Row& use : councils->course_uses) {
        uses << use.text("code") + " " + use.text("week_number");
    }
    EXPECT_EQ(uses, (QStringList{"THL 100 5", "DOC 210 3", "DOC 210 5", "DOC 210 7", "DOC 210 8", "DOC 210 10",
                                 "HIS 330 4"}));
    const auto confessions = service.resource_detail(resource_id("augustine-confessions"));
    EXPECT_EQ(confessions->audio_resources.size(), 2);
    EXPECT_EQ(confessions->audio_resources[0].text("title"), QString::fromUtf8("The Confessions — Pusey translation"));
    EXPECT_EQ(service.audio_resources(resource_id("augustine-confessions")).size(), 2);
}

TEST_F(CurriculumServiceTest, ProgressAndNextReadings) {
    service.install();
    const qint64 med = course_id("MED 310");
    EXPECT_EQ(service.progress(med), (std::pair<qint64, qint64>{0, 8}));
    EXPECT_EQ(service.progress(9999), (std::pair<qint64, qint64>{0, 0}));

    Rows next = service.next_readings();
    ASSERT_EQ(next.size(), 8);
    EXPECT_EQ(next[0].text("code"), "THL 100");
    EXPECT_EQ(next[0].integer("week_number"), 1);
    for (const Row& row : next) {
        EXPECT_EQ(row.integer("rn"), 1);
    }
    EXPECT_EQ(service.next_readings(3).size(), 3);

    for (const Row& row : service.agenda(med)) {
        service.set_completed(row.integer("course_reading_id"), true);
    }
    service.set_completed(999999, true);  // no such reading: nothing changes
    EXPECT_EQ(service.progress(med), (std::pair<qint64, qint64>{8, 8}));
    next = service.next_readings();
    EXPECT_EQ(next.size(), 7);
    for (const Row& row : next) {
        EXPECT_NE(row.text("code"), "MED 310");
    }
    // The first unfinished reading moves on within a course.
    const Rows thl = service.agenda(course_id("THL 100"));
    service.set_completed(thl[0].integer("course_reading_id"), true);
    EXPECT_EQ(service.next_readings().front().integer("course_reading_id"), thl[1].integer("course_reading_id"));

    const Rows courses = service.list_courses();
    ASSERT_EQ(courses.size(), 8);
    EXPECT_EQ(courses[5].text("code"), "MED 310");
    EXPECT_EQ(courses[5].integer("reading_count"), 8);
    EXPECT_EQ(courses[5].integer("completed_count"), 8);
    EXPECT_EQ(courses[0].integer("completed_count"), 1);

    service.set_completed(thl[0].integer("course_reading_id"), false);
    EXPECT_EQ(service.progress(course_id("THL 100")).first, 0);
}

TEST_F(CurriculumServiceTest, CoursesStartedCountsWorkNotEmptyRows) {
    service.install();
    EXPECT_EQ(service.student_summary().courses_started, 0);
    service.save_submission(unit_id("THL 100", 1), "", "Not started");
    EXPECT_EQ(service.student_summary().courses_started, 0);
    service.save_submission(unit_id("PAT 110", 1), "Some notes", "Not started");
    EXPECT_EQ(service.student_summary().courses_started, 1);
    service.save_submission(unit_id("PAT 110", 2), "", "Complete");
    service.save_submission(unit_id("DOC 210", 1), "", "Drafting");
    const qint64 reading = service.agenda(course_id("HIS 330")).front().integer("course_reading_id");
    service.set_completed(reading, true);
    const StudentSummary summary = service.student_summary();
    EXPECT_EQ(summary.courses, 8);
    EXPECT_EQ(summary.readings, 89);
    EXPECT_EQ(summary.readings_complete, 1);
    EXPECT_EQ(summary.assignments, 70);
    EXPECT_EQ(summary.assignments_complete, 1);
    EXPECT_EQ(summary.courses_started, 3);
}
