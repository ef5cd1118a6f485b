#include "database/database.h"

#include "config/database_error.h"
#include "config/logging.h"
#include "database/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <utime.h>

namespace quorel {

namespace {

// Copies the database aside with its access and modification times.
void copy_with_times(const QString& source, const QString& target) {
    QFile::remove(target);
    if (!QFile::copy(source, target)) {
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("Could not copy %1 to %2.").arg(source, target));
    }
    QFile::setPermissions(target, QFile::permissions(source));
    const QFileInfo info(source);
    struct utimbuf times {};
    times.actime = info.lastRead().toSecsSinceEpoch();
    times.modtime = info.lastModified().toSecsSinceEpoch();
    utime(QFile::encodeName(target).constData(), &times);
}

}  // namespace

Database::Database(QString path) : path_(std::move(path)), pool_(ConnectionPool::of(path_)) {}

void Database::initialize() {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        throw DatabaseError(SQLITE_CANTOPEN,
                            QStringLiteral("Could not create the folder %1.").arg(info.absolutePath()));
    }
    const bool existed = info.exists() && info.size() > 0;

    connect([&](Connection& connection) {
        int found = 0;
        const bool has_table =
            connection
                .one(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"))
                .has_value();
        if (has_table) {
            const auto row = connection.one(QStringLiteral("SELECT MAX(version) AS version FROM schema_version"));
            found = row ? static_cast<int>(row->integer(QStringLiteral("version"))) : 0;
        }
        if (found < SCHEMA_VERSION && existed) {
            QString copy = path_;
            if (copy.endsWith(QStringLiteral(".db"))) {
                copy.chop(3);
            }
            copy += QStringLiteral(".pre-migration-v%1.db").arg(found);
            // Fold the write-ahead log into the file first so that the copy is complete.
            sqlite3_wal_checkpoint_v2(connection.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            copy_with_times(path_, copy);
            Log::info(QStringLiteral("Created pre-migration database backup at %1").arg(copy));
        }
        connection.commit();
        connection.execute_script(QString::fromUtf8(SCHEMA_SQL));
        if (found < SCHEMA_VERSION) {
            connection.execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {SCHEMA_VERSION});
        }
    });
}

qint64 Database::execute(const QString& sql, const QVariantList& parameters, Durability durability) const {
    return connect([&](Connection& connection) { return connection.execute(sql, parameters); }, durability);
}

Rows Database::query(const QString& sql, const QVariantList& parameters) const {
    return connect([&](Connection& connection) { return connection.query(sql, parameters); });
}

std::optional<Row> Database::one(const QString& sql, const QVariantList& parameters) const {
    return connect([&](Connection& connection) { return connection.one(sql, parameters); });
}

}  // namespace quorel
