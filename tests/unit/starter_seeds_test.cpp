// The seeded starter records as they land in the database: counts, order, the listed values and index rows.

#include "services/starter_seeds.h"

#include "temp_library.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using quorel::Rows;
using quorel::testing::TempLibrary;

namespace {

QStringList column(const Rows& rows, const QString& name) {
    QStringList values;
    for (const auto& row : rows) {
        values << row.text(name);
    }
    return values;
}

Rows in_order(TempLibrary& library, const QString& table, const QList<qint64>& ids) {
    Rows rows;
    for (const qint64 id : ids) {
        rows << *library.db().one(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
    }
    return rows;
}

QMap<QString, int> counts(const Rows& rows, const QString& name) {
    QMap<QString, int> result;
    for (const auto& row : rows) {
        ++result[row.text(name)];
    }
    return result;
}

qint64 index_rows(TempLibrary& library, const QString& type) {
    return library.db()
        .one(QStringLiteral("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = ?"), {type})
        ->integer(QStringLiteral("n"));
}

TEST(StarterSeeds, FathersAreTheSixteenListedRecords) {
    TempLibrary library;
    const auto ids = quorel::seed_fathers(library.db());
    ASSERT_EQ(ids.size(), 16);
    const Rows rows = in_order(library, QStringLiteral("fathers_records"), ids);
    EXPECT_EQ(column(rows, QStringLiteral("author")),
              QStringList({"Clement of Rome (traditional attribution)", "Ignatius of Antioch", "Polycarp of Smyrna",
                           "Anonymous", "Papias of Hierapolis", "Anonymous", "Justin Martyr", "Irenaeus of Lyons",
                           "Eusebius of Caesarea", "Athanasius of Alexandria", "Cyril of Jerusalem",
                           "Basil of Caesarea (Basil the Great)", "Gregory of Nazianzus", "Hilary of Poitiers",
                           "Augustine of Hippo", "John of Damascus"}));
    EXPECT_EQ(
        column(rows, QStringLiteral("date_range")),
        QStringList({"late first century", "early second century", "c. 69–155", "second century (dating disputed)",
                     "early second century", "commonly dated c. 50–120", "c. 100–165", "c. 130–202", "c. 260–339",
                     "c. 296–373", "c. 313–386", "c. 330–379", "c. 329–390", "c. 310–367", "354–430", "c. 675–749"}));
    EXPECT_EQ(column(rows, QStringLiteral("work")),
              QStringList({"First Epistle of Clement to the Corinthians", "Epistles of Ignatius (shorter recension)",
                           "Epistle of Polycarp to the Philippians", "Epistle to Diognetus", "Fragments of Papias",
                           "The Didache (Teaching of the Twelve Apostles)",
                           "First and Second Apologies; Dialogue with Trypho", "Against Heresies",
                           "Church History (Historia Ecclesiastica)", "On the Incarnation; Orations against the Arians",
                           "Catechetical Lectures", "On the Holy Spirit", "Five Theological Orations", "On the Trinity",
                           "Confessions; The City of God", "An Exact Exposition of the Orthodox Faith"}));
    const QString shared =
        "The Writings of the Apostolic Fathers, trans. Alexander Roberts, James Donaldson, and F. Crombie "
        "(Edinburgh: T. & T. Clark, 1870), Project Gutenberg eBook 77576.";
    int with_notes = 0;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text("source_edition") == shared, i < 5) << i;
        EXPECT_FALSE(rows[i].text("historical_context").isEmpty()) << i;
        EXPECT_FALSE(rows[i].text("theological_topics").isEmpty()) << i;
        EXPECT_FALSE(rows[i].text("authenticity_status").isEmpty()) << i;
        EXPECT_FALSE(rows[i].text("location").isEmpty()) << i;
        with_notes += rows[i].text("scholarly_notes").isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(with_notes, 9);
    const auto& polycarp = rows[2];
    EXPECT_EQ(polycarp.text("location"), "Smyrna / Philippi");
    EXPECT_EQ(polycarp.text("historical_context"),
              "A pastoral letter to the church at Philippi transmitted with the Apostolic Fathers.");
    EXPECT_EQ(polycarp.text("theological_topics"), "faith, ethics, ministry, perseverance");
    EXPECT_EQ(polycarp.text("authenticity_status"), "Anciently attributed to Polycarp");
    EXPECT_EQ(polycarp.text("scholarly_notes"), "");
    EXPECT_EQ(index_rows(library, "fathers"), 16);
}

TEST(StarterSeeds, CouncilsAreTheFourteenListedRecords) {
    TempLibrary library;
    const auto ids = quorel::seed_councils(library.db());
    ASSERT_EQ(ids.size(), 14);
    const Rows rows = in_order(library, QStringLiteral("councils"), ids);
    struct Expected {
        const char* name;
        const char* date;
        const char* location;
        const char* status;
    };
    const Expected expected[] = {
        {"Council of Jerusalem", "c. 49", "Jerusalem", "Apostolic council; normative across traditions"},
        {"First Council of Nicaea", "325", "Nicaea (İznik)", "Ecumenical in Chalcedonian traditions"},
        {"First Council of Constantinople", "381", "Constantinople", "Ecumenical in Chalcedonian traditions"},
        {"Council of Carthage", "397", "Carthage", "Local North African council with wide reception"},
        {"Council of Ephesus", "431", "Ephesus",
         "Ecumenical in Chalcedonian traditions; reception disputed across communions"},
        {"Council of Chalcedon", "451", "Chalcedon",
         "Ecumenical in Chalcedonian traditions; rejected by Oriental Orthodox churches"},
        {"Second Council of Orange", "529", "Orange (Arausio), Gaul",
         "Local council whose canons on grace gained authoritative status in the West"},
        {"Second Council of Constantinople", "553", "Constantinople", "Ecumenical in Chalcedonian traditions"},
        {"Third Council of Constantinople", "680–681", "Constantinople", "Ecumenical in Chalcedonian traditions"},
        {"Quinisext Council (in Trullo)", "692", "Constantinople",
         "Canons received as ecumenical in Eastern Orthodoxy; never received in the West"},
        {"Second Council of Nicaea", "787", "Nicaea (İznik)", "Ecumenical in Catholic and Eastern Orthodox traditions"},
        {"Council of Constantinople (Photian)", "879–880", "Constantinople",
         "Received as authoritative in Eastern Orthodoxy; Western reception disputed"},
        {"Councils of Constantinople (Palamite)", "1341–1351", "Constantinople", "Received in Eastern Orthodoxy"},
        {"Synod of Jerusalem", "1672", "Jerusalem / Bethlehem",
         "Pan-Orthodox synod; widely authoritative in Eastern Orthodoxy"},
    };
    const QSet<QString> shared_bibliography = {"325", "381", "431", "451", "553", "680–681", "692", "787"};
    const QString npnf_prefix = "Philip Schaff and Henry Wace, NPNF2-14, The Seven Ecumenical Councils";
    for (int i = 0; i < 14; ++i) {
        const auto& row = rows[i];
        EXPECT_EQ(row.text("name"), QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(row.text("date_text"), QString::fromUtf8(expected[i].date)) << i;
        EXPECT_EQ(row.text("location"), QString::fromUtf8(expected[i].location)) << i;
        EXPECT_EQ(row.text("status"), QString::fromUtf8(expected[i].status)) << i;
        EXPECT_EQ(row.text("scholarly_notes"),
                  "Classification and reception vary by Christian communion; use the status and reception fields "
                  "explicitly.");
        EXPECT_FALSE(row.text("doctrinal_controversy").isEmpty()) << i;
        EXPECT_FALSE(row.text("source_documents").isEmpty()) << i;
        EXPECT_EQ(row.text("bibliography").startsWith(npnf_prefix), shared_bibliography.contains(row.text("date_text")))
            << i;
        // The volume does not ship, so the shared bibliography must not claim it is in the library.
        EXPECT_FALSE(row.text("bibliography").contains("bundled")) << i;
    }
    EXPECT_EQ(rows[5].text("doctrinal_controversy"), "Christological controversy following Ephesus");
    EXPECT_EQ(rows[5].text("source_documents"), "Definition of Chalcedon and twenty-eight canons");
    EXPECT_EQ(rows[1].text("doctrinal_controversy"), "Arian controversy");
    EXPECT_EQ(rows[1].text("source_documents"), "Nicene Creed; twenty canons");
    EXPECT_EQ(index_rows(library, "council"), 14);
}

TEST(StarterSeeds, TimelineHasFortyFourEventsWithTheListedYearsAndFlags) {
    TempLibrary library;
    const auto ids = quorel::seed_timeline(library.db());
    ASSERT_EQ(ids.size(), 44);
    const Rows rows = in_order(library, QStringLiteral("timeline_events"), ids);
    const QList<int> years = {30,   49,   64,   70,   95,   110,  155,  180,  250,  303,  312,  313,  325,  367, 380,
                              381,  386,  410,  431,  451,  476,  537,  540,  590,  622,  726,  787,  800,  863, 988,
                              1054, 1204, 1351, 1453, 1455, 1517, 1536, 1545, 1611, 1672, 1869, 1945, 1947, 1962};
    QSet<int> approximate;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].integer("start_year"), years[i]) << i;
        EXPECT_TRUE(rows[i].is_null("end_year")) << i;
        EXPECT_EQ(rows[i].text("source"),
                  "Starter chronology; verify and expand with linked primary and scholarly sources.");
        EXPECT_FALSE(rows[i].text("description").isEmpty()) << i;
        if (rows[i].truth("approximate")) {
            approximate.insert(rows[i].integer("start_year"));
        }
    }
    EXPECT_EQ(approximate, QSet<int>({30, 49, 95, 110, 155, 180, 540, 1455}));
    const QMap<QString, int> expected_categories = {
        {"councils", 11},   {"medieval Christianity", 9}, {"early Christianity", 8},    {"Roman history", 8},
        {"Reformation", 4}, {"world history", 2},         {"manuscript discoveries", 2}};
    EXPECT_EQ(counts(rows, "category"), expected_categories);

    const auto& nicaea = rows[12];
    EXPECT_EQ(nicaea.text("title"), "First Council of Nicaea");
    EXPECT_EQ(nicaea.text("location"), "Nicaea");
    EXPECT_EQ(rows[26].text("title"), "Second Council of Nicaea");
    EXPECT_EQ(rows[29].text("title"), "Baptism of Rus'");
    EXPECT_EQ(rows[30].text("title"), "East–West Schism conventionally dated");
    const auto& vatican = rows[43];
    EXPECT_EQ(vatican.text("title"), "Second Vatican Council");
    EXPECT_EQ(vatican.text("category"), "councils");
    EXPECT_EQ(vatican.text("location"), "Vatican City");
    EXPECT_EQ(vatican.text("description"), "The Catholic council met in four sessions from 1962 through 1965.");
    EXPECT_FALSE(vatican.truth("approximate"));
    EXPECT_EQ(index_rows(library, "timeline"), 44);
}

