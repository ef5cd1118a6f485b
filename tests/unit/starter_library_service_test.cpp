// The starter installer: first install, repeat, upgrades from versions 1 and 2, bundled documents and removal.
// Most cases use small verse-per-line files; one case installs the Bibles generated at build time.

#include "services/starter_library_service.h"

#include "app/starter_installer.h"
#include "config/errors.h"
#include "config/logging.h"
#include "config/resources.h"
#include "failure_of.h"
#include "qt_printers.h"
#include "services/bible_service.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/search_service.h"
#include "services/structured_data_service.h"
#include "temp_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using quorel::StarterInstaller;
using quorel::StarterLibraryService;
using Json = quorel::StarterLibraryService::Json;
using quorel::testing::TempLibrary;

namespace {

const QByteArray WEB_FIXTURE =
    "GEN 1:1 In the beginning, God created the heavens and the earth.\n"
    "GEN 1:2 The earth was formless and empty.\n"
    "WIS 7:26 For she is a reflection of everlasting light.\n"
    "SIR 1:1 All wisdom comes from the Lord.\n"
    "JOH 1:1 In the beginning was the Word, and the Word was with God, and the Word was God.\n";
const QByteArray KJV_FIXTURE =
    "GEN 1:1 In the beginning God created the heaven and the earth.\n"
    "JOH 1:1 In the beginning was the Word, and the Word was with God, and the Word was God.\n"
    "JOH 1:2 The same was in the beginning with God.\n";

// Sends the log to a file of the temporary folder for the test's lifetime.
class LogCapture {
public:
    explicit LogCapture(TempLibrary& library) : path_(library.path(QStringLiteral("capture.log"))) {
        quorel::Log::set_file(path_);
    }
    ~LogCapture() { quorel::Log::set_file(QString()); }
    QString text() const {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString path_;
};

qint64 count(TempLibrary& library, const QString& sql, const QVariantList& parameters = {}) {
    return library.db().one(sql, parameters)->integer(QStringLiteral("n"));
}

qint64 rows_of(TempLibrary& library, const QString& table) {
    return count(library, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table));
}

// Row counts of every table the installer writes, to prove that a call created nothing.
QMap<QString, qint64> snapshot(TempLibrary& library) {
    QMap<QString, qint64> counts;
    for (const char* table :
         {"bible_translations", "bible_verses", "documents", "document_chunks", "notes", "projects", "citations",
          "quotations", "fathers_records", "councils", "timeline_events", "map_places", "courses", "course_units",
          "course_readings", "reading_resources", "reading_audio_resources", "search_index", "app_meta"}) {
        counts[table] = rows_of(library, table);
    }
    return counts;
}

QList<qint64> ids(const Json& manifest, const char* key) {
    QList<qint64> result;
    for (const auto& value : manifest.at(key)) {
        result << value.get<qint64>();
    }
    return result;
}

class StarterLibraryTest : public ::testing::Test {
protected:
    StarterLibraryTest() {
        resources_ = library_.path(QStringLiteral("resources"));
        write_starter(QStringLiteral("eng-web_vpl.txt"), WEB_FIXTURE);
        write_starter(QStringLiteral("eng-kjv_vpl.txt"), KJV_FIXTURE);
    }

    QString write_starter(const QString& name, const QByteArray& bytes) {
        return library_.write_file(QStringLiteral("resources/starter/") + name, bytes);
    }

    StarterInstaller service() { return StarterInstaller(library_.db(), library_.paths(), resources_); }

    qint64 translation(const QString& abbreviation) {
        const auto row = library_.db().one(QStringLiteral("SELECT id FROM bible_translations WHERE abbreviation = ?"),
                                           {abbreviation});
        return row ? row->integer(QStringLiteral("id")) : 0;
    }

    qint64 verses(qint64 translation_id) {
        return count(library_, QStringLiteral("SELECT COUNT(*) AS n FROM bible_verses WHERE translation_id = ?"),
                     {translation_id});
    }

