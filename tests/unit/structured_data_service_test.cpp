#include "services/structured_data_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "services/import_job_service.h"
#include "support/failure_of.h"
#include "support/temp_library.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace quorel {
namespace {

using testing::fixture;
using testing::TempLibrary;

using quorel::testing::failure_of;

qint64 count(Database& db, const QString& table) {
    return db.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))->integer("n");
}

std::optional<Row> index_entry(Database& db, const QString& kind, qint64 id) {
    return db.one("SELECT * FROM search_index WHERE entity_type = ? AND entity_id = ?", {kind, id});
}

TEST(StructuredDataService, UnknownKindAndFieldOrder) {
    TempLibrary library;
    EXPECT_EQ(failure_of([&] { StructuredDataService(library.db(), "heresies"); }), "Unknown collection: heresies");
    EXPECT_EQ(StructuredDataService(library.db(), "fathers").fields().size(), 15);
    EXPECT_EQ(StructuredDataService(library.db(), "council").fields().size(), 14);
    EXPECT_EQ(StructuredDataService(library.db(), "timeline").fields().size(), 10);
    EXPECT_EQ(StructuredDataService(library.db(), "map").fields(),
              QStringList({"name", "latitude", "longitude", "category", "description", "source"}));
}

TEST(StructuredDataService, CreateRefusesBadRecordsAndWritesNothing) {
    TempLibrary library;
    struct Case {
        const char* kind;
        QVariantMap values;
        QString message;
    };
    const Case cases[] = {
        {"fathers", {{"author", "Basil"}}, "Required field(s): work"},
        {"fathers", {}, "Required field(s): author, work"},
        {"fathers", {{"work", "  "}, {"author", QVariant()}}, "Required field(s): author, work"},
        {"council", {{"location", "Nicaea"}}, "Required field(s): name"},
        {"map", {{"name", "Rome"}}, "Required field(s): latitude, longitude"},
        {"map",
         {{"name", "Rome"}, {"latitude", 90.5}, {"longitude", 0}},
         "Latitude/longitude are outside valid ranges."},
        {"map",
         {{"name", "Rome"}, {"latitude", 0}, {"longitude", -180.01}},
         "Latitude/longitude are outside valid ranges."},
        {"map",
         {{"name", "Rome"}, {"latitude", "nan"}, {"longitude", 0}},
         "Latitude/longitude are outside valid ranges."},
        {"map", {{"name", "Rome"}, {"latitude", "41.9N"}, {"longitude", 12.5}}, "latitude must be a number."},
        {"map", {{"name", "Rome"}, {"latitude", 41.9}, {"longitude", "east"}}, "longitude must be a number."},
        {"map", {{"name", "Rome"}, {"latitude", true}, {"longitude", 12.5}}, "latitude must be a number."},
        {"timeline", {{"title", "Didache"}, {"start_year", "c. 100"}}, "start_year must be an integer."},
        {"timeline", {{"title", "Didache"}, {"start_year", false}}, "start_year must be an integer."},
        {"timeline", {{"title", "Didache"}, {"start_year", 100}, {"end_year", "1.5"}}, "end_year must be an integer."},
        {"council",
         {{"name", "Nicaea"}, {"canons", QVariant()}},
         "database: NOT NULL constraint failed: councils.canons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + std::string(" ") + c.message.toStdString());
        StructuredDataService service(library.db(), c.kind);
        EXPECT_EQ(failure_of([&] { service.create(c.values); }), c.message);
        EXPECT_EQ(count(library.db(), service.collection().table), 0);
        EXPECT_EQ(count(library.db(), "search_index"), 0);
    }
}

TEST(StructuredDataService, MapBoundsAreIncluded) {
    TempLibrary library;
    StructuredDataService places(library.db(), "map");
    const qint64 id = places.create({{"name", "Corner"}, {"latitude", 90}, {"longitude", "-180"}});
    const Row row = places.list().first();
    EXPECT_EQ(row.integer("id"), id);
    EXPECT_EQ(row.real("latitude"), 90.0);
    EXPECT_EQ(row.real("longitude"), -180.0);
    EXPECT_EQ(row.text("category"), "");  // not the table default
    const auto entry = index_entry(library.db(), "map", id);
    EXPECT_EQ(entry->text("title"), "Corner");
    EXPECT_EQ(entry->text("author"), "");
    EXPECT_EQ(entry->text("location"), "");
}

TEST(StructuredDataService, TimelineYearsAndApproximateFlag) {
    TempLibrary library;
    StructuredDataService events(library.db(), "timeline");
    struct Case {
        QVariant flag;
        int stored;
    };
    const Case flags[] = {
        {QVariant(true), 1},   {QVariant("YES"), 1}, {QVariant("on"), 1}, {QVariant(1), 1},
        {QVariant("True"), 1}, {QVariant("y"), 0},   {QVariant(2), 0},    {QVariant(" yes"), 0},
        {QVariant(false), 0},  {QVariant(), 0},      {QVariant("0"), 0},
    };
    for (const Case& c : flags) {
        const qint64 id = events.create({{"title", "Event"}, {"approximate", c.flag}});
        EXPECT_EQ(
            library.db().one("SELECT approximate FROM timeline_events WHERE id = ?", {id})->integer("approximate"),
            c.stored)
            << c.flag.toString().toStdString();
    }
    const qint64 id = events.create({{"title", "Empty years"}, {"start_year", ""}});
    const Row row = *library.db().one("SELECT * FROM timeline_events WHERE id = ?", {id});
    EXPECT_TRUE(row.is_null("start_year"));
    EXPECT_TRUE(row.is_null("end_year"));
    EXPECT_EQ(row.text("category"), "");
    const qint64 bce = events.create({{"title", "Maccabean revolt"}, {"start_year", " -167 "}});
    EXPECT_EQ(library.db().one("SELECT start_year FROM timeline_events WHERE id = ?", {bce})->integer("start_year"),
              -167);
}

TEST(StructuredDataService, FathersIndexEntryJoinsTheBodyFields) {
    TempLibrary library;
    StructuredDataService fathers(library.db(), "fathers");
    const qint64 id = fathers.create({{"author", "Athanasius"},
                                      {"work", "On the Incarnation"},
                                      {"english_translation", "He became what we are"},
                                      {"scripture_references", "John 1:14"},
                                      {"theological_topics", "incarnation"},
                                      {"location", "Alexandria"},
                                      {"id", 500},
                                      {"created_at", "yesterday"}});
    EXPECT_NE(id, 500);
    const Row row = fathers.list().first();
    EXPECT_EQ(row.text("authenticity_status"), "");  // every field written, no table default
    const auto entry = index_entry(library.db(), "fathers", id);
    EXPECT_EQ(entry->text("title"), "On the Incarnation");
    EXPECT_EQ(entry->text("author"), "Athanasius");
    EXPECT_EQ(entry->text("body"), "He became what we are\n\n\nJohn 1:14");
    EXPECT_EQ(entry->text("tags"), "incarnation");
    EXPECT_EQ(entry->text("location"), "Alexandria");

    StructuredDataService councils(library.db(), "council");
    const qint64 council = councils.create(
        {{"name", "Nicaea I"}, {"historical_context", "Arius"}, {"canons", "20 canons"}, {"date_text", "325"}});
    EXPECT_EQ(index_entry(library.db(), "council", council)->text("body"), "Arius\n\n20 canons\n\n");
}

TEST(StructuredDataService, UpdateReplacesTheIndexEntryAndDeleteRemovesIt) {
    TempLibrary library;
    StructuredDataService councils(library.db(), "council");
    const qint64 id = councils.create({{"name", "Council of Chalcedon"}, {"location", "Chalcedon"}});
    const qint64 other = councils.create({{"name", "Council of Ephesus"}});
    councils.update(id, {{"name", "Fourth Ecumenical Council"}, {"status", "Ecumenical"}});
    const auto match = [&](const char* term) {
        return library.db().query("SELECT entity_id FROM search_index WHERE search_index MATCH ?", {term});
    };
    EXPECT_TRUE(match("Chalcedon").isEmpty());  // location is not indexed text; the old title is gone
    ASSERT_EQ(match("Fourth").size(), 1);
    EXPECT_EQ(match("Fourth").first().integer("entity_id"), id);
    const Row row = *library.db().one("SELECT * FROM councils WHERE id = ?", {id});
    EXPECT_EQ(row.text("location"), "");  // absent fields become empty text on update

    EXPECT_EQ(failure_of([&] {
                  councils.update(id, {{"name", "X"}, {"canons", QVariant()}});
              }),
              "database: NOT NULL constraint failed: councils.canons");
    EXPECT_EQ(match("Fourth").size(), 1);  // a failed update changed nothing

    councils.update(9999, {{"name", "Ghost"}});
    EXPECT_TRUE(match("Ghost").isEmpty());

    councils.delete_record(id);
    EXPECT_FALSE(index_entry(library.db(), "council", id).has_value());
    EXPECT_TRUE(index_entry(library.db(), "council", other).has_value());
    EXPECT_EQ(count(library.db(), "councils"), 1);
}

TEST(StructuredDataService, GetReadsOneStoredRecordOrNothing) {
    TempLibrary library;
    StructuredDataService places(library.db(), "map");
    const qint64 id = places.create({{"name", "Sardis"}, {"latitude", "38.48"}, {"longitude", 28.04}});
    const std::optional<Row> stored = places.get(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text("name"), "Sardis");
    EXPECT_DOUBLE_EQ(stored->real("latitude"), 38.48);
    EXPECT_TRUE(stored->contains("created_at"));
    // Each kind reads its own table only.
    EXPECT_FALSE(StructuredDataService(library.db(), "fathers").get(id).has_value());
    places.delete_record(id);
    EXPECT_FALSE(places.get(id).has_value());
}

TEST(StructuredDataService, ListOrderAndLikeFilter) {
    TempLibrary library;
    StructuredDataService events(library.db(), "timeline");
    const qint64 nicaea = events.create({{"title", "Nicaea"}, {"start_year", 325}});
    const qint64 undated = events.create({{"title", "Undated"}});
    const qint64 paul = events.create({{"title", "Paul in Rome"}, {"start_year", 60}, {"description", "100 days"}});
    const qint64 hundred = events.create({{"title", "Apologists"}, {"start_year", 150}, {"category", "1000s"}});
    events.create({{"title", "Tertullian"}, {"start_year", 200}, {"description", "10% of"}, {"people", "100"}});

    QList<qint64> ids;
    for (const Row& row : events.list("   ")) {
        ids.append(row.integer("id"));
    }
    EXPECT_EQ(ids.mid(0, 4), QList<qint64>({undated, paul, hundred, undated + 3}));
    EXPECT_EQ(ids.last(), nicaea);

    ids.clear();
    for (const Row& row : events.list("100%")) {
        ids.append(row.integer("id"));
    }
    // % is a wildcard; "people" is not a searched field; newest first.
    EXPECT_EQ(ids, QList<qint64>({hundred, paul}));

    EXPECT_EQ(events.list("NICAEA").size(), 1);
    EXPECT_EQ(events.list("nicaea ").size(), 0);  // the filter is not trimmed

    StructuredDataService fathers(library.db(), "fathers");
    fathers.create({{"author", "Gregory of Nyssa"}, {"work", "Catechetical Oration"}});
    fathers.create({{"author", "Origen"}, {"work", "De Principiis"}});
    EXPECT_TRUE(fathers.list("Nyssa").isEmpty());                  // the author is not searched
    EXPECT_EQ(fathers.list("").first().text("author"), "Origen");  // newest first
}

TEST(StructuredDataService, CsvImportKeepsGoodRowsAndReportsBadOnes) {
    TempLibrary library;
    StructuredDataService fathers(library.db(), "fathers");
    const RecordImportResult result = fathers.import_file(fixture("datasets/fathers_three_rows.csv"));
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.errors, QStringList({"Row 2: Required field(s): work"}));
    const Rows rows = fathers.list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text("author"), "Athanasius");
    EXPECT_EQ(rows[0].text("english_translation"), "He became what we are, that we might become what he is");
    EXPECT_EQ(rows[1].text("author"), "Gregory of Nyssa");
    EXPECT_EQ(count(library.db(), "search_index"), 2);
}