TEST(StarterSeeds, MapPlacesHaveTheListedCoordinatesAndCategories) {
    TempLibrary library;
    const auto ids = quorel::seed_maps(library.db());
    ASSERT_EQ(ids.size(), 25);
    const Rows rows = in_order(library, QStringLiteral("map_places"), ids);
    struct Expected {
        const char* name;
        double latitude;
        double longitude;
        const char* category;
    };
    const Expected expected[] = {
        {"Nicaea (İznik)", 40.4297, 29.7217, "Council"},
        {"Constantinople (Istanbul)", 41.0082, 28.9784, "Council"},
        {"Ephesus", 37.939, 27.341, "Council"},
        {"Chalcedon (Kadıköy)", 40.9917, 29.0277, "Council"},
        {"Jerusalem", 31.778, 35.235, "Biblical"},
        {"Antioch", 36.2021, 36.1606, "Early Christianity"},
        {"Alexandria", 31.2001, 29.9187, "Early Christianity"},
        {"Rome", 41.9028, 12.4964, "Early Christianity"},
        {"Carthage", 36.8528, 10.3233, "Early Christianity"},
        {"Smyrna (İzmir)", 38.4192, 27.1287, "Early Christianity"},
        {"Lyons (Lugdunum)", 45.764, 4.8357, "Early Christianity"},
        {"Hippo Regius (Annaba)", 36.8825, 7.7508, "Early Christianity"},
        {"Caesarea in Cappadocia (Kayseri)", 38.7312, 35.4787, "Early Christianity"},
        {"Caesarea Maritima", 32.5, 34.8917, "Early Christianity"},
        {"Milan", 45.4642, 9.19, "Early Christianity"},
        {"Damascus", 33.5138, 36.2765, "Early Christianity"},
        {"Bethlehem", 31.7054, 35.2024, "Biblical"},
        {"Patmos", 37.309, 26.547, "Biblical"},
        {"Thessalonica (Thessaloniki)", 40.6401, 22.9444, "Early Christianity"},
        {"Corinth", 37.9386, 22.9322, "Biblical"},
        {"Mount Athos", 40.1573, 24.326, "Medieval Christianity"},
        {"Mount Sinai (St. Catherine's)", 28.5562, 33.9755, "Manuscript"},
        {"Wittenberg", 51.866, 12.644, "Reformation"},
        {"Qumran", 31.741, 35.458, "Manuscript"},
        {"Nag Hammadi", 26.052, 32.241, "Manuscript"},
    };
    for (int i = 0; i < 25; ++i) {
        const auto& row = rows[i];
        EXPECT_EQ(row.text("name"), QString::fromUtf8(expected[i].name)) << i;
        EXPECT_DOUBLE_EQ(row.real("latitude"), expected[i].latitude) << i;
        EXPECT_DOUBLE_EQ(row.real("longitude"), expected[i].longitude) << i;
        EXPECT_EQ(row.text("category"), QString::fromUtf8(expected[i].category)) << i;
        EXPECT_EQ(row.text("source"), "Starter gazetteer; coordinates are approximate research aids.");
        EXPECT_LE(std::abs(row.real("latitude")), 90.0);
        EXPECT_LE(std::abs(row.real("longitude")), 180.0);
    }
    EXPECT_TRUE(rows[0].text("description").contains("325"));
    EXPECT_TRUE(rows[0].text("description").contains("787"));
    EXPECT_EQ(index_rows(library, "map"), 25);
}