    // A manifest as an older program wrote it, with an older seeding of the structured records.
    Json old_manifest(std::optional<int> version, qint64 translation_id) {
        StarterLibraryService installer = service();
        Json manifest = Json::object();
        if (version) {
            manifest["version"] = *version;
        }
        manifest["translation_id"] = translation_id;
        manifest["document_id"] = nullptr;
        auto to_json = [](const QList<qint64>& list) {
            Json array = Json::array();
            for (const qint64 id : list) {
                array.push_back(id);
            }
            return array;
        };
        manifest["fathers"] = to_json(installer.seed_fathers());
        manifest["councils"] = to_json(installer.seed_councils());
        manifest["timeline"] = to_json(installer.seed_timeline());
        manifest["maps"] = to_json(installer.seed_maps());
        const auto research = installer.seed_research(std::nullopt);
        manifest["notes"] = to_json(research.notes);
        manifest["projects"] = to_json(research.projects);
        manifest["citations"] = to_json(research.citations);
        manifest["quotations"] = to_json(research.quotations);
        library_.db().execute(QStringLiteral("INSERT INTO app_meta (key, value) VALUES (?, ?)"),
                              {quorel::STARTER_KEY, QString::fromStdString(manifest.dump())});
        return manifest;
    }

    TempLibrary library_;
    QString resources_;
};

TEST_F(StarterLibraryTest, FirstInstallBuildsTheWholeCollection) {
    auto installer = service();
    EXPECT_FALSE(installer.is_installed());
    const LogCapture log(library_);
    const Json manifest = installer.install();
    EXPECT_TRUE(installer.is_installed());
    EXPECT_TRUE(log.text().contains("\"Installed Quorel Library public-domain starter collection v3\""));

    const qint64 web = translation("WEB");
    const qint64 kjv = translation("KJV");
    ASSERT_GT(web, 0);
    ASSERT_GT(kjv, 0);
    EXPECT_EQ(verses(web), 5);
    EXPECT_EQ(verses(kjv), 3);
    const auto web_row = library_.db().one("SELECT * FROM bible_translations WHERE id = ?", {web});
    EXPECT_EQ(web_row->text("name"), "World English Bible (with Deuterocanon)");
    EXPECT_EQ(web_row->text("language"), "English");
    const auto kjv_row = library_.db().one("SELECT * FROM bible_translations WHERE id = ?", {kjv});
    EXPECT_FALSE(kjv_row->text("name").contains("with Apocrypha"));
    EXPECT_EQ(kjv_row->text("license_notes"),
              "Public domain in most of the world, including the United States. Within the United Kingdom, rights "
              "in the Authorized Version are vested in the Crown.");
    EXPECT_EQ(count(library_, "SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'"), 8);

    // The curriculum with the catalogue's totals.
    EXPECT_EQ(rows_of(library_, "courses"), 8);
    EXPECT_EQ(rows_of(library_, "course_units"), 70);
    EXPECT_EQ(rows_of(library_, "course_readings"), 89);
    EXPECT_EQ(rows_of(library_, "reading_resources"), 34);
    EXPECT_EQ(rows_of(library_, "reading_audio_resources"), 27);

    EXPECT_EQ(ids(manifest, "fathers").size(), 16);
    EXPECT_EQ(ids(manifest, "councils").size(), 14);
    EXPECT_EQ(ids(manifest, "timeline").size(), 44);
    EXPECT_EQ(ids(manifest, "maps").size(), 25);
    EXPECT_EQ(rows_of(library_, "fathers_records"), 16);
    EXPECT_EQ(rows_of(library_, "councils"), 14);
    EXPECT_EQ(rows_of(library_, "timeline_events"), 44);
    EXPECT_EQ(rows_of(library_, "map_places"), 25);

    // The Apostolic Fathers volume does not ship here: no document, unlinked citation and quotation.
    EXPECT_TRUE(manifest.at("document_id").is_null());
    EXPECT_EQ(rows_of(library_, "documents"), 0);
    const auto note = library_.db().one("SELECT * FROM notes WHERE id = ?", {ids(manifest, "notes")[0]});
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->truth("pinned"));
    EXPECT_EQ(count(library_, "SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'note' AND entity_id = ?",
                    {note->integer("id")}),
              1);
    EXPECT_EQ(count(library_, "SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'project'"), 1);
    EXPECT_TRUE(library_.db()
                    .one("SELECT document_id FROM citations WHERE id = ?", {ids(manifest, "citations")[0]})
                    ->is_null("document_id"));
    EXPECT_TRUE(library_.db()
                    .one("SELECT document_id FROM quotations WHERE id = ?", {ids(manifest, "quotations")[0]})
                    ->is_null("document_id"));

