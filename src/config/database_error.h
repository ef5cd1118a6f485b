#pragma once

#include <QString>

#include <stdexcept>

namespace quorel {

// A statement or connection failure reported by SQLite; `code` is the extended result code.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message) {}
    int code() const { return code_; }
    const QString& message() const { return message_; }
    // True for busy/locked results, i.e. another connection holds the write lock.
    bool is_busy() const;
    // True for constraint violations (UNIQUE, FOREIGN KEY, NOT NULL, CHECK).
    bool is_constraint() const;
    // True for SQLite's generic error, which is what a query the full-text engine cannot parse gives.
    bool is_generic() const;

private:
    int code_;
    QString message_;
};

}  // namespace quorel
