#include "database/connection_pool.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <thread>

namespace quorel {

namespace {

// Statements a connection keeps prepared between units; past this (statements made from varying text) it starts
// afresh.
constexpr std::size_t STATEMENT_CACHE_LIMIT = 256;

// Every pool by the absolute path of its file. Never destroyed, since a Database may outlive main() (a static of
// a benchmark) and its pool then leaves the registry after the other statics are gone.
struct Registry {
    std::mutex mutex;
    std::map<QString, std::weak_ptr<ConnectionPool>> pools;
};

Registry& registry() {
    static auto* const instance = new Registry;
    return *instance;
}

QString key_of(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

// One thread's connection to the pool's file. Only its owner thread opens it and uses it; another thread may take
// it away (to close it) under the pool's lock while no unit is under way on it (depth 0).
struct ConnectionPool::Slot {
    std::thread::id owner = std::this_thread::get_id();
    std::unique_ptr<Connection> connection;
    // The pool's generation when the connection was opened.
    std::uint64_t generation = 0;
    // The owner's units under way on the connection (nested units count each).
    int depth = 0;
    // A unit failed inside SQLite: the connection closes when the outermost unit ends.
    bool broken = false;
};

// The calling thread's slots, one per pool it has used; their connections close when the thread ends.
struct ConnectionPool::ThreadSlots {
    struct Entry {
        const ConnectionPool* pool;
        std::weak_ptr<ConnectionPool> alive;
        std::shared_ptr<Slot> slot;
    };
    std::vector<Entry> entries;

    ThreadSlots() = default;
    ThreadSlots(const ThreadSlots&) = delete;
    ThreadSlots& operator=(const ThreadSlots&) = delete;
    ~ThreadSlots() {
        for (const Entry& entry : entries) {
            if (const std::shared_ptr<ConnectionPool> pool = entry.alive.lock()) {
                pool->forget(entry.slot);
            }
        }
    }

    static ThreadSlots& mine() {
        thread_local ThreadSlots owned;
        return owned;
    }
};

std::shared_ptr<ConnectionPool> ConnectionPool::of(const QString& path) {
    const QString key = key_of(path);
    Registry& pools = registry();
    const std::lock_guard lock(pools.mutex);
    std::weak_ptr<ConnectionPool>& entry = pools.pools[key];
    std::shared_ptr<ConnectionPool> pool = entry.lock();
    if (!pool) {
        pool = std::make_shared<ConnectionPool>(key);
        entry = pool;
    }
    return pool;
}

std::shared_ptr<ConnectionPool> ConnectionPool::existing(const QString& path) {
    Registry& pools = registry();
    const std::lock_guard lock(pools.mutex);
    const auto found = pools.pools.find(key_of(path));
    return found == pools.pools.end() ? nullptr : found->second.lock();
}

ConnectionPool::ConnectionPool(QString path) : path_(std::move(path)) {}

ConnectionPool::~ConnectionPool() {
    // No unit is under way (each holds the pool); the threads' slots may outlive it, their connections do not.
    for (const std::shared_ptr<Slot>& slot : slots_) {
        slot->connection.reset();
    }
    Registry& pools = registry();
    const std::lock_guard lock(pools.mutex);
    const auto found = pools.pools.find(path_);
    if (found != pools.pools.end() && found->second.expired()) {
        pools.pools.erase(found);
    }
}

std::shared_ptr<ConnectionPool::Slot> ConnectionPool::slot_of_this_thread(const std::shared_ptr<ConnectionPool>& pool) {
    std::vector<ThreadSlots::Entry>& entries = ThreadSlots::mine().entries;
    // Entries of pools that are gone are dropped here: a long-lived thread meets many short-lived databases.
    std::erase_if(entries, [](const ThreadSlots::Entry& entry) { return entry.alive.expired(); });
    for (const ThreadSlots::Entry& entry : entries) {
        if (entry.pool == pool.get()) {
            return entry.slot;
        }
    }
    auto slot = std::make_shared<Slot>();
    {
        const std::lock_guard lock(pool->mutex_);
        pool->slots_.push_back(slot);
    }
    entries.push_back({pool.get(), pool, slot});
    return slot;
}

void ConnectionPool::forget(const std::shared_ptr<Slot>& slot) {
    std::unique_ptr<Connection> closing;
    {
        const std::lock_guard lock(mutex_);
        closing = std::move(slot->connection);
        std::erase(slots_, slot);
    }
}

void ConnectionPool::close_all(std::chrono::milliseconds wait) {
    std::vector<std::unique_ptr<Connection>> closing;
    std::unique_lock lock(mutex_);
    ++generation_;
    for (const std::shared_ptr<Slot>& slot : slots_) {
        if (slot->depth == 0 && slot->connection) {
            closing.push_back(std::move(slot->connection));
        }
    }
    lock.unlock();
    closing.clear();
    lock.lock();
    const std::thread::id me = std::this_thread::get_id();
    released_.wait_for(lock, wait, [&] {
        return std::none_of(slots_.begin(), slots_.end(),
                            [&](const std::shared_ptr<Slot>& slot) { return slot->depth > 0 && slot->owner != me; });
    });
}

void ConnectionPool::close_if_moved(const Slot* only) {
    for (const std::shared_ptr<Slot>& slot : slots_) {
        if ((only == nullptr || slot.get() == only) && slot->depth == 0 && slot->connection &&
            slot->connection->file_has_moved()) {
            // All under the lock, which a thread takes before it opens a connection, so that none opens the file
            // now at the path while the old file's log is beside it. A connection in use closes as its unit ends.
            const Connection::Log log = slot->connection->log();
            ++generation_;
            for (const std::shared_ptr<Slot>& idle : slots_) {
                if (idle->depth == 0) {
                    idle->connection.reset();
                }
            }
            log.remove_if_still_there();
            return;
        }
    }
}

int ConnectionPool::open_connections() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(
        slots_.begin(), slots_.end(), [](const std::shared_ptr<Slot>& slot) { return slot->connection != nullptr; }));
}

ConnectionPool::Unit::Unit(const std::shared_ptr<ConnectionPool>& pool, Durability durability)
    : pool_(pool), slot_(slot_of_this_thread(pool)) {
    std::unique_ptr<Connection> stale;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(pool_->mutex_);
        outermost_ = slot_->depth == 0;
        if (outermost_) {
            // Before a thread opens a connection, every idle one is asked: the log of a file moved from under them
            // must be gone before a connection opens what is now at the path.
            const bool opening = !slot_->connection || slot_->generation != pool_->generation_;
            pool_->close_if_moved(opening ? nullptr : slot_.get());
        }
        if (outermost_ && slot_->connection && slot_->generation != pool_->generation_) {
            stale = std::move(slot_->connection);
        }
        ++slot_->depth;
        generation = pool_->generation_;
    }
    try {
        stale.reset();
        if (!slot_->connection) {
            auto fresh = std::make_unique<Connection>(pool_->path_);
            const std::lock_guard lock(pool_->mutex_);
            slot_->connection = std::move(fresh);
            slot_->generation = generation;
        }
        connection_ = slot_->connection.get();
        if (connection_->in_transaction()) {
            connection_->execute_script(QStringLiteral("SAVEPOINT unit"));
            savepoint_ = true;
        } else if (connection_->durability() != durability) {
            previous_ = connection_->durability();
            restore_durability_ = !outermost_;
            connection_->set_durability(durability);
        }
    } catch (...) {
        slot_->broken = slot_->broken || connection_ != nullptr;
        finished_ = true;
        leave();
        throw;
    }
}