    // Marking adds the bundled label to no reading whose text is not in the library: the labels are exactly
    // those that the curriculum alone gives.
    TempLibrary curriculum_only;
    quorel::CurriculumService(curriculum_only.db()).install();
    const QString labelled = "SELECT COUNT(*) AS n FROM reading_resources WHERE access_type = ?";
    EXPECT_EQ(count(library_, labelled, {quorel::BUNDLED_ACCESS_TYPE}),
              count(curriculum_only, labelled, {quorel::BUNDLED_ACCESS_TYPE}));

    // The manifest as stored.
    const auto stored = installer.manifest();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, manifest);
    EXPECT_EQ(manifest.at("version"), 3);
    EXPECT_EQ(manifest.at("translation_id"), web);
    EXPECT_EQ(manifest.at("kjv_translation_id"), kjv);
    EXPECT_TRUE(manifest.at("documents").empty());
    std::vector<std::string> keys;
    for (const auto& item : manifest.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "translation_id", "kjv_translation_id", "document_id",
                                              "documents", "notes", "projects", "citations", "quotations", "fathers",
                                              "councils", "timeline", "maps"}));
}

TEST_F(StarterLibraryTest, SecondInstallCreatesNothing) {
    auto installer = service();
    const Json first = installer.install();
    const auto before = snapshot(library_);
    const Json second = installer.install();
    EXPECT_EQ(second, first);
    EXPECT_EQ(snapshot(library_), before);
}

TEST_F(StarterLibraryTest, MissingBibleFileFailsAndLeavesTheCollectionUninstalled) {
    QFile::remove(QDir(resources_).filePath("starter/eng-kjv_vpl.txt"));
    auto installer = service();
    EXPECT_THROW(installer.install(), quorel::InvalidInput);
    EXPECT_FALSE(installer.is_installed());
    // The next start, with the file back, reuses the WEB translation written before the failure.
    const qint64 web = translation("WEB");
    write_starter("eng-kjv_vpl.txt", KJV_FIXTURE);
    const Json manifest = installer.install();
    EXPECT_EQ(manifest.at("translation_id"), web);
    EXPECT_EQ(rows_of(library_, "bible_translations"), 2);
}

TEST_F(StarterLibraryTest, ExistingWebTranslationIsAdoptedAndRemovedWithTheCollection) {
    const QString file = library_.write_file("own_web.txt", "GEN 1:1 Mine.\n");
    const qint64 own = quorel::BibleService(library_.db()).import_vpl(file, "My WEB", "WEB", "English", "x", "y");
    auto installer = service();
    const Json manifest = installer.install();
    EXPECT_EQ(manifest.at("translation_id"), own);
    EXPECT_EQ(verses(own), 1);
    installer.remove();
    EXPECT_EQ(translation("WEB"), 0);
}

