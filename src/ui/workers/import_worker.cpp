#include "ui/workers/import_worker.h"

#include "config/errors.h"
#include "services/library_service.h"

#include <QFileInfo>

#include <exception>

namespace quorel {

ImportWorker::ImportWorker(const LibraryService& library, QList<ImportJob> jobs, ImportOptions options, QObject* parent)
    : Worker(parent), library_(library), jobs_(std::move(jobs)), options_(std::move(options)) {}

ImportWorker::~ImportWorker() { finish_before_destruction(); }

void ImportWorker::run() {
    int succeeded = 0;
    int failed = 0;
    const int total = static_cast<int>(jobs_.size());
    for (int i = 0; i < total; ++i) {
        const ImportJob& job = jobs_[i];
        if (is_cancelled()) {
            ++failed;
            Q_EMIT file_finished(job.job_id, false, CANCELLED_MESSAGE);
            continue;
        }
        Q_EMIT progress(i + 1, total, QFileInfo(job.path).fileName());
        try {
            const ImportedDocument imported =
                library_.import_document(job.path, options_.copy_to_library, options_.tags, options_.collection);
            ++succeeded;
            const QString message =
                imported.warnings.isEmpty() ? imported.title : imported.warnings.join(QStringLiteral("; "));
            Q_EMIT file_finished(job.job_id, true, message);
        } catch (...) {
            ++failed;
            Q_EMIT file_finished(job.job_id, false, failure_sentence(std::current_exception()));
        }
    }
    Q_EMIT finished_all(succeeded, failed);
}

}  // namespace quorel
