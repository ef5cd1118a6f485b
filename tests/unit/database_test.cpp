#include "database/database.h"

#include "config/database_error.h"
#include "config/logging.h"
#include "temp_library.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using quorel::Connection;
using quorel::Database;
using quorel::DatabaseError;
using quorel::Durability;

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
        EXPECT_EQ(c.one("PRAGMA synchronous")->integer("synchronous"), 2) << "FULL: a commit is on disk";
        EXPECT_EQ(c.one("PRAGMA journal_size_limit")->integer("journal_size_limit"), 64 << 20);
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

namespace {

QStringList note_titles(const Database& db) {
    QStringList titles;
    for (const auto& row : db.query("SELECT title FROM notes ORDER BY title")) {
        titles << row.text("title");
    }
    return titles;
}

// One worker thread of a pool that keeps it (as the background helper's pool does between jobs).
class Worker {
public:
    Worker() {
        pool_.setMaxThreadCount(1);
        pool_.setExpiryTimeout(-1);
    }
    ~Worker() { pool_.waitForDone(); }
    // Runs `work` on the worker's thread and returns its result.
    template <typename Result>
    Result run(const std::function<Result()>& work) {
        std::packaged_task<Result()> task(work);
        std::future<Result> result = task.get_future();
        pool_.start([&task] { task(); });
        return result.get();
    }
    // Lets the thread end.
    void stop() { pool_.waitForDone(); }

private:
    QThreadPool pool_;
};

}  // namespace

TEST(DatabaseConnections, EachThreadKeepsOneConnectionUntilItEnds) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    // A temporary table lives as long as the connection that made it.
    db.execute("CREATE TEMP TABLE mine (x)");
    EXPECT_NO_THROW(db.query("SELECT * FROM temp.mine")) << "the next unit runs on the same connection";
    EXPECT_NO_THROW(Database(db.path()).query("SELECT * FROM temp.mine")) << "so does another Database of the file";
    EXPECT_EQ(db.open_connections(), 1);

    std::thread([&] {
        db.query("SELECT * FROM notes");
        EXPECT_EQ(db.open_connections(), 2);
        EXPECT_THROW(db.query("SELECT * FROM temp.mine"), DatabaseError) << "another thread has its own";
    }).join();
    EXPECT_EQ(db.open_connections(), 1) << "closed as its thread ended";

    // A pooled thread keeps its connection from one job to the next, and closes it when the pool ends it.
    Worker worker;
    worker.run<bool>([&] { return db.execute("CREATE TEMP TABLE theirs (x)") == 0; });
    EXPECT_TRUE(worker.run<bool>([&] { return db.query("SELECT * FROM temp.theirs").isEmpty(); }));
    EXPECT_EQ(db.open_connections(), 2);
    worker.stop();
    // The pool's thread ends after the pool lets it go.
    QDeadlineTimer deadline(10000);
    while (db.open_connections() > 1 && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(db.open_connections(), 1);
}

TEST(DatabaseConnections, TheLastDatabaseOfTheFileClosesEveryThreadsConnection) {
    QTemporaryDir dir;
    const QString path = dir.filePath("library.db");
    auto db = std::make_unique<Database>(path);
    db->initialize();
    Worker worker;
    worker.run<bool>([&] { return db->one("SELECT COUNT(*) AS n FROM notes").has_value(); });
    db->execute("INSERT INTO notes (title) VALUES ('kept')");
    EXPECT_TRUE(QFile::exists(path + "-wal"));
    db.reset();
    // The last connection to close folds the log into the file and removes it: none was left open.
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    EXPECT_EQ(note_titles(Database(path)), QStringList{"kept"});
}