TEST_F(StarterLibraryTest, ApostolicFathersVolumeIsImportedLinkedAndLabelled) {
    const QString text = "THE WRITINGS OF THE APOSTOLIC FATHERS\n\nLet us look stedfastly to the blood of Christ.\n";
    write_starter(quorel::APOSTOLIC_FATHERS_FILE, text.toUtf8());
    auto installer = service();
    const Json manifest = installer.install();
    ASSERT_TRUE(manifest.at("document_id").is_number_integer());
    const qint64 document_id = manifest.at("document_id").get<qint64>();
    const auto document = library_.db().one("SELECT * FROM documents WHERE id = ?", {document_id});
    EXPECT_EQ(document->text("title"), "The Writings of the Apostolic Fathers");
    EXPECT_EQ(document->text("author"), "Clement I, Hermas, Ignatius, Papias, Polycarp, and others");
    EXPECT_EQ(document->text("citation_info"),
              "Project Gutenberg eBook 77576 — https://www.gutenberg.org/ebooks/77576");
    EXPECT_EQ(document->text("collection_name"), "Starter Library / Primary Sources");
    EXPECT_TRUE(document->truth("managed"));
    const auto chunk_row = library_.db().one(
        "SELECT s.title, s.author FROM search_index s JOIN document_chunks c ON c.id = s.entity_id "
        "WHERE s.entity_type = 'document' AND c.document_id = ?",
        {document_id});
    ASSERT_TRUE(chunk_row);
    EXPECT_EQ(chunk_row->text("title"), "The Writings of the Apostolic Fathers");
    EXPECT_EQ(library_.db().one("SELECT document_id FROM quotations")->integer("document_id"), document_id);
    EXPECT_EQ(library_.db().one("SELECT document_id FROM citations")->integer("document_id"), document_id);
    // The curriculum links its resource by title; the reading is labelled only because its text is there.
    const auto resource =
        library_.db().one("SELECT access_type, document_id FROM reading_resources WHERE slug = 'apostolic-fathers'");
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->integer("document_id"), document_id);
    EXPECT_EQ(resource->text("access_type"), quorel::BUNDLED_ACCESS_TYPE);
}

TEST_F(StarterLibraryTest, ApostolicFathersAlreadyInTheLibraryIsAdoptedWithNewMetadata) {
    const QString path = write_starter(quorel::APOSTOLIC_FATHERS_FILE, "Some text of the fathers.\n");
    quorel::LibraryService library(library_.db(), library_.paths());
    const qint64 existing = library.import_document(path).id;
    const Json manifest = service().install();
    EXPECT_EQ(manifest.at("document_id"), existing);
    EXPECT_EQ(rows_of(library_, "documents"), 1);
    EXPECT_EQ(library_.db().one("SELECT title FROM documents")->text("title"), "The Writings of the Apostolic Fathers");
}

class UpgradeFromVersionOne : public StarterLibraryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UpgradeFromVersionOne, ReplacesRecordsAndKeepsOnlyAnAnnotatedLegacyBible) {
    const bool annotated = GetParam();
    const QString file = library_.write_file("webp.txt", "GEN 1:1 Old text.\nGEN 1:2 More old text.\n");
    quorel::BibleService bibles(library_.db());
    const qint64 webp = bibles.import_vpl(file, "World English Bible (old)", "WEBP", "English", "x", "y");
    if (annotated) {
        const qint64 verse =
            library_.db().one("SELECT id FROM bible_verses WHERE translation_id = ?", {webp})->integer("id");
        bibles.update_verse(verse, QString(), false, true);
    }
    const Json old = old_manifest(std::nullopt, webp);
    library_.db().execute("UPDATE fathers_records SET author = 'Edited' WHERE id = ?", {ids(old, "fathers")[0]});

    const Json manifest = service().install();
    EXPECT_EQ(manifest.at("version"), 3);
    EXPECT_TRUE(manifest.at("documents").is_array());
    // The old structured records are gone (an edited one with them) and a new seeding is recorded.
    for (const char* key : {"fathers", "councils", "timeline", "maps"}) {
        EXPECT_EQ(ids(manifest, key).size(), ids(old, key).size()) << key;
    }
    EXPECT_EQ(count(library_, "SELECT COUNT(*) AS n FROM fathers_records WHERE author = 'Edited'"), 0);
    EXPECT_EQ(rows_of(library_, "fathers_records"), 16);
    EXPECT_EQ(rows_of(library_, "councils"), 14);
    EXPECT_EQ(rows_of(library_, "timeline_events"), 44);
    EXPECT_EQ(rows_of(library_, "map_places"), 25);
    // The research records are not seeded again.
    EXPECT_EQ(rows_of(library_, "notes"), 1);
    EXPECT_EQ(manifest.at("notes"), old.at("notes"));

