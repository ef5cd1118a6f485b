#include "ui/workers/background_jobs.h"

#include "services/services.h"
#include "services/starter_library_service.h"
#include "ui/components/kit.h"
#include "ui/workers/scheduled_backup_worker.h"
#include "ui/workers/starter_content_worker.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QList>
#include <QStatusBar>

namespace quorel {

BackgroundJobs::BackgroundJobs(Services& services, QStatusBar* bar, QObject* parent)
    : QObject(parent), services_(services) {
    backup_status = label(QString(), QStringLiteral("Faint"));
    bar->addPermanentWidget(backup_status);
    install_status = label(QString(), QStringLiteral("Faint"));
    install_status->setObjectName(QStringLiteral("Faint"));
    bar->addPermanentWidget(install_status);
}

void BackgroundJobs::start_bundled_install() {
    if (starter_worker_ != nullptr || !services_.starter().is_installed()) {
        return;
    }
    starter_worker_ = new StarterContentWorker(services_.starter(), this);
    connect(starter_worker_, &StarterContentWorker::progress, this, [this](int index, int total, const QString& title) {
        install_status->setText(install_status_text(index, total, title));
    });
    connect(starter_worker_, &StarterContentWorker::finished_installing, this, [this](int imported) {
        install_status->clear();
        Q_EMIT bundled_install_finished(imported);
    });
    starter_worker_->start();
}

void BackgroundJobs::start_scheduled_backup(const QString& frequency, int retention, bool include_managed_documents) {
    if (backup_worker_ != nullptr) {
        return;
    }
    backup_worker_ =
        new ScheduledBackupWorker(services_.backup(), frequency, retention, include_managed_documents, this);
    connect(backup_worker_, &ScheduledBackupWorker::progress, this, [this](int percent) {
        backup_status->setText(QStringLiteral("Backing up your library\u2026 %1%  ").arg(percent));
    });
    connect(backup_worker_, &ScheduledBackupWorker::finished_backup, this, [this](const QString& archive) {
        backup_status->clear();
        Q_EMIT scheduled_backup_finished(archive);
    });
    backup_worker_->start();
}

StarterContentWorker* BackgroundJobs::starter_worker() const { return starter_worker_.data(); }

ScheduledBackupWorker* BackgroundJobs::backup_worker() const { return backup_worker_.data(); }

bool BackgroundJobs::stop(int timeout_ms) {
    const QList<Worker*> workers{starter_worker_.data(), backup_worker_.data()};
    for (Worker* worker : workers) {
        if (worker != nullptr) {
            worker->cancel();
        }
    }
    const QDeadlineTimer deadline(timeout_ms);
    bool stopped = true;
    for (Worker* worker : workers) {
        if (worker != nullptr && !worker->wait(deadline)) {
            stopped = false;
        }
    }
    return stopped;
}

QString BackgroundJobs::install_status_text(int index, int total, const QString& title) {
    const QString shown = title.size() > 60 ? title.left(57) + QStringLiteral("\u2026") : title;
    return QStringLiteral("Installing bundled library %1/%2: %3  ").arg(index).arg(total).arg(shown);
}

}  // namespace quorel
