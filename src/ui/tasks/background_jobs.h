#pragma once

#include "services/starter_library_service.h"
#include "ui/tasks/task_runner.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace quorel {

class Services;

// The window's own background work on its runner: importing the bundled texts and the scheduled backup. Their
// progress is the runner's busy text in the status bar.
class BackgroundJobs : public QObject {
    Q_OBJECT

public:
    BackgroundJobs(Services& services, TaskRunner& tasks, QObject* parent = nullptr);

    // Imports the bundled documents the library lacks, when the starter collection is installed.
    void start_bundled_install();
    // Makes the scheduled backup when one is due (see BackupService::run_scheduled). Started once.
    void start_scheduled_backup(const QString& frequency, int retention, bool include_managed_documents);

    // The running task, or null before it starts and after it ends.
    Task* bundled_install() const { return bundled_install_.data(); }
    Task* scheduled_backup() const { return scheduled_backup_.data(); }

    // "Installing bundled library {index}/{total}: {title}" with long titles cut to 57 characters and "…".
    static QString install_status_text(int index, int total, const QString& title);
    // The bundled import itself, in list order: each entry reported through `on_entry(index from 1, total,
    // title)` on the job's thread, then imported; per-entry failures are skipped (the next start tries again)
    // and a list that cannot be read imports nothing. Returns the number imported.
    static int install_bundled(StarterLibraryService& starter, const TaskControl& control,
                               const std::function<void(int, int, const QString&)>& on_entry = {});

Q_SIGNALS:
    // `index` counts from 1; `title` is the entry's title, else its file name, else empty.
    void bundled_progress(int index, int total, const QString& title);
    void bundled_install_finished(int imported);
    // The new archive's path, or empty text when none was due, it failed or it was cancelled.
    void scheduled_backup_finished(const QString& archive);

private:
    Services& services_;
    TaskRunner& tasks_;
    QPointer<Task> bundled_install_;
    QPointer<Task> scheduled_backup_;
    bool backup_started_ = false;
};

}  // namespace quorel