ConnectionPool::Unit::~Unit() {
    if (!finished_) {
        fail(false);
    }
    leave();
}

void ConnectionPool::Unit::commit() {
    if (savepoint_) {
        connection_->execute_script(QStringLiteral("RELEASE unit"));
    } else {
        connection_->commit();
    }
    finished_ = true;
}

void ConnectionPool::Unit::fail(bool database_failed) {
    finished_ = true;
    if (savepoint_) {
        try {
            connection_->execute_script(QStringLiteral("ROLLBACK TO unit; RELEASE unit"));
        } catch (...) {
            slot_->broken = true;
        }
    } else {
        connection_->rollback();
    }
    slot_->broken = slot_->broken || database_failed;
}

void ConnectionPool::Unit::leave() noexcept {
    if (connection_) {
        try {
            if (restore_durability_ && !connection_->in_transaction()) {
                connection_->set_durability(previous_);
            }
        } catch (...) {
            slot_->broken = true;
        }
        if (outermost_) {
            connection_->rollback();
            // A transaction still open (a rollback that failed) must not reach the next unit.
            slot_->broken = slot_->broken || connection_->in_transaction();
            connection_->end_of_unit(STATEMENT_CACHE_LIMIT);
        }
    }
    std::unique_ptr<Connection> closing;
    {
        const std::lock_guard lock(pool_->mutex_);
        if (outermost_ && slot_->connection && (slot_->broken || slot_->generation != pool_->generation_)) {
            closing = std::move(slot_->connection);
        }
        if (outermost_) {
            slot_->broken = false;
        }
    }
    // Closed before the unit counts as ended, so that close_all() finds it closed once it sees no unit under way.
    closing.reset();
    {
        const std::lock_guard lock(pool_->mutex_);
        --slot_->depth;
    }
    pool_->released_.notify_all();
}

}  // namespace quorel
