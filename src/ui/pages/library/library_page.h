#pragma once

#include "ui/pages/library/library_table_model.h"
#include "ui/pages/page.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTextBrowser;

namespace quorel {

class Card;
class CurriculumService;
class EmptyState;
class ImportWorker;
class LibraryService;
class RecognitionLanguagesButton;
class RecognitionWorker;
class Row;
class SearchField;
class SettingsStore;
class TextRecognitionService;

// The catalogue of local documents and linked course editions: filter, scope, detail, context summary, removal,
// opening documents, originals, editions and recordings, and imports (chosen files, a folder, or a drop) that run
// on an import worker while the page stays usable.
class LibraryPage : public Page {
    Q_OBJECT

public:
    // The failure lines an import batch shows in its warning box.
    static constexpr int MAX_FAILURE_LINES = 12;
    static inline const QStringList SCOPES{QStringLiteral("Everything"), QStringLiteral("Local documents"),
                                           QStringLiteral("Linked editions"), QStringLiteral("With audio"),
                                           QStringLiteral("Needs attention")};
    // The linked edition that is read on the Bible page instead of in the browser.
    static inline const QString WEB_BIBLE_SLUG = QStringLiteral("web-bible");
    // The Access badge of a document whose text was recognised.
    static inline const QString RECOGNISED_BADGE = QStringLiteral("Text recognised");
    // The detail view's link that starts text recognition.
    static inline const QString RECOGNISE_LINK = QStringLiteral("quorel:recognise");

    LibraryPage(LibraryService& library, CurriculumService& curriculum, QWidget* parent = nullptr);
    ~LibraryPage() override;

    void refresh() override;
    bool emit_context() override;
    bool new_action() override;

    void choose_files();
    void choose_folder();
    void remove_selected();
    void open_selected();
    void open_source();
    void listen();
    // Imports the files (and every supported file under the folders) on the import worker.
    void import_paths(const QStringList& paths);
    // Asks the running import to stop after the file in progress.
    void cancel_import();
    bool import_running() const;

    // Offers "Recognise text" for PDFs, reading the languages from `settings`; without it the controls stay hidden.
    void enable_text_recognition(TextRecognitionService& recognition, SettingsStore& settings);
    // Recognises the selected PDF's image pages on a worker; a PDF not flagged as scanned is asked about first.
    void recognise_selected();
    // Asks the running recognition to stop; the document is left as it was.
    void cancel_recognition();
    bool recognition_running() const;

    LibraryTableModel* model() const { return model_; }
    QLabel* status_line() const { return status_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class BatchKind { Files, Folder };
    struct Batch {
        BatchKind kind = BatchKind::Files;
        QHash<qint64, QString> names;  // job number → file name
        QStringList failures;          // "name: message"
    };

    // A document's row as the table shows it (before the catalogue adds its recordings), with the fields the
    // filter reads already folded.
    struct CachedDocument {
        LibraryEntry entry;
        bool missing = false;
        bool ocr = false;
        bool recognised = false;
        QString title;
        QString author;
        QString tags;
    };

    void build();
    void reload();
    void fill();
    void show_detail(bool announce = false);
    std::optional<LibraryTarget> selected_target() const;
    ContextPayload document_detail(const LibraryTarget& target, QString& html);
    ContextPayload edition_detail(const LibraryTarget& target, QString& html);
    void start_batch(const QStringList& files, BatchKind kind);
    void on_progress(int index, int total, const QString& name);
    void on_file_finished(qint64 job, bool succeeded, const QString& message);
    void on_finished_all(int succeeded, int failed);
    void on_recognition_progress(int page, int pages, const QString& title);
    void on_recognition_finished(int succeeded, bool cancelled);
    bool can_recognise(const Row& document) const;

    LibraryService& library_;
    CurriculumService& curriculum_;
    // Every document as of the last refresh: a filter keystroke filters these instead of reading them again.
    QList<CachedDocument> documents_;

    LibraryTableModel* model_ = nullptr;
    SearchField* filter_ = nullptr;
    QComboBox* scope_ = nullptr;
    QTableView* table_ = nullptr;
    EmptyState* empty_ = nullptr;
    Card* detail_card_ = nullptr;
    QTextBrowser* detail_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* progress_box_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_button_ = nullptr;

    bool filling_ = false;  // a refill selects its first row itself
    QPointer<ImportWorker> worker_;
    Batch batch_;

    TextRecognitionService* recognition_ = nullptr;
    SettingsStore* settings_ = nullptr;
    QPushButton* recognise_button_ = nullptr;
    RecognitionLanguagesButton* languages_ = nullptr;
    QWidget* recognition_box_ = nullptr;
    QProgressBar* recognition_bar_ = nullptr;
    QPushButton* recognition_cancel_ = nullptr;
    QPointer<RecognitionWorker> recognizer_;
    QWidget* recognition_row_ = nullptr;
    QHBoxLayout* recognition_toolbar_ = nullptr;
    bool selected_recognisable_ = false;  // the selected row is a PDF that may be recognised
    QString recognition_message_;         // the last document's result
};

}  // namespace quorel
