#pragma once

#include "ui/workers/task_worker.h"

#include <QString>

namespace quorel {

class BackupService;

// Makes a backup, or restores one, off the interface thread.
class BackupWorker : public TaskWorker {
    Q_OBJECT

public:
    enum class Mode { Create, Restore };

    // The newest archive format this program can restore.
    static constexpr int SUPPORTED_FORMAT = 1;

    // Create: a regular backup without managed documents; `succeeded` carries the new archive's path.
    // Restore: `archive` replaces the live data after the safety copy; `succeeded` carries `archive`.
    BackupWorker(BackupService& backup, Mode mode, const QString& archive = {}, QObject* parent = nullptr);
    ~BackupWorker() override;

protected:
    QString work() override;

private:
    BackupService& backup_;
    const Mode mode_;
    const QString archive_;
};

}  // namespace quorel
