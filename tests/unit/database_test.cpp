#include "database/database.h"

#include "config/database_error.h"
#include "config/logging.h"
#include "temp_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorel::Connection;
using quorel::Database;
using quorel::DatabaseError;

namespace {

qint64 count(const Database& db, const QString& sql) { return db.one(sql)->integer("n"); }

QStringList schema_objects(const Database& db) {
    QStringList names;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        names << row.text("type") + ":" + row.text("name") + ":" + row.text("sql");
    }
    return names;
}

// Makes an old database file holding a schema_version table with the given version (or none).
void make_old_database(const QString& path, std::optional<int> version) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database old(path);
    old.connect([&](Connection& c) {
        c.execute_script(
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, title TEXT NOT NULL, body TEXT NOT NULL DEFAULT '',"
            " folder TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '', pinned INTEGER NOT NULL"
            " DEFAULT 0, favorite INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT"
            " CURRENT_TIMESTAMP, modified_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
        c.execute("INSERT INTO notes (title) VALUES (?)", {"kept"});
        if (version) {
            c.execute_script(
                "CREATE TABLE schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL DEFAULT "
                "CURRENT_TIMESTAMP)");
            c.execute("INSERT INTO schema_version (version) VALUES (?)", {*version});
        }
    });
}

}  // namespace

TEST(Database, FreshFolderGetsSchemaAndOneVersionRow) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM schema_version"), 1);
    EXPECT_EQ(count(db, "SELECT MAX(version) AS n FROM schema_version"), 6);
    EXPECT_TRUE(QDir(QFileInfo(db.path()).absolutePath()).entryList({"*.pre-migration-*"}).isEmpty());

    const QStringList tables = {
        "schema_version",  "app_meta",           "documents",          "document_chunks",
        "notes",           "note_versions",      "projects",           "project_tasks",
        "courses",         "course_units",       "reading_resources",  "reading_audio_resources",
        "course_readings", "course_submissions", "quotations",         "citations",
        "saved_searches",  "search_history",     "bible_translations", "bible_verses",
        "fathers_records", "councils",           "timeline_events",    "map_places",
        "import_jobs"};
    QStringList created;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                    "'search_index%' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")) {
        created << row.text("name");
    }
    EXPECT_EQ(created, tables) << "tables in the listed order";
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 15);
    const auto fts = db.one("SELECT sql FROM sqlite_master WHERE name = 'search_index'");
    ASSERT_TRUE(fts);
    EXPECT_TRUE(fts->text("sql").contains("unicode61 remove_diacritics 2"));
}

TEST(Database, InitializeTwiceChangesNothing) {
    quorel::testing::TempLibrary library;
    const QStringList before = schema_objects(library.db());
    library.db().initialize();
    EXPECT_EQ(schema_objects(library.db()), before);
    EXPECT_EQ(count(library.db(), "SELECT COUNT(*) AS n FROM schema_version"), 1);
}

TEST(Database, OlderDatabasesAreCopiedBeforeUpgrade) {
    struct Case {
        std::optional<int> version;
        QString copy_suffix;
        int version_rows;
    };
    for (const Case& c : {Case{5, ".pre-migration-v5.db", 2}, Case{std::nullopt, ".pre-migration-v0.db", 1}}) {
        QTemporaryDir dir;
        QString log_dir = dir.filePath("logs");
        quorel::configure_logging(log_dir);
        const QString path = dir.filePath("database/quorel_library.db");
        make_old_database(path, c.version);
        Database db(path);
        db.initialize();
        const QString copy = dir.filePath("database/quorel_library" + c.copy_suffix);
        EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
        EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM schema_version"), c.version_rows);
        EXPECT_EQ(count(db, "SELECT MAX(version) AS n FROM schema_version"), 6);
        EXPECT_EQ(db.one("SELECT title FROM notes")->text("title"), "kept") << "existing data is kept";
        EXPECT_EQ(Database(copy).one("SELECT title FROM notes")->text("title"), "kept") << "the copy is complete";
        QFile log(log_dir + "/quorel-library.log");
        log.open(QIODevice::ReadOnly);
        EXPECT_TRUE(log.readAll().contains(("Created pre-migration database backup at " + copy).toUtf8()));
        quorel::Log::set_file({});
    }
}

TEST(Database, FailedUnitOfWorkLeavesNoWrites) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    EXPECT_THROW(db.connect([](Connection& c) {
        c.execute("INSERT INTO notes (title) VALUES (?)", {"first"});
        c.execute("INSERT INTO notes (title) VALUES (?)", {"second"});
        c.execute("INSERT INTO notes (title) VALUES (?)", {QVariant()});  // NOT NULL fails
    }),
                 DatabaseError);
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes"), 0);

    EXPECT_THROW(db.connect([](Connection& c) {
        c.execute("INSERT INTO notes (title) VALUES (?)", {"third"});
        throw std::runtime_error("caller failure");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes"), 0);
}

TEST(Database, ExecuteReturnsRowIdOnlyForInserts) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    const qint64 id = db.execute("INSERT INTO notes (title) VALUES (?)", {"a"});
    EXPECT_GT(id, 0);
    EXPECT_EQ(db.execute("UPDATE notes SET title = ? WHERE id = ?", {"b", id}), 0);
    EXPECT_FALSE(db.one("SELECT * FROM notes WHERE id = ?", {id + 100}).has_value());
    // Parameters are bound, never pasted: a quote in a value is stored as it is.
    db.execute("INSERT INTO notes (title) VALUES (?)", {"O'Brien'); DROP TABLE notes; --"});
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes"), 2);
}

TEST(Database, DeletingADocumentCascadesAndClearsReferences) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    db.connect([](Connection& c) {
        const qint64 doc = c.execute(
            "INSERT INTO documents (title, document_type, source_path, file_hash) VALUES "
            "('T', 'Text', '/x', 'h')");
        c.execute("INSERT INTO document_chunks (document_id, chunk_order, chunk_text) VALUES (?, 1, 'x')", {doc});
        c.execute("INSERT INTO reading_resources (slug, title, document_id) VALUES ('s', 'S', ?)", {doc});
        c.execute("INSERT INTO citations (work_title, document_id) VALUES ('W', ?)", {doc});
        c.execute("INSERT INTO quotations (exact_text, document_id) VALUES ('Q', ?)", {doc});
        c.execute(
            "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) VALUES "
            "('document', 1, 'T', '', 'x', '', '')");
        c.execute("DELETE FROM documents WHERE id = ?", {doc});
    });
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM document_chunks"), 0);
    EXPECT_TRUE(db.one("SELECT document_id FROM reading_resources")->is_null("document_id"));
    EXPECT_TRUE(db.one("SELECT document_id FROM citations")->is_null("document_id"));
    EXPECT_TRUE(db.one("SELECT document_id FROM quotations")->is_null("document_id"));
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM search_index"), 1) << "index rows are the writers' duty";
}

TEST(Database, ConnectionSettings) {
    quorel::testing::TempLibrary library;
    library.db().connect([](Connection& c) {
        EXPECT_EQ(c.one("PRAGMA foreign_keys")->integer("foreign_keys"), 1);
        EXPECT_EQ(c.one("PRAGMA journal_mode")->text("journal_mode"), "wal");
        EXPECT_EQ(c.one("PRAGMA busy_timeout")->integer("timeout"), 5000);
    });
}

TEST(Database, NotADatabaseFailsInitialize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("database/quorel_library.db");
    QDir().mkpath(dir.filePath("database"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(4096, 'z'));
    file.close();
    EXPECT_THROW(Database(path).initialize(), DatabaseError);
}
