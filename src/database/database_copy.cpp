#include "config/database_error.h"
#include "database/database.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

// The whole-file operations of Database: snapshots and replacement through SQLite's online backup.
namespace quorel {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

// RAII for a raw sqlite3 handle (the online backup works on two handles at once, outside any unit of work).
struct SqliteHandle {
    sqlite3* db = nullptr;
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    ~SqliteHandle() { sqlite3_close(db); }
};

void open_database(SqliteHandle& handle, const QString& path, int flags) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            handle.db ? QString::fromUtf8(sqlite3_errmsg(handle.db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(rc, QStringLiteral("%1: %2").arg(message, path));
    }
    sqlite3_busy_timeout(handle.db, BUSY_TIMEOUT_MS);
}

// Copies every page of `source` into `target` in one step: the copy is one consistent snapshot, and the target
// is replaced in a single transaction (readers and writers of it are locked out meanwhile).
void online_backup(sqlite3* source, sqlite3* target) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        throw DatabaseError(sqlite3_extended_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)));
    }
    QDeadlineTimer deadline(BUSY_TIMEOUT_MS);
    int rc = sqlite3_backup_step(backup, -1);
    while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()) {
        QThread::msleep(20);
        rc = sqlite3_backup_step(backup, -1);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(target) != SQLITE_OK ? sqlite3_extended_errcode(target) : rc;
        throw DatabaseError(code, QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

// The single text value of `sql` run on `db`, or empty text when it fails or gives something else.
QByteArray single_value(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (sqlite3_step(statement) != SQLITE_DONE) {
            value.clear();
        }
    }
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

void Database::copy_to(const QString& target) const {
    // The target's content is replaced whole: no connection of this process may keep reading the old one.
    if (const std::shared_ptr<ConnectionPool> pool = ConnectionPool::existing(target)) {
        pool->close_all(std::chrono::milliseconds(BUSY_TIMEOUT_MS));
    }
    SqliteHandle source;
    SqliteHandle copy;
    // Never create the source: a missing database is an error, not an empty snapshot.
    open_database(source, path_, SQLITE_OPEN_READWRITE);
    open_database(copy, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    online_backup(source.db, copy.db);
}

void Database::replace_with(const QString& source_path) const { Database(source_path).copy_to(path_); }

bool Database::is_library_file(const QString& path) {
    SqliteHandle handle;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return false;
    }
    return single_value(handle.db, "PRAGMA quick_check") == "ok" &&
           single_value(handle.db,
                        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'") == "1";
}

void Database::close_connections() const { pool_->close_all(std::chrono::milliseconds(BUSY_TIMEOUT_MS)); }

void Database::compact() const {
    // Leaving write-ahead-log mode needs the only connection to the file.
    close_connections();
    SqliteHandle handle;
    open_database(handle, path_, SQLITE_OPEN_READWRITE);
    // Both need a connection outside any transaction, which a unit of work never is.
    const int rc = sqlite3_exec(handle.db, "PRAGMA journal_mode = DELETE; VACUUM;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DatabaseError(sqlite3_extended_errcode(handle.db), QString::fromUtf8(sqlite3_errmsg(handle.db)));
    }
}

int Database::schema_version_of(const QString& path) {
    SqliteHandle handle;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        return 0;
    }
    return single_value(handle.db, "SELECT MAX(version) FROM schema_version").toInt();
}

}  // namespace quorel
