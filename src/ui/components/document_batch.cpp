#include "ui/components/document_batch.h"

#include "config/errors.h"
#include "services/library_service.h"

#include <QFileInfo>

#include <exception>
#include <utility>

namespace quorel::document_batch {

namespace {

struct Item {
    qint64 id = 0;
    QString name;
};

// The one per-item loop: `work(index, step)` does item `index` and returns its success message, or throws.
template <typename Work>
BatchTotals run_each(const QList<Item>& items, const QString& cancelled_message, const TaskControl& control,
                     const BatchReport& report, const std::function<QString(const BatchStep&)>& progress_line,
                     Work work) {
    BatchTotals totals;
    const int total = static_cast<int>(items.size());
    for (int i = 0; i < total; ++i) {
        const Item& item = items[i];
        BatchOutcome outcome{item.id, false, cancelled_message};
        if (!control.is_cancelled()) {
            const BatchStep step{i + 1, total, item.name};
            control.progress(progress_line(step));
            if (report.step) {
                report.step(step);
            }
            try {
                outcome.message = work(i, step);
                outcome.succeeded = true;
            } catch (...) {
                outcome.message = failure_sentence(std::current_exception());
            }
        }
        ++(outcome.succeeded ? totals.succeeded : totals.failed);
        if (report.outcome) {
            report.outcome(outcome);
        }
    }
    totals.cancelled = control.is_cancelled();
    return totals;
}

}  // namespace

QString import_progress(const BatchStep& step) {
    return QStringLiteral("Importing %1 of %2 \u00b7 %3").arg(step.index).arg(step.total).arg(step.name);
}

QString recognition_progress(const BatchStep& step) {
    if (step.pages <= 0) {
        return QStringLiteral("Recognising %1 of %2 \u00b7 %3").arg(step.index).arg(step.total).arg(step.name);
    }
    return QStringLiteral("Recognising %1 of %2 \u00b7 page %3 of %4 \u00b7 %5")
        .arg(step.index)
        .arg(step.total)
        .arg(step.page)
        .arg(step.pages)
        .arg(step.name);
}

BatchTotals import_files(const LibraryService& library, const QList<ImportFile>& files, const ImportOptions& options,
                         const TaskControl& control, const BatchReport& report) {
    QList<Item> items;
    for (const ImportFile& file : files) {
        items.append({file.id, QFileInfo(file.path).fileName()});
    }
    return run_each(items, IMPORT_CANCELLED, control, report, import_progress, [&](int index, const BatchStep&) {
        // No cancel check: a file once started is imported (or fails) whole.
        const ImportedDocument imported =
            library.import_document(files[index].path, options.copy_to_library, options.tags, options.collection);
        return imported.warnings.isEmpty() ? imported.title : imported.warnings.join(QStringLiteral("; "));
    });
}

BatchTotals recognise_documents(const TextRecognitionService& recognition, const QList<DocumentToRecognise>& documents,
                                const RecognitionOptions& options, const TaskControl& control,
                                const BatchReport& report) {
    QList<Item> items;
    for (const DocumentToRecognise& document : documents) {
        items.append({document.document_id, document.title});
    }
    return run_each(
        items, RECOGNITION_CANCELLED, control, report, recognition_progress, [&](int index, const BatchStep& started) {
            const auto on_page = [&](int page, int pages) {
                BatchStep step = started;
                step.page = page;
                step.pages = pages;
                control.progress(recognition_progress(step));
                if (report.step) {
                    report.step(step);
                }
            };
            const RecognitionResult result =
                recognition.recognise(documents[index].document_id, options, on_page, control.cancelled_check());
            QString message = QStringLiteral("Recognised the text of %1 page(s) of \u201c%2\u201d.")
                                  .arg(result.recognised_pages)
                                  .arg(started.name);
            for (const QString& warning : result.warnings) {
                message += QLatin1Char(' ') + warning;
            }
            return message;
        });
}

}  // namespace quorel::document_batch

namespace quorel {

bool BatchRun::cancel() {
    if (!task_) {
        return false;
    }
    task_->cancel();
    return true;
}

void BatchRun::start_import(QObject* owner, const LibraryService& library, QList<ImportFile> files,
                            ImportOptions options, BatchReport report, Done done, Failed failed) {
    start(
        owner, QStringLiteral("Importing documents\u2026"),
        [&library, files = std::move(files), options = std::move(options)](const TaskControl& control,
                                                                           const BatchReport& posted) {
            return document_batch::import_files(library, files, options, control, posted);
        },
        std::move(report), std::move(done), std::move(failed));
}

void BatchRun::start_recognition(QObject* owner, const TextRecognitionService& recognition,
                                 QList<DocumentToRecognise> documents, RecognitionOptions options, BatchReport report,
                                 Done done, Failed failed) {
    start(
        owner, QStringLiteral("Recognising text\u2026"),
        [&recognition, documents = std::move(documents), options = std::move(options)](const TaskControl& control,
                                                                                       const BatchReport& posted) {
            return document_batch::recognise_documents(recognition, documents, options, control, posted);
        },
        std::move(report), std::move(done), std::move(failed));
}

void BatchRun::start(QObject* owner, const QString& label, Batch batch, BatchReport report, Done done, Failed failed) {
    // The report's callbacks belong to the interface: the job hands each call over with its values.
    auto job = [batch = std::move(batch), report = std::move(report)](const TaskControl& control) {
        BatchReport posted;
        if (report.step) {
            posted.step = [&control, step = report.step](const BatchStep& value) {
                control.post([step, value] { step(value); });
            };
        }
        if (report.outcome) {
            posted.outcome = [&control, outcome = report.outcome](const BatchOutcome& value) {
                control.post([outcome, value] { outcome(value); });
            };
        }
        return batch(control, posted);
    };
    task_ = tasks_.start(
        owner, label, std::move(job),
        [this, done = std::move(done)](const BatchTotals& totals) {
            task_ = nullptr;
            done(totals);
        },
        [this, failed = std::move(failed)](const QString& sentence) {
            task_ = nullptr;
            failed(sentence);
        });
}

}  // namespace quorel
