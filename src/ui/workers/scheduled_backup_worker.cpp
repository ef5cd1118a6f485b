#include "ui/workers/scheduled_backup_worker.h"

#include "backup/backup_service.h"

namespace quorel {

ScheduledBackupWorker::ScheduledBackupWorker(BackupService& backups, const QString& frequency, int retention,
                                             bool include_managed_documents, QObject* parent)
    : Worker(parent),
      backups_(backups),
      frequency_(frequency),
      retention_(retention),
      include_managed_documents_(include_managed_documents) {}

ScheduledBackupWorker::~ScheduledBackupWorker() { finish_before_destruction(); }

void ScheduledBackupWorker::run() {
    BackupProgress control;
    control.report = [this](int percent) { Q_EMIT progress(percent); };
    control.cancelled = [this] { return is_cancelled(); };
    const std::optional<QString> created =
        backups_.run_scheduled(frequency_, retention_, include_managed_documents_, control);
    Q_EMIT finished_backup(created.value_or(QString()));
}

}  // namespace quorel
