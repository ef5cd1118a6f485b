#pragma once

#include "database/row.h"

#include <QString>
#include <QVariantList>

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace quorel {

// A prepared statement owned by a Connection. Reusable: bind, step through rows, reset.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Binds the parameters to the "?" placeholders in order (clearing earlier bindings).
    void bind(const QVariantList& parameters);
    // Runs the statement to completion and returns all rows.
    Rows all();
    // Runs a statement that returns no rows; returns the new row id when it inserted a row, else 0.
    qint64 run();
    sqlite3_stmt* handle() const { return stmt_; }

private:
    void begin_if_needed();

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool inserts_ = false;
};

// How long a commit waits for the disk.
enum class Durability {
    // The commit is on disk when it returns (synchronous FULL): a power cut loses nothing committed.
    Full,
    // For bookkeeping nobody would miss (the search history): the commit reaches the write-ahead log but waits for
    // no sync (synchronous NORMAL). A crash of the program loses nothing, a power cut may lose the last such
    // commits, and neither corrupts the file; a later Full commit makes the earlier ones durable too.
    Relaxed,
};

// An open connection to the database file, set up with the library's pragmas. Database keeps one per thread and
// runs each unit of work on it (ConnectionPool): a transaction is opened by the unit's first write and committed
// when the unit finishes normally, rolled back otherwise.
class Connection {
public:
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement; returns the new row id when it inserted a row, else 0.
    qint64 execute(const QString& sql, const QVariantList& parameters = {});
    Rows query(const QString& sql, const QVariantList& parameters = {});
    std::optional<Row> one(const QString& sql, const QVariantList& parameters = {});
    // Runs several statements without parameters (schema scripts).
    void execute_script(const QString& sql);
    // A cached prepared statement for repeated use inside this unit (bulk inserts); valid until the unit ends.
    Statement& prepare(const QString& sql);
    // Number of rows changed by the last statement.
    int changes() const;

    void commit();
    void rollback();
    sqlite3* handle() const { return db_; }

    // Whether a transaction is open (a write of this unit, or of an enclosing one, began it).
    bool in_transaction() const;
    // Sets the durability of the next commits; only outside a transaction.
    void set_durability(Durability durability);
    Durability durability() const { return durability_; }
    // Whether the file at the path this connection opened is no longer the file it has open (deleted or replaced).
    bool file_has_moved() const;

    // The write-ahead log file a connection opened beside its database file.
    struct Log {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;  // 0: none was open
        // Once the database file has moved and every connection to it is closed: removes the log and its index
        // when the log at `path` is still this one. SQLite folds a log only into a file still in place, so the old
        // file's log would otherwise be read as the log of whatever file now has the path.
        void remove_if_still_there() const;
    };
    const Log& log() const { return log_; }
    // Between units: resets every statement still stepping (a reader left open would pin an old snapshot) and
    // drops the statement cache once it holds more than `cache_limit` statements.
    void end_of_unit(std::size_t cache_limit);

private:
    sqlite3* db_ = nullptr;
    Durability durability_ = Durability::Full;
    Log log_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace quorel
