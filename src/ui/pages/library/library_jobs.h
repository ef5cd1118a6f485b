#pragma once

#include "ui/components/document_batch.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace quorel {

class LibraryService;
class SettingsStore;
class TaskRunner;
class TextRecognitionService;

// The Library's background work: an import of files and the text recognition of one document, each with its
// progress row and cancel button, running on the runner while the page stays usable. Says what happened through
// `notify` (and a warning box for an import's failures) and what is going on through `status`.
class LibraryJobs : public QWidget {
    Q_OBJECT

public:
    // The failure lines an import batch shows in its warning box.
    static constexpr int MAX_FAILURE_LINES = 12;
    enum class Source { Files, Folder };

    LibraryJobs(const LibraryService& library, TaskRunner& tasks, QWidget* parent = nullptr);

    void enable_recognition(const TextRecognitionService& recognition, const SettingsStore& settings);

    bool import_running() const { return import_.running(); }
    bool recognition_running() const { return recognition_.running(); }

    // Imports the files one after the other; one import at a time.
    void import_files(const QStringList& files, Source source);
    // Asks the running import to stop after the file in progress.
    void cancel_import();
    // Recognises the document's image pages in the stored languages; fails with InvalidInput when their data is
    // missing. Recognition must be enabled and not running.
    void recognise(qint64 document_id, const QString& title);
    // Asks the running recognition to stop; the document is left as it was.
    void cancel_recognition();

Q_SIGNALS:
    void notify(const QString& message, const QString& tone);
    void status(const QString& text);
    // An import or a recognition has ended: the library may have changed.
    void finished();

private:
    void show_box(QWidget* box, bool shown);
    void on_import_step(const BatchStep& step);
    void on_imported(const BatchOutcome& outcome);
    void on_import_finished(const BatchTotals& totals);
    void on_recognition_step(const BatchStep& step);
    void on_recognition_finished(const BatchTotals& totals);

    const LibraryService& library_;
    const TextRecognitionService* recognition_service_ = nullptr;
    const SettingsStore* settings_ = nullptr;

    BatchRun import_;
    Source source_ = Source::Files;
    QStringList names_;     // the batch's file names, by job number - 1
    QStringList failures_;  // "name: message"
    QWidget* import_box_ = nullptr;
    QProgressBar* import_bar_ = nullptr;
    QPushButton* import_cancel_ = nullptr;

    BatchRun recognition_;
    QString recognition_message_;  // the document's result
    QWidget* recognition_box_ = nullptr;
    QProgressBar* recognition_bar_ = nullptr;
    QPushButton* recognition_cancel_ = nullptr;
};

}  // namespace quorel