TEST(DatabaseConnections, NestedUnitsShareTheThreadsConnection) {
    struct Case {
        const char* name;
        bool outer_writes;
        bool inner_fails;
        bool outer_fails;
        QStringList kept;
    };
    const Case cases[] = {
        {"inside a read, the inner unit commits alone", false, false, true, {"inner"}},
        {"inside a read, a failed inner unit leaves nothing", false, true, false, {}},
        {"inside a transaction, both commit together", true, false, false, {"inner", "outer"}},
        {"inside a transaction, a failed inner unit undoes only its own", true, true, false, {"outer"}},
        {"inside a transaction, the inner unit waits for the outer commit", true, false, true, {}},
    };
    for (const Case& c : cases) {
        quorel::testing::TempLibrary library;
        Database& db = library.db();
        try {
            db.connect([&](Connection& outer) {
                outer.one("SELECT COUNT(*) AS n FROM notes");
                if (c.outer_writes) {
                    outer.execute("INSERT INTO notes (title) VALUES ('outer')");
                }
                try {
                    db.connect([&](Connection& inner) {
                        EXPECT_EQ(&inner, &outer) << c.name;
                        inner.execute("INSERT INTO notes (title) VALUES ('inner')");
                        EXPECT_EQ(inner.one("SELECT COUNT(*) AS n FROM notes")->integer("n"), c.outer_writes ? 2 : 1)
                            << c.name;
                        if (c.inner_fails) {
                            inner.execute("INSERT INTO notes (title) VALUES (NULL)");
                        }
                    });
                } catch (const DatabaseError&) {
                    EXPECT_TRUE(c.inner_fails) << c.name;
                }
                if (c.outer_fails) {
                    throw std::runtime_error("outer failure");
                }
            });
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.outer_fails) << c.name;
        }
        EXPECT_EQ(note_titles(db), c.kept) << c.name;
        EXPECT_EQ(db.open_connections(), 1) << c.name;
    }
}

TEST(DatabaseConnections, RelaxedDurabilityHoldsForItsOwnCommitOnly) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    const auto synchronous = [](Connection& c) { return c.one("PRAGMA synchronous")->integer("synchronous"); };
    EXPECT_EQ(db.connect(synchronous), 2);
    EXPECT_EQ(db.connect(synchronous, Durability::Relaxed), 1) << "NORMAL";
    EXPECT_EQ(db.connect(synchronous), 2) << "the next unit waits for the disk again";
    db.connect([&](Connection& c) {
        EXPECT_EQ(db.connect(synchronous, Durability::Relaxed), 1) << "a unit inside a read commits alone";
        EXPECT_EQ(synchronous(c), 2) << "and the enclosing unit keeps its own";
        c.execute("INSERT INTO notes (title) VALUES ('x')");
        EXPECT_EQ(db.connect(synchronous, Durability::Relaxed), 2) << "inside a transaction the outer commit decides";
    });
}

TEST(DatabaseConnections, AFailedUnitLeavesAConnectionTheNextUnitCanUse) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    const struct {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"a statement error", [&] { db.query("SELECT * FROM search_index WHERE search_index MATCH '\"open'"); }},
        {"a constraint", [&] { db.execute("INSERT INTO notes (title) VALUES (NULL)"); }},
        {"a failure of the caller's",
         [&] {
             db.connect([](Connection& c) {
                 c.execute("INSERT INTO notes (title) VALUES ('gone')");
                 throw std::runtime_error("caller");
             });
         }},
    };
    for (const auto& c : cases) {
        EXPECT_ANY_THROW(c.fail()) << c.name;
        db.execute("INSERT INTO notes (title) VALUES (?)", {c.name});
        EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes WHERE title = 'gone'"), 0) << c.name;
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes"), 3);
}

TEST(DatabaseConnections, ReplacingTheDatabaseClosesEveryConnectionFirst) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    db.execute("INSERT INTO notes (title) VALUES ('old')");
    QTemporaryDir dir;
    const QString source = dir.filePath("source.db");
    {
        Database replacement(source);
        replacement.initialize();
        replacement.execute("INSERT INTO notes (title) VALUES ('new')");
    }
    Worker worker;
    const std::function<QStringList()> titles = [&] { return note_titles(db); };
    ASSERT_EQ(worker.run(titles), QStringList{"old"});
    ASSERT_EQ(titles(), QStringList{"old"});
    ASSERT_EQ(db.open_connections(), 2);

    // As a restore does it: through another Database of the same file.
    Database(library.paths().database()).replace_with(source);
    EXPECT_EQ(db.open_connections(), 0) << "no connection stayed open across the copy";
    EXPECT_EQ(titles(), QStringList{"new"});
    EXPECT_EQ(worker.run(titles), QStringList{"new"});
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes WHERE title = 'old'"), 0);
}

