#pragma once

#include "services/text_recognition_service.h"
#include "ui/tasks/task_runner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quorel {

class LibraryService;

// A file to import, under the caller's number for it (an import job, a place in a batch).
struct ImportFile {
    qint64 id = 0;
    QString path;
};

struct ImportOptions {
    bool copy_to_library = false;
    QString tags;
    QString collection;
};

struct DocumentToRecognise {
    qint64 document_id = 0;
    QString title;
};

// Where a batch is: item `index` (from 1) of `total` has started; for recognition, `page` of its `pages` images
// are done (both 0 before the first).
struct BatchStep {
    int index = 0;
    int total = 0;
    QString name;  // the file's name, the document's title
    int page = 0;
    int pages = 0;
};

// How one item ended: the title (or the importer's warnings) or the recognition summary, else the failure's
// sentence.
struct BatchOutcome {
    qint64 id = 0;
    bool succeeded = false;
    QString message;
};

struct BatchTotals {
    int succeeded = 0;
    int failed = 0;
    bool cancelled = false;  // the batch was asked to stop
};

// What a batch reports as it goes, in order.
struct BatchReport {
    std::function<void(const BatchStep&)> step;
    std::function<void(const BatchOutcome&)> outcome;
};

// The batches of the Library and the Import Center: one item after the other, each item's failure its own
// outcome. Once the batch is cancelled every later item is reported with the batch's cancelled message. An
// import in progress always ends whole; a recognition in progress stops (its document is left as it was). The
// report's callbacks run on the job's thread; the task's progress line follows the steps.
namespace document_batch {

inline const QString IMPORT_CANCELLED = QStringLiteral("Cancelled before import");
inline const QString RECOGNITION_CANCELLED = QStringLiteral("Cancelled before its text was recognised");

// The progress lines of a step ("Importing 2 of 5 · name", "Recognising 1 of 2 · page 3 of 9 · title"): the task's,
// and the pages' progress bars.
QString import_progress(const BatchStep& step);
QString recognition_progress(const BatchStep& step);

BatchTotals import_files(const LibraryService& library, const QList<ImportFile>& files, const ImportOptions& options,
                         const TaskControl& control, const BatchReport& report = {});
BatchTotals recognise_documents(const TextRecognitionService& recognition, const QList<DocumentToRecognise>& documents,
                                const RecognitionOptions& options, const TaskControl& control,
                                const BatchReport& report = {});

}  // namespace document_batch

// A page's one batch at a time on the runner: starts it with its report delivered on the interface thread (in
// order, before the totals), asks it to stop, and says whether it still runs. Nothing reaches `owner` once it is
// gone.
class BatchRun {
public:
    using Done = std::function<void(const BatchTotals&)>;
    using Failed = std::function<void(const QString& sentence)>;

    explicit BatchRun(TaskRunner& tasks) : tasks_(tasks) {}

    // False again by the time `done` runs.
    bool running() const { return !task_.isNull(); }
    bool cancelled() const { return task_ && task_->is_cancelled(); }
    // Asks the running batch to stop; false when none runs.
    bool cancel();

    void start_import(QObject* owner, const LibraryService& library, QList<ImportFile> files, ImportOptions options,
                      BatchReport report, Done done, Failed failed);
    void start_recognition(QObject* owner, const TextRecognitionService& recognition,
                           QList<DocumentToRecognise> documents, RecognitionOptions options, BatchReport report,
                           Done done, Failed failed);

private:
    using Batch = std::function<BatchTotals(const TaskControl&, const BatchReport&)>;
    void start(QObject* owner, const QString& label, Batch batch, BatchReport report, Done done, Failed failed);

    TaskRunner& tasks_;
    QPointer<Task> task_;
};

}  // namespace quorel
