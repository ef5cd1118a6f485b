#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QStatusBar;

namespace quorel {

class ScheduledBackupWorker;
class Services;
class StarterContentWorker;

// The window's own background work: importing the bundled texts and the scheduled backup, each on its worker,
// with their progress in the status bar.
class BackgroundJobs : public QObject {
    Q_OBJECT

public:
    // Adds the two permanent status labels to `bar`.
    BackgroundJobs(Services& services, QStatusBar* bar, QObject* parent = nullptr);

    // Imports the bundled documents the library lacks, when the starter collection is installed.
    void start_bundled_install();
    // Makes the scheduled backup when one is due (see BackupService::run_scheduled). Started once.
    void start_scheduled_backup(const QString& frequency, int retention, bool include_managed_documents);
    // Cancels every job and waits for all of them together; false when one was still running after the wait.
    bool stop(int timeout_ms);

    StarterContentWorker* starter_worker() const;
    ScheduledBackupWorker* backup_worker() const;

    // "Installing bundled library {index}/{total}: {title}  " with long titles cut to 57 characters and "…".
    static QString install_status_text(int index, int total, const QString& title);

    QLabel* install_status = nullptr;
    QLabel* backup_status = nullptr;

Q_SIGNALS:
    void bundled_install_finished(int imported);
    void scheduled_backup_finished(const QString& archive);

private:
    Services& services_;
    QPointer<StarterContentWorker> starter_worker_;
    QPointer<ScheduledBackupWorker> backup_worker_;
};

}  // namespace quorel