TEST(DatabaseConnections, ClosingWaitsForAUnitUnderWayOnAnotherThread) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    std::atomic<bool> started = false;
    std::atomic<bool> ended = false;
    std::thread reader([&] {
        db.connect([&](Connection& c) {
            c.one("SELECT COUNT(*) AS n FROM notes");
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ended = true;
        });
        // Its next unit opens a fresh connection and works as before.
        db.one("SELECT COUNT(*) AS n FROM notes");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    while (!started) {
        std::this_thread::yield();
    }
    db.close_connections();
    EXPECT_TRUE(ended) << "closing returned only after the other thread's unit";
    reader.join();
    EXPECT_EQ(db.open_connections(), 0);
}

TEST(DatabaseConnections, AFileReplacedOnDiskIsOpenedAfresh) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    db.execute("INSERT INTO notes (title) VALUES ('old')");
    Worker worker;
    const std::function<QStringList()> titles = [&] { return note_titles(db); };
    ASSERT_EQ(worker.run(titles), QStringList{"old"});
    const QString other = library.path("other.db");
    {
        Database replacement(other);
        replacement.initialize();
        replacement.execute("INSERT INTO notes (title) VALUES ('new')");
    }
    ASSERT_EQ(titles(), QStringList{"old"});
    // Moved over the library's file by hand (a tool, the user), not through replace_with.
    ASSERT_TRUE(std::rename(other.toUtf8().constData(), db.path().toUtf8().constData()) == 0);
    // A thread without a connection yet opens the new file, not the new file with the old one's log.
    std::thread([&] {
        EXPECT_EQ(titles(), QStringList{"new"});
        EXPECT_EQ(db.open_connections(), 1) << "the other threads' connections to the old file closed";
    }).join();
    EXPECT_EQ(titles(), QStringList{"new"});
    EXPECT_EQ(worker.run(titles), QStringList{"new"});
    EXPECT_EQ(db.one("PRAGMA quick_check")->text("quick_check"), "ok");
}

TEST(DatabaseConnections, ThreadsWritingWhileConnectionsCloseLoseNothing) {
    quorel::testing::TempLibrary library;
    Database& db = library.db();
    constexpr int THREADS = 4;
    constexpr int WRITES = 100;
    QMutex failures_lock;
    QStringList failures;
    std::atomic<bool> writing = true;
    std::thread closer([&] {
        while (writing) {
            db.close_connections();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < WRITES; ++i) {
                try {
                    const QString title = QString("t%1-%2").arg(t).arg(i);
                    db.connect([&](Connection& c) {
                        c.execute("INSERT INTO notes (title) VALUES (?)", {title});
                        if (c.one("SELECT COUNT(*) AS n FROM notes WHERE title = ?", {title})->integer("n") != 1) {
                            throw std::runtime_error("the unit does not see its own write");
                        }
                    });
                    if (count(db, "SELECT COUNT(*) AS n FROM notes WHERE title = '" + title + "'") != 1) {
                        throw std::runtime_error("a committed write is not seen");
                    }
                } catch (const std::exception& error) {
                    const QMutexLocker lock(&failures_lock);
                    failures << QString::fromUtf8(error.what());
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    writing = false;
    closer.join();
    EXPECT_EQ(failures, QStringList{});
    EXPECT_EQ(count(db, "SELECT COUNT(*) AS n FROM notes"), THREADS * WRITES);
    EXPECT_EQ(db.one("PRAGMA integrity_check")->text("integrity_check"), "ok");
}
