#include "ui/tasks/background_jobs.h"

#include "app/services.h"
#include "backup/backup_service.h"
#include "ui/tasks/task_runner.h"

namespace quorel {

namespace {

QString entry_text(const StarterLibraryService::Json& entry, const char* key) {
    if (!entry.is_object()) {
        return {};
    }
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

BackgroundJobs::BackgroundJobs(Services& services, TaskRunner& tasks, QObject* parent)
    : QObject(parent), services_(services), tasks_(tasks) {}

int BackgroundJobs::install_bundled(StarterLibraryService& starter, const TaskControl& control,
                                    const std::function<void(int, int, const QString&)>& on_entry) {
    QList<StarterLibraryService::Json> entries;
    try {
        entries = starter.missing_bundled_documents();
    } catch (...) {
        return 0;
    }
    int imported = 0;
    const int total = static_cast<int>(entries.size());
    for (int i = 0; i < total && !control.is_cancelled(); ++i) {
        const StarterLibraryService::Json& entry = entries[i];
        QString title = entry_text(entry, "title");
        if (title.isEmpty()) {
            title = entry_text(entry, "file");
        }
        control.progress(install_status_text(i + 1, total, title));
        if (on_entry) {
            on_entry(i + 1, total, title);
        }
        try {
            if (starter.install_bundled_document(entry, control.cancelled_check())) {
                ++imported;
            }
        } catch (...) {
            // A bundled text that cannot be imported is skipped; the next start tries it again.
        }
    }
    return imported;
}

void BackgroundJobs::start_bundled_install() {
    if (bundled_install_ != nullptr || !services_.starter().is_installed()) {
        return;
    }
    StarterLibraryService& starter = services_.starter();
    bundled_install_ = tasks_.start(
        this, QStringLiteral("Installing bundled library\u2026"),
        [this, &starter](const TaskControl& control) {
            return install_bundled(starter, control, [this, &control](int index, int total, const QString& title) {
                control.post([this, index, total, title] { Q_EMIT bundled_progress(index, total, title); });
            });
        },
        [this](int imported) { Q_EMIT bundled_install_finished(imported); });
}

void BackgroundJobs::start_scheduled_backup(const QString& frequency, int retention, bool include_managed_documents) {
    if (backup_started_) {
        return;
    }
    backup_started_ = true;
    BackupService& backups = services_.backup();
    scheduled_backup_ = tasks_.start(
        this, QStringLiteral("Backing up your library\u2026"),
        [&backups, frequency, retention, include_managed_documents](const TaskControl& control) {
            BackupProgress progress;
            progress.report = [&control](int percent) {
                control.progress(QStringLiteral("Backing up your library\u2026 %1%").arg(percent));
            };
            progress.cancelled = control.cancelled_check();
            return backups.run_scheduled(frequency, retention, include_managed_documents, progress).value_or(QString());
        },
        [this](const QString& archive) { Q_EMIT scheduled_backup_finished(archive); });
}

QString BackgroundJobs::install_status_text(int index, int total, const QString& title) {
    const QString shown = title.size() > 60 ? title.left(57) + QStringLiteral("\u2026") : title;
    return QStringLiteral("Installing bundled library %1/%2: %3").arg(index).arg(total).arg(shown);
}

}  // namespace quorel