    EXPECT_GT(translation("WEB"), 0);
    EXPECT_GT(translation("KJV"), 0);
    EXPECT_EQ(manifest.at("translation_id"), translation("WEB"));
    EXPECT_EQ(manifest.at("kjv_translation_id"), translation("KJV"));
    if (annotated) {
        EXPECT_EQ(manifest.at("legacy_translation_id"), webp);
        EXPECT_EQ(translation("WEBP"), webp);
    } else {
        EXPECT_FALSE(manifest.contains("legacy_translation_id"));
        EXPECT_EQ(translation("WEBP"), 0);
        EXPECT_EQ(count(library_,
                        "SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible' AND author = "
                        "'WEBP'"),
                  0);
    }
    EXPECT_EQ(*service().manifest(), manifest);
    EXPECT_EQ(rows_of(library_, "courses"), 8);
}

INSTANTIATE_TEST_SUITE_P(AnnotatedOrNot, UpgradeFromVersionOne, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "annotated" : "not_annotated";
                         });

TEST_F(StarterLibraryTest, UpgradeFromVersionOneLeavesAnotherAbbreviationAlone) {
    const QString file = library_.write_file("mine.txt", "GEN 1:1 Mine.\n");
    const qint64 mine = quorel::BibleService(library_.db()).import_vpl(file, "Mine", "MINE", "", "x", "y");
    old_manifest(1, mine);
    service().install();
    EXPECT_EQ(translation("MINE"), mine);
}

TEST_F(StarterLibraryTest, UpgradeFromVersionTwoAddsOnlyTheKingJamesVersion) {
    const qint64 web = quorel::BibleService(library_.db())
                           .import_vpl(write_starter("eng-web_vpl.txt", WEB_FIXTURE), "WEB", "WEB", "", "x", "y");
    const Json old = old_manifest(2, web);
    const auto fathers_before = rows_of(library_, "fathers_records");

    const LogCapture log(library_);
    const Json manifest = service().install();
    EXPECT_TRUE(log.text().contains("\"Upgraded Quorel Library starter collection to v3\""));
    EXPECT_EQ(manifest.at("version"), 3);
    EXPECT_EQ(manifest.at("translation_id"), web);
    EXPECT_EQ(manifest.at("kjv_translation_id"), translation("KJV"));
    EXPECT_EQ(manifest.at("documents"), Json::array());
    EXPECT_EQ(manifest.at("fathers"), old.at("fathers"));
    EXPECT_EQ(rows_of(library_, "fathers_records"), fathers_before);
    EXPECT_EQ(rows_of(library_, "bible_translations"), 2);
    EXPECT_EQ(rows_of(library_, "courses"), 8);
}

