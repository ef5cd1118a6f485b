#pragma once

#include "database/connection.h"
#include "database/row.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <type_traits>

namespace quorel {

inline constexpr int SCHEMA_VERSION = 6;

// Thin access object over the database file: holds only the path and opens one connection per unit of work.
// Safe to use from any thread.
class Database {
public:
    explicit Database(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // Creates or upgrades the schema; copies an older database aside first.
    void initialize();

    // Runs `work(Connection&)` as one unit of work: commit when it returns, rollback when it throws
    // (the exception goes on to the caller); the connection is always closed. Returns what `work` returns.
    template <typename Work>
    auto connect(Work&& work) const -> std::invoke_result_t<Work, Connection&> {
        Connection connection(path_);
        using Result = std::invoke_result_t<Work, Connection&>;
        try {
            if constexpr (std::is_void_v<Result>) {
                work(connection);
                connection.commit();
            } else {
                Result result = work(connection);
                connection.commit();
                return result;
            }
        } catch (...) {
            connection.rollback();
            throw;
        }
    }

    qint64 execute(const QString& sql, const QVariantList& parameters = {}) const;
    Rows query(const QString& sql, const QVariantList& parameters = {}) const;
    std::optional<Row> one(const QString& sql, const QVariantList& parameters = {}) const;

    // Empties and refills search_index from every indexed table, in one unit of work.
    void rebuild_search_index() const;

    // Writes a consistent snapshot of the database to `target` (a new file, or a database whose whole content it
    // replaces) with SQLite's online backup; the database must exist. Throws DatabaseError.
    void copy_to(const QString& target) const;
    // Replaces the database's whole content with the database file `source`, in one transaction of the online
    // backup (other connections see a locked database for the moment of the copy). Throws DatabaseError.
    void replace_with(const QString& source) const;
    // Whether `path` holds a library database (one with the schema version table) that passes SQLite's quick
    // integrity check; an empty file or another program's database would replace the library with nothing.
    static bool is_library_file(const QString& path);
    // Rewrites the file without free pages and leaves write-ahead-log mode, so that the file alone is the whole
    // database and can be read where nothing can be written. No other connection may be open. Throws DatabaseError.
    void compact() const;
    // The schema version recorded in the database file `path`, read without writing to it (the file must not be
    // in write-ahead-log mode); 0 when it cannot be read or records none.
    static int schema_version_of(const QString& path);

private:
    QString path_;
};

}  // namespace quorel
