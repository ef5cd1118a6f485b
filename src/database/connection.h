#pragma once

#include "database/row.h"

#include <QString>
#include <QVariantList>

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

// One unit of work: an open connection with a transaction opened by the first write.
// Created only by Database::connect; committed when the unit finishes normally, rolled back otherwise.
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
    // A cached prepared statement for repeated use inside this unit (bulk inserts).
    Statement& prepare(const QString& sql);
    // Number of rows changed by the last statement.
    int changes() const;

    void commit();
    void rollback();
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace quorel