TEST_F(StarterLibraryTest, RemoveLeavesTheUsersOwnRecords) {
    const QString guide = write_starter("guide.md", "# Guide\n\nHow to use it.\n");
    write_starter("bundled_documents.json",
                  R"({"documents": [{"file": "guide.md", "title": "Quorel Library User Guide"}]})");
    auto installer = service();
    installer.install();
    const auto entries = installer.missing_bundled_documents();
    ASSERT_EQ(entries.size(), 1);
    const auto guide_id = installer.install_bundled_document(entries[0]);
    ASSERT_TRUE(guide_id);
    const QString managed_copy =
        library_.db().one("SELECT source_path FROM documents WHERE id = ?", {*guide_id})->text("source_path");
    EXPECT_TRUE(QFileInfo::exists(managed_copy));

    const QString own_file = library_.write_file("own.txt", "My own document.\n");
    const qint64 own_document = quorel::LibraryService(library_.db(), library_.paths()).import_document(own_file).id;
    const qint64 own_note = library_.db().execute("INSERT INTO notes (title, body) VALUES ('Mine', 'text')");
    const qint64 own_father = quorel::StructuredDataService(library_.db(), "fathers")
                                  .create({{"author", "Origen"}, {"work", "De Principiis"}});

    installer.remove();
    EXPECT_FALSE(installer.is_installed());
    EXPECT_EQ(rows_of(library_, "bible_translations"), 0);
    EXPECT_EQ(rows_of(library_, "courses"), 0);
    EXPECT_FALSE(QFileInfo::exists(managed_copy));
    EXPECT_TRUE(QFileInfo::exists(guide));
    EXPECT_EQ(count(library_,
                    "SELECT COUNT(*) AS n FROM search_index WHERE entity_type IN ('bible', 'note', "
                    "'project', 'council', 'timeline', 'map')"),
              0);  // no starter index row is left (the user's note was inserted without one)
    // The user's rows remain, and only they.
    EXPECT_EQ(library_.db().one("SELECT id FROM documents")->integer("id"), own_document);
    EXPECT_EQ(library_.db().one("SELECT id FROM notes")->integer("id"), own_note);
    EXPECT_EQ(library_.db().one("SELECT id FROM fathers_records")->integer("id"), own_father);
    EXPECT_EQ(rows_of(library_, "fathers_records"), 1);
    EXPECT_EQ(rows_of(library_, "projects") + rows_of(library_, "citations") + rows_of(library_, "quotations"), 0);

    // A later install builds everything again.
    installer.install();
    EXPECT_EQ(rows_of(library_, "fathers_records"), 17);
    EXPECT_EQ(rows_of(library_, "bible_translations"), 2);
}

