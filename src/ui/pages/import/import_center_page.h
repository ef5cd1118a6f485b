#pragma once

#include "ui/components/document_batch.h"
#include "ui/pages/page.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quorel {

class ContentPackService;
class EmptyState;
class ImportJobService;
class LibraryService;
class RecognitionLanguagesButton;
class SettingsStore;
class TaskRunner;
class TextRecognitionService;
struct FoundFiles;

// The background route into the library: a persistent queue of files (import_jobs), runs on the runner with
// batch options, cancel and retry, and the installation and removal of content packs.
class ImportCenterPage : public Page {
    Q_OBJECT

public:
    static inline const QString PACK_FILTER = QStringLiteral("Content packs (*.json)");
    static inline const QString QUEUED = QStringLiteral("Queued");
    static inline const QString IMPORTING = QStringLiteral("Importing");
    static inline const QString IMPORTED = QStringLiteral("Imported");
    static inline const QString FAILED = QStringLiteral("Failed");
    static inline const QString CANCELLED = QStringLiteral("Cancelled");

    // `packs` may be null: the pack controls then do nothing. A run still going when the page goes is cancelled;
    // the file in progress ends whole, and the results not yet recorded stay "Importing".
    ImportCenterPage(ImportJobService& jobs, LibraryService& library, ContentPackService* packs, TaskRunner& tasks,
                     QWidget* parent = nullptr);

    void refresh() final;
    bool new_action() override;

    void add_files();
    void add_folder();
    void queue_paths(const QStringList& paths);
    void start();
    void cancel();
    void retry_failed();
    void remove_selected();
    void install_pack();
    void remove_pack();
    // Offers the batch option of recognising the text of flagged PDFs after the run; hidden without it.
    void enable_text_recognition(TextRecognitionService& recognition, SettingsStore& settings);
    // An import or the text recognition after it.
    bool running() const { return import_run_.running() || recognition_run_.running(); }

Q_SIGNALS:
    void library_changed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    void fill();
    void update_pack_line();
    // Queues what a folder walk found, after naming the files it could not.
    void queue_found(const FoundFiles& found);
    void on_progress(const BatchStep& step);
    void on_file_finished(const BatchOutcome& outcome);
    void on_finished_all(const BatchTotals& totals);
    void on_run_failed(const QString& sentence);
    // Recognises the PDFs of this run that were flagged as scans; false when there are none.
    bool recognise_flagged();
    void on_recognition_progress(const BatchStep& step);
    void on_recognition_finished(const BatchTotals& totals);

    ImportJobService& jobs_;
    LibraryService& library_;
    ContentPackService* packs_;

    QCheckBox* managed_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QLineEdit* collection_ = nullptr;
    QTableWidget* table_ = nullptr;
    EmptyState* empty_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* pack_line_ = nullptr;

    BatchRun import_run_;
    // Files of the current run that the cancel reached before they started.
    int left_queued_ = 0;

    TextRecognitionService* recognition_ = nullptr;
    SettingsStore* settings_ = nullptr;
    QCheckBox* recognise_ = nullptr;
    QHBoxLayout* recognition_row_ = nullptr;
    RecognitionLanguagesButton* languages_ = nullptr;
    bool recognise_after_ = false;  // the option as it was when the run started
    qint64 run_after_id_ = 0;       // documents above this id were imported by the run
    BatchRun recognition_run_;
};

}  // namespace quorel