class ResearchSeed : public ::testing::TestWithParam<bool> {};

TEST_P(ResearchSeed, WritesTheWelcomeWorkspace) {
    TempLibrary library;
    std::optional<qint64> document_id;
    if (GetParam()) {
        document_id = library.db().execute(
            "INSERT INTO documents (title, document_type, source_path, file_hash) VALUES ('AF', 'Text', '/x', 'h')");
    }
    const auto ids = quorel::seed_research(library.db(), document_id);
    ASSERT_EQ(ids.notes.size(), 1);
    ASSERT_EQ(ids.projects.size(), 1);
    ASSERT_EQ(ids.citations.size(), 1);
    ASSERT_EQ(ids.quotations.size(), 1);

    const auto note = library.db().one("SELECT * FROM notes WHERE id = ?", {ids.notes[0]});
    EXPECT_EQ(note->text("title"), "Welcome to Quorel Library");
    EXPECT_TRUE(note->truth("pinned"));
    EXPECT_EQ(note->text("tags"), "starter library, workflow");
    const QString body = note->text("body");
    EXPECT_TRUE(body.startsWith("# Welcome to the starter library\n"));
    EXPECT_TRUE(body.contains("\n## Begin here\n"));
    EXPECT_TRUE(body.contains("\n0. Press Ctrl+K and type guide"));
    EXPECT_TRUE(body.contains("[[First Council of Nicaea]]"));
    EXPECT_TRUE(body.contains("Wisdom 7:26") && body.contains("Sirach 1:1") && body.contains("John 1:1"));
    const auto note_index = library.db().one(
        "SELECT title, author, body, tags, location FROM search_index WHERE entity_type = 'note' AND entity_id = ?",
        {ids.notes[0]});
    ASSERT_TRUE(note_index);
    EXPECT_EQ(note_index->text("title"), "Welcome to Quorel Library");
    EXPECT_EQ(note_index->text("body"), body);
    EXPECT_TRUE(note_index->is_null("author"));

    const auto project = library.db().one("SELECT * FROM projects WHERE id = ?", {ids.projects[0]});
    EXPECT_EQ(project->text("title"), "The Council of Nicaea — Starter Research Project");
    EXPECT_EQ(project->text("status"), "Researching");
    EXPECT_EQ(project->text("tags"), "Nicaea, Christology, starter library");
    EXPECT_EQ(project->text("outline"),
              "1. Historical setting\n2. Primary sources\n3. Creed and terminology\n4. Reception history\n5. "
              "Bibliography");
    EXPECT_EQ(project->text("bibliography"),
              "Schaff and Wace, NPNF2-14; The Writings of the Apostolic Fathers; World English Bible.");
    const auto project_index = library.db().one(
        "SELECT body FROM search_index WHERE entity_type = 'project' AND entity_id = ?", {ids.projects[0]});
    ASSERT_TRUE(project_index);
    EXPECT_EQ(project_index->text("body"), "Organize primary sources and reception history.");

    const auto citation = library.db().one("SELECT * FROM citations WHERE id = ?", {ids.citations[0]});
    EXPECT_EQ(citation->text("author"), "Clement I et al.");
    EXPECT_EQ(citation->text("publication_year"), "1870 / 2025 digital edition");
    EXPECT_EQ(citation->text("access_date"), "2026-07-21");
    EXPECT_EQ(citation->text("url"), "https://www.gutenberg.org/ebooks/77576");
    const auto quotation = library.db().one("SELECT * FROM quotations WHERE id = ?", {ids.quotations[0]});
    EXPECT_EQ(quotation->text("exact_text"),
              "Let us look stedfastly to the blood of Christ, and see how precious that blood is to God,");
    EXPECT_EQ(quotation->text("page_section"), "Chapter VII");
    EXPECT_EQ(quotation->text("verification_status"), "Verified in source");
    EXPECT_TRUE(quotation->is_null("citation_id"));
    if (document_id) {
        EXPECT_EQ(citation->integer("document_id"), *document_id);
        EXPECT_EQ(quotation->integer("document_id"), *document_id);
        EXPECT_EQ(quotation->text("notes"),
                  "Exact wording verified in the bundled 1870 public-domain translation. Continue in the source for "
                  "context.");
    } else {
        EXPECT_TRUE(citation->is_null("document_id"));
        EXPECT_TRUE(quotation->is_null("document_id"));
        EXPECT_FALSE(quotation->text("notes").contains("verified in the bundled"));
    }
    EXPECT_EQ(index_rows(library, "citation") + index_rows(library, "quotation"), 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDocument, ResearchSeed, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "with_document" : "without_document";
                         });

}  // namespace