TEST_F(StarterLibraryTest, BundledDocumentsFollowTheList) {
    auto installer = service();
    EXPECT_TRUE(installer.bundled_documents().isEmpty());
    EXPECT_TRUE(installer.missing_bundled_documents().isEmpty());

    write_starter("one.md", "# One\n\nFirst text.\n");
    write_starter("two.txt", "Second text.\n");
    write_starter("bundled_documents.json", R"({"documents": [
        {"file": "one.md", "title": "One", "author": "A. Writer", "tags": "t1", "collection": "Starter / Test",
         "citation_info": "Public domain."},
        {"file": "absent.md", "title": "Not shipped"},
        {"file": "two.txt", "language": "Latin"}]})");
    const auto entries = installer.bundled_documents();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].at("title"), "One");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(entries[1].at("path").get<std::string>())).isFile());

    // Nothing is imported before the collection is installed.
    EXPECT_FALSE(installer.install_bundled_document(entries[0]));
    EXPECT_EQ(rows_of(library_, "documents"), 0);

    installer.install();
    ASSERT_EQ(installer.missing_bundled_documents().size(), 2);
    const auto first = installer.install_bundled_document(entries[0]);
    ASSERT_TRUE(first);
    const auto document = library_.db().one("SELECT * FROM documents WHERE id = ?", {*first});
    EXPECT_EQ(document->text("title"), "One");
    EXPECT_EQ(document->text("author"), "A. Writer");
    EXPECT_EQ(document->text("language"), "English");
    EXPECT_EQ(document->text("tags"), "t1");
    EXPECT_EQ(document->text("collection_name"), "Starter / Test");
    EXPECT_EQ(document->text("citation_info"), "Public domain.");
    // Installing the same entry again adopts the same document and lists it once.
    EXPECT_EQ(installer.install_bundled_document(entries[0]), first);
    const auto second = installer.install_bundled_document(entries[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(library_.db().one("SELECT language, title FROM documents WHERE id = ?", {*second})->text("language"),
              "Latin");
    EXPECT_EQ(ids(*installer.manifest(), "documents"), (QList<qint64>{*first, *second}));
    EXPECT_TRUE(installer.missing_bundled_documents().isEmpty());
}

TEST_F(StarterLibraryTest, MalformedBundledListFailsAsAWhole) {
    auto installer = service();
    // The decoder's own description is a sentence without the JSON library's exception tag.
    const std::pair<QByteArray, QString> cases[] = {
        {"{\"documents\": [",
         "bundled_documents.json: parse error at line 1, column 16: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal."},
        {R"({"documents": [{"title": "no file"}]})", "Every entry of bundled_documents.json needs a \u201Cfile\u201D."},
        {R"([1, 2])", "bundled_documents.json must hold a \u201Cdocuments\u201D list."},
    };
    for (const auto& [bytes, message] : cases) {
        write_starter("bundled_documents.json", bytes);
        EXPECT_EQ(quorel::testing::failure_of([&] { installer.bundled_documents(); }), message) << bytes.constData();
    }
}

// A new library from the prepared starter database: the template is made here from the small verse files, the way
// the build makes it from the generated ones.
class StarterDatabaseTemplate : public StarterLibraryTest {
protected:
    QString template_path() const { return resources_ + QStringLiteral("/starter/") + quorel::STARTER_DATABASE_FILE; }
    QString target() const { return library_.path(QStringLiteral("new/database/quorel.db")); }

    void make_template() {
        quorel::Database prepared(template_path());
        prepared.initialize();
        StarterInstaller(prepared, library_.paths(), resources_).install_bibles();
        prepared.execute(QStringLiteral("UPDATE bible_translations SET imported_at = '2000-01-01 00:00:00'"));
        prepared.execute(QStringLiteral("UPDATE schema_version SET applied_at = '2000-01-01 00:00:00'"));
        prepared.compact();
    }

    bool create() const { return StarterLibraryService::create_database_from_template(target(), resources_); }
};

TEST_F(StarterDatabaseTemplate, NewLibraryStartsFromItAndInstallsTheRest) {
    make_template();
    ASSERT_TRUE(create());
    quorel::Database database(target());
    database.initialize();
    const Json manifest = StarterInstaller(database, library_.paths(), resources_).install();
    const auto one = [&](const QString& sql) { return database.one(sql)->integer(QStringLiteral("n")); };
    EXPECT_EQ(manifest.at("translation_id"), 1);
    EXPECT_EQ(manifest.at("kjv_translation_id"), 2);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM bible_verses"), 8);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'"), 8);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM fathers_records"), 16);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM courses"), 8);
    // Imported now, not when the template was made.
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM bible_translations WHERE imported_at LIKE '2000-%'"), 0);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM schema_version WHERE applied_at LIKE '2000-%'"), 0);
    // The copied index answers like one built here.
    const auto found = quorel::SearchService(database).search(QStringLiteral("formless"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().entity_type, QStringLiteral("bible"));
    // The template itself is unchanged and still a file of its own.
    EXPECT_EQ(quorel::Database::schema_version_of(template_path()), quorel::SCHEMA_VERSION);
    EXPECT_FALSE(QFileInfo::exists(template_path() + QStringLiteral("-wal")));
}

TEST_F(StarterDatabaseTemplate, IsUsedOnlyForANewLibraryAndAMatchingFile) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"no prepared file", [] {}},
        {"a database already there",
         [this] {
             make_template();
             quorel::Database existing(target());
             existing.initialize();
             existing.execute("INSERT INTO notes (title, body) VALUES ('Mine', 'Keep me')");
         }},
        {"another schema version",
         [this] {
             make_template();
             quorel::Database prepared(template_path());
             prepared.execute("INSERT INTO schema_version (version) VALUES (?)", {quorel::SCHEMA_VERSION + 1});
             prepared.compact();
         }},
        {"not a database", [this] { write_starter(quorel::STARTER_DATABASE_FILE, QByteArray(8192, 'x')); }},
    };
    for (const Case& c : cases) {
        QDir(library_.path(QStringLiteral("new"))).removeRecursively();
        QDir(resources_ + QStringLiteral("/starter")).remove(quorel::STARTER_DATABASE_FILE);
        c.arrange();
        const bool existed = QFileInfo::exists(target());
        EXPECT_FALSE(create()) << c.name;
        if (existed) {
            const auto mine = quorel::Database(target()).one("SELECT body FROM notes WHERE title = 'Mine'");
            ASSERT_TRUE(mine) << c.name;
            EXPECT_EQ(mine->text("body"), "Keep me") << c.name;
            EXPECT_EQ(quorel::Database(target()).one("SELECT COUNT(*) AS n FROM bible_verses")->integer("n"), 0);
        } else {
            EXPECT_FALSE(QFileInfo::exists(target())) << c.name;
        }
    }
}

