#pragma once

#include "ui/pages/library/library_catalog.h"
#include "ui/pages/library/library_table_model.h"
#include "ui/pages/page.h"

#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QTableView;

namespace quorel {

class CurriculumService;
class EmptyState;
class LibraryDetailCard;
class LibraryJobs;
class LibraryService;
class SearchField;
class SettingsStore;
class TaskRunner;
class TextRecognitionService;
struct FoundFiles;

// The catalogue of local documents and linked course editions: filter, scope, detail, context summary, removal,
// opening documents, originals, editions and recordings, and imports (chosen files, a folder, or a drop) that run
// on the runner while the page stays usable.
class LibraryPage : public Page {
    Q_OBJECT

public:
    // The linked edition that is read on the Bible page instead of in the browser.
    static inline const QString WEB_BIBLE_SLUG = QStringLiteral("web-bible");

    LibraryPage(LibraryService& library, CurriculumService& curriculum, TaskRunner& tasks, QWidget* parent = nullptr);

    void refresh() final;
    bool emit_context() override;
    bool new_action() override;

    void choose_files();
    void choose_folder();
    void remove_selected();
    void open_selected();
    void open_source();
    void listen();
    // Imports the files (and every supported file under the folders) on the runner.
    void import_paths(const QStringList& paths);
    // Asks the running import to stop after the file in progress.
    void cancel_import();
    bool import_running() const;

    // Offers "Recognise text" for PDFs, reading the languages from `settings`; without it the controls stay hidden.
    void enable_text_recognition(TextRecognitionService& recognition, SettingsStore& settings);
    // Recognises the selected PDF's image pages on the runner; a PDF not flagged as scanned is asked about first.
    void recognise_selected();
    // Asks the running recognition to stop; the document is left as it was.
    void cancel_recognition();
    bool recognition_running() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    void fill();
    void show_detail(bool announce = false);
    std::optional<LibraryTarget> selected_target() const;
    // Imports what a folder walk found, after naming the files it could not; `none` is said when it found none.
    void import_found(const FoundFiles& found, bool folder, const QString& none);
    void on_jobs_finished();

    LibraryService& library_;
    CurriculumService& curriculum_;
    LibraryCatalog catalog_;
    bool recognition_enabled_ = false;

    LibraryTableModel* model_ = nullptr;
    SearchField* filter_ = nullptr;
    QComboBox* scope_ = nullptr;
    QTableView* table_ = nullptr;
    EmptyState* empty_ = nullptr;
    LibraryDetailCard* detail_ = nullptr;
    LibraryJobs* jobs_ = nullptr;
    QLabel* status_ = nullptr;
    bool filling_ = false;  // a refill selects its first row itself
};

}  // namespace quorel
