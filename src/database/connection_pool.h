#pragma once

#include "database/connection.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quorel {

// The open connections to one database file: one per thread that uses it, opened by the thread's first unit of
// work and kept for the next ones, so that a unit costs neither an open (and the schema's parse) nor the
// checkpoint that closing the last connection makes. A connection is only ever used by its own thread; another
// thread closes it only while it is not in use. Every Database of the same file in this process shares the one
// pool, so that replacing the file through any of them reaches the connections of all.
//
// A connection closes when its thread ends, when the last Database of the file goes, and when close_all() is
// called (a restore, a compaction). When the file is deleted or replaced on disk, the next unit that finds it
// closes every idle connection and the old file's log, and units open the new file; a file replaced by hand
// while a unit runs on it is beyond this (the unit goes on with the old file).
class ConnectionPool {
    struct Slot;
    struct ThreadSlots;

public:
    // The pool of the file at `path`, made on first use.
    static std::shared_ptr<ConnectionPool> of(const QString& path);
    // The pool of the file at `path` if one exists now (nothing is made).
    static std::shared_ptr<ConnectionPool> existing(const QString& path);

    explicit ConnectionPool(QString path);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // Closes every connection not in use and waits up to `wait` for the other threads' units under way to end
    // (their connections close as they do). The calling thread's own connection, when a unit of it is under way,
    // closes as that unit ends. Every later unit opens a fresh connection.
    void close_all(std::chrono::milliseconds wait);
    // How many connections are open now, over every thread.
    int open_connections() const;

    // One unit of work on the calling thread's connection. The outermost unit of a thread owns the transaction
    // (begun by its first write, committed by commit()); a unit begun while an enclosing one has a transaction
    // open runs in a savepoint of it, so that its failure undoes only its own writes.
    class Unit {
    public:
        Unit(const std::shared_ptr<ConnectionPool>& pool, Durability durability);
        // Rolls back unless commit() or fail() ran.
        ~Unit();
        Unit(const Unit&) = delete;
        Unit& operator=(const Unit&) = delete;

        Connection& connection() { return *connection_; }
        void commit();
        // Rolls back. After a failure inside SQLite the connection is closed when the outermost unit ends, so
        // that whatever state the failure left behind, the next unit starts on a fresh one.
        void fail(bool database_failed);

    private:
        // Leaves the unit: the thread's connection is no longer in use by it.
        void leave() noexcept;

        std::shared_ptr<ConnectionPool> pool_;
        std::shared_ptr<Slot> slot_;
        Connection* connection_ = nullptr;
        bool outermost_ = false;
        bool savepoint_ = false;
        bool finished_ = false;
        // A unit inside another that has no transaction open changes the connection's durability for itself only.
        bool restore_durability_ = false;
        Durability previous_ = Durability::Full;
    };

private:
    static std::shared_ptr<Slot> slot_of_this_thread(const std::shared_ptr<ConnectionPool>& pool);
    // The calling thread ends: its connection closes.
    void forget(const std::shared_ptr<Slot>& slot);
    // When the file of an idle connection (of `only`'s, or of any slot's when null) was deleted or replaced on
    // disk: closes every connection not in use, then removes the old file's log if it is still beside the path.
    // Called under the lock.
    void close_if_moved(const Slot* only);

    const QString path_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::shared_ptr<Slot>> slots_;
    // Raised by close_all(): a connection opened under an older generation is closed instead of reused.
    std::uint64_t generation_ = 0;
};

}  // namespace quorel
