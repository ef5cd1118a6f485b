#pragma once

#include "config/database_error.h"
#include "database/connection.h"
#include "database/connection_pool.h"
#include "database/row.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <type_traits>

namespace quorel {

inline constexpr int SCHEMA_VERSION = 6;

// Access object over the database file. Each thread that uses it gets one connection, opened by its first unit of
// work and kept for the next (ConnectionPool); every Database of the same file shares those connections. Safe to
// use from any thread; a connection is never used by two threads.
class Database {
public:
    explicit Database(QString path);

    const QString& path() const { return path_; }

    // Creates or upgrades the schema; copies an older database aside first.
    void initialize();

    // Runs `work(Connection&)` as one unit of work on this thread's connection: commit when it returns, rollback
    // when it throws (the exception goes on to the caller). Returns what `work` returns. A unit run inside another
    // on the same thread shares its connection: inside the other's transaction it is a savepoint (its failure
    // undoes its own writes only, its success leaves them to the enclosing commit); otherwise it commits alone.
    // `durability` says whether the commit waits for the disk (see Durability: Relaxed only for bookkeeping).
    template <typename Work>
    auto connect(Work&& work, Durability durability = Durability::Full) const
        -> std::invoke_result_t<Work, Connection&> {
        ConnectionPool::Unit unit(pool_, durability);
        using Result = std::invoke_result_t<Work, Connection&>;
        try {
            if constexpr (std::is_void_v<Result>) {
                work(unit.connection());
                unit.commit();
            } else {
                Result result = work(unit.connection());
                unit.commit();
                return result;
            }
        } catch (const DatabaseError&) {
            unit.fail(true);
            throw;
        } catch (...) {
            unit.fail(false);
            throw;
        }
    }

    qint64 execute(const QString& sql, const QVariantList& parameters = {},
                   Durability durability = Durability::Full) const;
    Rows query(const QString& sql, const QVariantList& parameters = {}) const;
    std::optional<Row> one(const QString& sql, const QVariantList& parameters = {}) const;

    // Empties and refills search_index from every indexed table, in one unit of work.
    void rebuild_search_index() const;

    // Writes a consistent snapshot of the database to `target` (a new file, or a database whose whole content it
    // replaces) with SQLite's online backup; the database must exist. The connections this process keeps to
    // `target` are closed first. Throws DatabaseError.
    void copy_to(const QString& target) const;
    // Replaces the database's whole content with the database file `source`, in one transaction of the online
    // backup. Every connection of this process to the file is closed first (units under way on other threads are
    // waited for up to the busy timeout; any still running close as they end, and other programs' connections see
    // a locked database for the moment of the copy); every later unit opens the new content. Throws DatabaseError.
    void replace_with(const QString& source) const;
    // Whether `path` holds a library database (one with the schema version table) that passes SQLite's quick
    // integrity check; an empty file or another program's database would replace the library with nothing.
    static bool is_library_file(const QString& path);
    // Rewrites the file without free pages and leaves write-ahead-log mode, so that the file alone is the whole
    // database and can be read where nothing can be written. Closes this process's connections to the file first;
    // no unit may be under way on another thread, nor another program's connection open. Throws DatabaseError.
    void compact() const;
    // The schema version recorded in the database file `path`, read without writing to it (the file must not be
    // in write-ahead-log mode); 0 when it cannot be read or records none.
    static int schema_version_of(const QString& path);

    // Closes every connection this process keeps to the file (see replace_with); the next unit of each thread
    // opens a fresh one.
    void close_connections() const;
    // How many connections this process keeps open to the file, over all threads.
    int open_connections() const { return pool_->open_connections(); }

private:
    QString path_;
    std::shared_ptr<ConnectionPool> pool_;
};

}  // namespace quorel
