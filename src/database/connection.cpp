#include "database/connection.h"

#include "config/database_error.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <tuple>
#include <utility>

namespace quorel {

namespace {

[[noreturn]] void fail(sqlite3* db, int code) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DatabaseError(db ? sqlite3_extended_errcode(db) : code, message);
}

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK) {
        fail(db, code);
    }
}

QVariant column_value(sqlite3_stmt* stmt, int index) {
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, index)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, index));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, index)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, index)));
        }
        default:
            return QVariant();
    }
}

// RAII for a one-off statement.
struct StatementHandle {
    sqlite3_stmt* stmt = nullptr;
    ~StatementHandle() { sqlite3_finalize(stmt); }
};

}  // namespace

void Statement::bind(const QVariantList& parameters) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (parameters.size() != expected) {
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("Incorrect number of bindings supplied. The statement uses "
                                                         "%1, and there are %2 supplied.")
                                              .arg(expected)
                                              .arg(parameters.size()));
    }
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant& value = parameters.at(i);
        const int position = i + 1;
        int rc = SQLITE_OK;
        if (value.isNull() || !value.isValid()) {
            rc = sqlite3_bind_null(stmt_, position);
        } else {
            switch (value.typeId()) {
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt_, position, value.toBool() ? 1 : 0);
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::ULong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                    rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt_, position, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    rc = sqlite3_bind_blob64(stmt_, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray text = value.toString().toUtf8();
                    rc = sqlite3_bind_text64(stmt_, position, text.constData(), text.size(), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                    break;
                }
            }
        }
        check(db_, rc);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::begin_if_needed() {
    // The first write opens the unit's transaction; reads before it run outside one.
    if (sqlite3_get_autocommit(db_) && !sqlite3_stmt_readonly(stmt_)) {
        check(db_, sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr));
    }
}

Rows Statement::all() {
    begin_if_needed();
    Rows rows;
    std::shared_ptr<QStringList> columns;
    const int count = sqlite3_column_count(stmt_);
    while (true) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt_);
            fail(db_, rc);
        }
        if (!columns) {
            columns = std::make_shared<QStringList>();
            for (int i = 0; i < count; ++i) {
                columns->append(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
            }
        }
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i) {
            values.append(column_value(stmt_, i));
        }
        rows.append(Row(columns, std::move(values)));
    }
    sqlite3_reset(stmt_);
    return rows;
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {
    const QString head = QString::fromUtf8(sqlite3_sql(stmt)).trimmed().left(7).toUpper();
    inserts_ = head.startsWith(QStringLiteral("INSERT")) || head.startsWith(QStringLiteral("REPLACE"));
}

qint64 Statement::run() {
    begin_if_needed();
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) {
        fail(db_, rc);
    }
    // The last row id outlives the insert that set it: only an insert that changed rows reports it.
    return inserts_ && sqlite3_total_changes64(db_) != before ? sqlite3_last_insert_rowid(db_) : 0;
}

namespace {

// The device and inode of the file at `path`, or zeros when there is none.
std::pair<quint64, quint64> file_identity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {0, 0};
    }
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

}  // namespace

Connection::Connection(const QString& path) {
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(rc, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        // Opened with a long wait for locks, which the busy-timeout setting below then replaces.
        sqlite3_busy_timeout(db_, 30000);
        // Kept open between units, the connection would keep a write-ahead log as large as the largest
        // transaction ever made (an import); it is cut back to 64 MiB whenever a checkpoint lets it restart.
        check(db_, sqlite3_exec(db_,
                                "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000; "
                                "PRAGMA synchronous = FULL; PRAGMA journal_size_limit = 67108864;",
                                nullptr, nullptr, nullptr));
        log_.path = path + QStringLiteral("-wal");
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

Connection::~Connection() {
    cache_.clear();
    if (db_) {
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db_);
    }
}

Statement& Connection::prepare(const QString& sql) {
    const std::string key = sql.toStdString();
    auto found = cache_.find(key);
    if (found != cache_.end()) {
        return *found->second;
    }
    sqlite3_stmt* stmt = nullptr;
    check(db_, sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                  nullptr));
    if (!stmt) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Empty statement."));
    }
    auto statement = std::make_unique<Statement>(db_, stmt);
    auto& ref = *statement;
    cache_.emplace(key, std::move(statement));
    return ref;
}

qint64 Connection::execute(const QString& sql, const QVariantList& parameters) {
    Statement& statement = prepare(sql);
    statement.bind(parameters);
    return statement.run();
}

Rows Connection::query(const QString& sql, const QVariantList& parameters) {
    Statement& statement = prepare(sql);
    statement.bind(parameters);
    return statement.all();
}

std::optional<Row> Connection::one(const QString& sql, const QVariantList& parameters) {
    Rows rows = query(sql, parameters);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.first();
}

void Connection::execute_script(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    while (tail && *tail) {
        StatementHandle handle;
        const char* next = nullptr;
        check(db_, sqlite3_prepare_v2(db_, tail, -1, &handle.stmt, &next));
        tail = next;
        if (!handle.stmt) {
            continue;
        }
        if (sqlite3_get_autocommit(db_) && !sqlite3_stmt_readonly(handle.stmt)) {
            check(db_, sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr));
        }
        int rc;
        while ((rc = sqlite3_step(handle.stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            fail(db_, rc);
        }
    }
}

int Connection::changes() const { return sqlite3_changes(db_); }

void Connection::commit() {
    if (db_ && !sqlite3_get_autocommit(db_)) {
        check(db_, sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
    }
}

void Connection::rollback() {
    if (db_ && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool Connection::in_transaction() const { return !sqlite3_get_autocommit(db_); }

void Connection::set_durability(Durability durability) {
    if (durability == durability_) {
        return;
    }
    check(db_, sqlite3_exec(
                   db_, durability == Durability::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL",
                   nullptr, nullptr, nullptr));
    durability_ = durability;
}

bool Connection::file_has_moved() const {
    int moved = 0;
    // A file that cannot be asked counts as moved: a fresh connection finds out what is there now.
    return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

void Connection::Log::remove_if_still_there() const {
    if (inode != 0 && file_identity(path) == std::pair(device, inode)) {
        QFile::remove(path);
        QString index = path;
        index.replace(index.size() - 3, 3, QStringLiteral("shm"));
        QFile::remove(index);
    }
}

void Connection::end_of_unit(std::size_t cache_limit) {
    // The log exists once a unit has read or written in write-ahead-log mode, and stays the same file for as long
    // as this connection is open (only the last connection to close removes it).
    if (log_.inode == 0) {
        std::tie(log_.device, log_.inode) = file_identity(log_.path);
    }
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt)) {
        if (sqlite3_stmt_busy(stmt)) {
            sqlite3_reset(stmt);
        }
    }
    if (cache_.size() > cache_limit) {
        cache_.clear();
    }
}

}  // namespace quorel