TEST(StructuredDataService, JsonImportOfItemsAndReaderFailures) {
    TempLibrary library;
    StructuredDataService events(library.db(), "timeline");
    const RecordImportResult result = events.import_file(fixture("datasets/timeline_items.json"));
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.errors, QStringList({"Row 3: start_year must be an integer."}));
    const Rows rows = events.list();
    EXPECT_EQ(rows[0].text("title"), "Council of Nicaea");
    EXPECT_EQ(rows[0].integer("approximate"), 0);
    EXPECT_EQ(rows[1].integer("start_year"), 430);
    EXPECT_EQ(rows[1].integer("approximate"), 1);

    EXPECT_EQ(failure_of([&] { events.import_file(fixture("datasets/top_level_string.json")); }),
              "JSON must contain a list of record objects.");
    EXPECT_EQ(failure_of([&] { events.import_file(fixture("datasets/bible_latin1.csv")); }),
              "bible_latin1.csv is not valid UTF-8 text.");
    EXPECT_EQ(failure_of([&] { events.import_file(library.write_file("events.xml", "<x/>")); }),
              "Dataset files must be CSV or JSON.");
    EXPECT_EQ(count(library.db(), "timeline_events"), 2);
}

TEST(StructuredDataService, ExportFormattingAndReimportDoublesRecords) {
    TempLibrary library;
    StructuredDataService places(library.db(), "map");
    places.create({{"name", "Jerusalem"}, {"latitude", 31.77}, {"longitude", 35.23}, {"description", "Ἱερουσαλήμ"}});
    places.create({{"name", "Rome"}, {"latitude", "41.9"}, {"longitude", 12}, {"category", "City"}});
    const QString path = library.path("places.json");
    library.write_file("places.json", "old content that is longer than the export will be, to prove overwriting....");
    places.export_json(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const Rows before = places.list();
    const QString expected_head = QStringLiteral(
                                      "[\n  {\n    \"id\": %1,\n    \"name\": \"Rome\",\n    \"latitude\": 41.9,\n"
                                      "    \"longitude\": 12.0,\n    \"category\": \"City\",\n")
                                      .arg(before[0].integer("id"));
    EXPECT_TRUE(text.startsWith(expected_head)) << text.toStdString();
    EXPECT_TRUE(text.contains("\"description\": \"Ἱερουσαλήμ\""));
    EXPECT_TRUE(text.endsWith("}\n]"));

    const RecordImportResult result = places.import_file(path);
    EXPECT_EQ(result.imported, 2);
    EXPECT_TRUE(result.errors.isEmpty());
    const Rows after = places.list();
    ASSERT_EQ(after.size(), 4);
    for (int i = 0; i < 2; ++i) {
        const Row& copy = after[i];
        const Row& original = before[1 - i];  // imported in export order, listed newest first
        EXPECT_NE(copy.integer("id"), original.integer("id"));
        for (const QString& field : places.fields()) {
            EXPECT_EQ(copy[field], original[field]) << field.toStdString();
        }
    }

    StructuredDataService events(library.db(), "timeline");
    events.create({{"title", "Undated"}, {"approximate", "yes"}});
    events.create({{"title", "Nicaea"}, {"start_year", 325}, {"end_year", 325}});
    const QString timeline_path = library.path("timeline.json");
    events.export_json(timeline_path);
    events.import_file(timeline_path);
    const Rows timeline = events.list();
    ASSERT_EQ(timeline.size(), 4);
    EXPECT_TRUE(timeline[0].is_null("start_year"));
    EXPECT_TRUE(timeline[1].is_null("start_year"));
    EXPECT_EQ(timeline[0].integer("approximate"), 1);
    EXPECT_EQ(timeline[1].integer("approximate"), 1);
    EXPECT_EQ(timeline[3].integer("end_year"), 325);

    StructuredDataService empty(library.db(), "council");
    empty.export_json(library.path("councils.json"));
    QFile councils(library.path("councils.json"));
    ASSERT_TRUE(councils.open(QIODevice::ReadOnly));
    EXPECT_EQ(councils.readAll(), "[]");
}

TEST(ImportJobService, QueueLifecycle) {
    TempLibrary library;
    ImportJobService jobs(library.db());
    const QString file = library.write_file("inbox/book.pdf", "%PDF");
    const QString link = library.path("link.pdf");
    ASSERT_TRUE(QFile::link(file, link));
    const qint64 first = jobs.add(link, "PDF");
    const qint64 second = jobs.add(library.path("inbox/../missing.epub"), "EPUB");

    Rows rows = jobs.list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer("id"), first);
    EXPECT_EQ(rows[0].text("source_path"), QDir::toNativeSeparators(QFileInfo(file).canonicalFilePath()));
    EXPECT_EQ(rows[0].text("status"), "Queued");
    EXPECT_EQ(rows[0].text("message"), "");
    EXPECT_TRUE(rows[0].is_null("completed_at"));
    EXPECT_EQ(rows[1].text("source_path"), QDir::toNativeSeparators(library.path("missing.epub")));

    jobs.set_status(first, "Importing");
    EXPECT_TRUE(jobs.list()[0].is_null("completed_at"));
    jobs.set_status(first, "Imported", "Imported 1 document(s).");
    rows = jobs.list();
    EXPECT_EQ(rows[0].text("message"), "Imported 1 document(s).");
    const QString stamp = rows[0].text("completed_at");
    EXPECT_EQ(stamp.size(), 19);
    jobs.set_status(first, "Queued");
    rows = jobs.list();
    EXPECT_EQ(rows[0].text("completed_at"), stamp);
    EXPECT_EQ(rows[0].text("message"), "");
    for (const char* terminal : {"Failed", "Cancelled"}) {
        jobs.set_status(second, terminal);
        EXPECT_FALSE(jobs.list()[1].is_null("completed_at")) << terminal;
    }
    jobs.remove(first);
    ASSERT_EQ(jobs.list().size(), 1);
    EXPECT_EQ(jobs.list()[0].integer("id"), second);
}

}  // namespace
}  // namespace quorel
