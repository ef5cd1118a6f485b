#include "services/import_job_service.h"

#include <QDir>
#include <QFileInfo>

namespace quorel {

qint64 ImportJobService::add(const QString& path, const QString& kind) {
    const QFileInfo info(path);
    // Links are resolved where the file exists; a path that no longer exists is still recorded absolutely.
    QString absolute = info.canonicalFilePath();
    if (absolute.isEmpty()) {
        absolute = QDir::cleanPath(info.absoluteFilePath());
    }
    return db_.execute(QStringLiteral("INSERT INTO import_jobs (source_path, import_kind, status, message) "
                                      "VALUES (?, ?, 'Queued', '')"),
                       {QDir::toNativeSeparators(absolute), kind});
}

Rows ImportJobService::list() const { return db_.query(QStringLiteral("SELECT * FROM import_jobs ORDER BY id ASC")); }

void ImportJobService::set_status(qint64 job_id, const QString& status, const QString& message) {
    db_.execute(QStringLiteral("UPDATE import_jobs SET status = ?, message = ?, completed_at = CASE WHEN ? IN "
                               "('Failed', 'Imported', 'Cancelled') THEN CURRENT_TIMESTAMP ELSE completed_at END "
                               "WHERE id = ?"),
                {status, message, status, job_id});
}

void ImportJobService::remove(qint64 job_id) {
    db_.execute(QStringLiteral("DELETE FROM import_jobs WHERE id = ?"), {job_id});
}

}  // namespace quorel
