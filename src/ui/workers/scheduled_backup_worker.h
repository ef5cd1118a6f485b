#pragma once

#include "ui/workers/worker.h"

#include <QString>

namespace quorel {

class BackupService;

// Makes the scheduled backup when one is due, after the window is shown, so that a start never waits for it.
// Like run_scheduled it never fails; a cancelled backup leaves nothing behind.
class ScheduledBackupWorker : public Worker {
    Q_OBJECT

public:
    ScheduledBackupWorker(BackupService& backups, const QString& frequency, int retention,
                          bool include_managed_documents, QObject* parent = nullptr);
    ~ScheduledBackupWorker() override;

Q_SIGNALS:
    // Percentage of the archive written, 0 to 100; only while a backup is being made.
    void progress(int percent);
    // The new archive's path, or empty text when none was due, it failed or it was cancelled.
    void finished_backup(const QString& archive);

protected:
    void run() override;

private:
    BackupService& backups_;
    QString frequency_;
    int retention_;
    bool include_managed_documents_;
};

}  // namespace quorel