// The Bibles generated from the SWORD modules at build time, installed end to end.
TEST(StarterLibraryGenerated, InstallsTheGeneratedBibles) {
    const QString starter = QDir(quorel::resources_root()).filePath("starter");
    if (!QFileInfo::exists(QDir(starter).filePath(quorel::WEB_VPL_FILE)) ||
        !QFileInfo::exists(QDir(starter).filePath(quorel::KJV_VPL_FILE))) {
        GTEST_SKIP() << "the generated starter Bibles are not built (target quorel_starter_resources)";
    }
    TempLibrary library;
    StarterInstaller installer(library.db(), library.paths());
    const Json manifest = installer.install();
    auto verses = [&](const char* key) {
        return library.db()
            .one("SELECT COUNT(*) AS n FROM bible_verses WHERE translation_id = ?", {manifest.at(key).get<qint64>()})
            ->integer("n");
    };
    EXPECT_EQ(verses("translation_id"), 37460);
    EXPECT_EQ(verses("kjv_translation_id"), 31102);
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'")->integer("n"),
              37460 + 31102);
    const auto john = library.db().one(
        "SELECT text FROM bible_verses WHERE translation_id = ? AND book = 'John' AND chapter = 1 AND verse = 1",
        {manifest.at("translation_id").get<qint64>()});
    ASSERT_TRUE(john);
    EXPECT_EQ(john->text("text"), "In the beginning was the Word, and the Word was with God, and the Word was God.");
    // Every listed bundled document ships, the user guide among them.
    const auto entries = installer.bundled_documents();
    EXPECT_EQ(entries.size(), 5);
    bool guide = false;
    for (const auto& entry : entries) {
        guide = guide || entry.value("title", "") == quorel::USER_GUIDE_TITLE.toStdString();
    }
    EXPECT_TRUE(guide);
}

// The starter database prepared at build time holds the same Bibles as an import of the generated files.
TEST(StarterLibraryGenerated, PreparedDatabaseHoldsTheGeneratedBibles) {
    const QString prepared = QDir(quorel::resources_root()).filePath("starter/" + quorel::STARTER_DATABASE_FILE);
    if (!QFileInfo::exists(prepared)) {
        GTEST_SKIP() << "the prepared starter database is not built (target quorel_starter_resources)";
    }
    TempLibrary work;
    const QString target = work.path("fresh/quorel.db");
    ASSERT_TRUE(StarterLibraryService::create_database_from_template(target));
    quorel::Database database(target);
    database.initialize();
    const auto one = [&](const QString& sql) { return database.one(sql)->integer(QStringLiteral("n")); };
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM bible_verses v JOIN bible_translations t ON t.id = v.translation_id "
                  "WHERE t.abbreviation = 'WEB' AND t.id = 1"),
              37460);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM bible_verses v JOIN bible_translations t ON t.id = v.translation_id "
                  "WHERE t.abbreviation = 'KJV' AND t.id = 2"),
              31102);
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'"), 37460 + 31102);
    // The copied index finds what the verses hold.
    const qint64 holding = one("SELECT COUNT(*) AS n FROM bible_verses WHERE text LIKE '%was with God%'");
    EXPECT_EQ(holding, 2);  // John 1:1 in both translations
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM search_index WHERE search_index MATCH '\"was with God\"'"), holding);
}

}  // namespace
