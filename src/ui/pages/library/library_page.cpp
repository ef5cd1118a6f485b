#include "ui/pages/library/library_page.h"

#include "config/quoted.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "ui/components/desktop_opener.h"
#include "ui/components/empty_state.h"
#include "ui/components/file_drop.h"
#include "ui/components/kit.h"
#include "ui/components/page_names.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/pages/library/library_detail_card.h"
#include "ui/pages/library/library_jobs.h"
#include "ui/pages/page_helpers.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel {

LibraryPage::LibraryPage(LibraryService& library, CurriculumService& curriculum, TaskRunner& tasks, QWidget* parent)
    : Page(parent), library_(library), curriculum_(curriculum), catalog_(library, curriculum) {
    setAcceptDrops(true);
    jobs_ = new LibraryJobs(library_, tasks);
    build();
    refresh();
}

void LibraryPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(12);

    QPushButton* import_files = action_button(
        QStringLiteral("Import files"), QStringLiteral("import"), [this] { choose_files(); }, true);
    QPushButton* import_folder =
        action_button(QStringLiteral("Import folder"), QStringLiteral("folder-open"), [this] { choose_folder(); });
    import_folder->setObjectName(QStringLiteral("LibraryImportFolder"));
    layout->addLayout(page_header(QStringLiteral("Library"),
                                  QStringLiteral("Your local documents and lawful course editions in one catalog. "
                                                 "Access labels show what is bundled, hosted, or borrowed."),
                                  {import_files, import_folder}));

    filter_ = new SearchField(QStringLiteral("Filter by title, author, tag, topic, or access type\u2026"));
    filter_->setAcceptDrops(false);
    connect(filter_, &QLineEdit::textChanged, this, [this] { guard([this] { fill(); }); });
    scope_ = new QComboBox;
    scope_->setObjectName(QStringLiteral("LibraryScope"));
    scope_->addItems(LibraryCatalog::SCOPES);
    scope_->setMinimumWidth(160);
    connect(scope_, &QComboBox::currentIndexChanged, this, [this] { guard([this] { fill(); }); });
    QPushButton* open = action_button(QStringLiteral("Open"), QStringLiteral("eye"), [this] { open_selected(); });
    open->setObjectName(QStringLiteral("LibraryOpen"));
    QPushButton* source =
        action_button(QStringLiteral("Source"), QStringLiteral("external"), [this] { open_source(); });
    source->setObjectName(QStringLiteral("LibrarySource"));
    QPushButton* listen_button =
        action_button(QStringLiteral("Listen"), QStringLiteral("listen"), [this] { listen(); });
    listen_button->setObjectName(QStringLiteral("LibraryListen"));
    QPushButton* remove =
        action_button(QStringLiteral("Remove"), QStringLiteral("trash"), [this] { remove_selected(); });
    remove->setObjectName(QStringLiteral("Danger"));
    remove->setToolTip(QStringLiteral("Remove a local document from the library"));
    layout->addLayout(h_layout({filter_, scope_, open, source, listen_button, remove}));

    model_ = new LibraryTableModel(this);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("LibraryTable"));
    table_->setModel(model_);
    // No sort until the user asks for one: the fill order (documents, then editions) is the default.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    style_table(table_, {.stretch = {LibraryTableModel::TITLE},
                         .resize_to_contents = {LibraryTableModel::TYPE, LibraryTableModel::COLLECTION,
                                                LibraryTableModel::ACCESS}});
    // Contents-sized columns measure a sample of rows, not all of them.
    table_->horizontalHeader()->setResizeContentsPrecision(200);
    badge_column(table_, {LibraryTableModel::ACCESS});
    connect(table_, &QTableView::doubleClicked, this, [this] { open_selected(); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_) {
            guard([this] { show_detail(); });
        }
    });
    layout->addWidget(table_, 3);

    empty_ = new EmptyState(QStringLiteral("library"), QStringLiteral("Nothing matches that filter"),
                            QStringLiteral("Clear the filter, or import a PDF, DOCX, EPUB, Markdown, HTML, or text "
                                           "file to start building your library."),
                            Action{QStringLiteral("Import files"), [this] { choose_files(); }});
    empty_->hide();
    layout->addWidget(empty_, 0, Qt::AlignTop);
    layout->addStretch(0);  // takes the room only while the table and the detail are hidden

    detail_ = new LibraryDetailCard(library_, curriculum_);
    connect(detail_, &LibraryDetailCard::open_requested, this, &Page::open_document);
    connect(detail_, &LibraryDetailCard::source_requested, this, &LibraryPage::open_source);
    connect(detail_, &LibraryDetailCard::listen_requested, this, &LibraryPage::listen);
    connect(detail_, &LibraryDetailCard::recognise_requested, this, &LibraryPage::recognise_selected);
    connect(detail_, &LibraryDetailCard::courses_requested, this, [this] { Q_EMIT navigate(page_names::COURSES); });
    layout->addWidget(detail_, 2);

    connect(jobs_, &LibraryJobs::notify, this, &Page::notify);
    connect(jobs_, &LibraryJobs::finished, this, &LibraryPage::on_jobs_finished);
    layout->addWidget(jobs_);

    status_ = label(QStringLiteral("Drop supported files anywhere on this page to import them."),
                    QStringLiteral("Faint"), true);
    connect(jobs_, &LibraryJobs::status, status_, &QLabel::setText);
    layout->addWidget(status_);
}

bool LibraryPage::new_action() {
    choose_files();
    return true;
}

void LibraryPage::refresh() {
    if (!guard([this] {
            catalog_.reload();
            fill();
        })) {
        // A broken library shows the empty state rather than stale rows.
        catalog_.clear();
        model_->set_entries({});
        table_->hide();
        detail_->hide();
        empty_->show();
    }
}

void LibraryPage::fill() {
    CatalogView view = catalog_.view(filter_->text(), scope_->currentText());
    // The model keeps its sort and applies it to the new rows; the view need not sort them again.
    model_->set_entries(std::move(view.entries));
    status_->setText(QStringLiteral("%1 local document(s) \u00b7 %2 lawful linked edition(s) \u00b7 %3 with "
                                    "public-domain audio. Double-click a row to open it.")
                         .arg(view.documents)
                         .arg(view.editions)
                         .arg(view.with_audio));

    const bool empty = model_->rowCount() == 0;
    empty_->setVisible(empty);
    table_->setVisible(!empty);
    detail_->setVisible(!empty);
    if (!empty) {
        const QScopedValueRollback<bool> quiet(filling_, true);
        table_->selectRow(0);
    }
    show_detail();
}

std::optional<LibraryTarget> LibraryPage::selected_target() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    const LibraryEntry* shown = rows.isEmpty() ? nullptr : model_->entry(rows.first().row());
    if (shown == nullptr) {
        return std::nullopt;
    }
    return shown->target;
}

bool LibraryPage::emit_context() {
    guard([this] { show_detail(true); });
    return true;
}

void LibraryPage::show_detail(bool announce) {
    const ContextPayload payload = detail_->show_target(selected_target());
    // A refresh in the background (after an import elsewhere, a theme switch) must not take over the context
    // panel of the page in front; the window asks for this page's context when it comes to the front.
    if (announce || isVisible()) {
        Q_EMIT context_changed(payload);
    }
}

void LibraryPage::open_selected() {
    guard([this] {
        const std::optional<LibraryTarget> target = selected_target();
        if (!target) {
            return;
        }
        if (target->kind == LibraryTarget::Kind::Document) {
            Q_EMIT open_document(target->id);
        } else if (target->slug == WEB_BIBLE_SLUG) {
            Q_EMIT navigate(page_names::BIBLE);
        } else if (!target->url.isEmpty() && DesktopOpener::open(QUrl(target->url))) {
            Q_EMIT notify(QStringLiteral("Opened the linked edition in your browser."), QStringLiteral("info"));
        }
    });
}

void LibraryPage::open_source() {
    guard([this] {
        const std::optional<LibraryTarget> target = selected_target();
        if (!target) {
            return;
        }
        if (target->kind == LibraryTarget::Kind::Reading) {
            DesktopOpener::open(QUrl(target->url));
            return;
        }
        const std::optional<Row> document = library_.document(target->id);
        if (!document) {
            return;
        }
        const QString path = document->text(QStringLiteral("source_path"));
        if (!QFileInfo::exists(path)) {
            Q_EMIT notify(QStringLiteral("The original file is no longer at %1.").arg(path), QStringLiteral("warning"));
            return;
        }
        DesktopOpener::open(QUrl::fromLocalFile(path));
    });
}

void LibraryPage::listen() {
    guard([this] {
        const std::optional<LibraryTarget> target = selected_target();
        if (target && !target->audio_url.isEmpty()) {
            DesktopOpener::open(QUrl(target->audio_url));
            Q_EMIT notify(QStringLiteral("Opened the public-domain recording page."), QStringLiteral("info"));
        } else {
            Q_EMIT notify(QStringLiteral("No verified recording is linked to this title."), QStringLiteral("warning"));
        }
    });
}

void LibraryPage::remove_selected() {
    guard([this] {
        const std::optional<LibraryTarget> target = selected_target();
        if (!target) {
            return;
        }
        if (target->kind == LibraryTarget::Kind::Reading) {
            Q_EMIT notify(
                QStringLiteral("Linked course editions are part of the curriculum and cannot be removed here."),
                QStringLiteral("warning"));
            return;
        }
        const std::optional<Row> document = library_.document(target->id);
        if (!document) {
            refresh();
            return;
        }
        const QString title = document->text(QStringLiteral("title"));
        const bool managed = document->truth(QStringLiteral("managed"));
        QString question = QStringLiteral(
                               "Remove %1 from the library? Its extracted text, chunks, and search entries "
                               "are deleted.")
                               .arg(quoted(title));
        if (managed) {
            question += QStringLiteral(
                "\n\nThis document was copied into the managed library; the managed copy will "
                "be deleted too. Any original file you imported from is left untouched.");
        }
        if (!Prompts::question(this, QStringLiteral("Remove document"), question)) {
            return;
        }
        library_.remove(target->id, managed);
        Q_EMIT notify(QStringLiteral("Removed %1 from the library.").arg(quoted(title)), QStringLiteral("info"));
        refresh();
    });
}

// --- imports ---

void LibraryPage::choose_files() {
    guard([this] {
        const QStringList files =
            Prompts::open_files(this, QStringLiteral("Import theological documents"), {}, DOCUMENT_FILE_FILTER);
        if (!files.isEmpty()) {
            jobs_->import_files(files, LibraryJobs::Source::Files);
        }
    });
}

void LibraryPage::choose_folder() {
    guard([this] {
        const QString folder = Prompts::directory(this, QStringLiteral("Import a folder"));
        if (!folder.isEmpty()) {
            import_found(library_.supported_files(folder), true,
                         QStringLiteral("No supported documents were found in that folder."));
        }
    });
}

void LibraryPage::import_paths(const QStringList& paths) {
    guard([this, &paths] {
        import_found(library_.expand_paths(paths), false,
                     QStringLiteral("No supported documents were found in what you dropped."));
    });
}

void LibraryPage::import_found(const FoundFiles& found, bool folder, const QString& none) {
    if (!found.unnamable.isEmpty()) {
        Q_EMIT notify(unnamable_files_message(found.unnamable), QStringLiteral("warning"));
    }
    if (found.files.isEmpty()) {
        Q_EMIT notify(none, QStringLiteral("warning"));
        return;
    }
    jobs_->import_files(found.files, folder ? LibraryJobs::Source::Folder : LibraryJobs::Source::Files);
}

void LibraryPage::cancel_import() { jobs_->cancel_import(); }

bool LibraryPage::import_running() const { return jobs_->import_running(); }

void LibraryPage::on_jobs_finished() {
    detail_->set_recognition_busy(jobs_->recognition_running());
    refresh();
}

// --- text recognition ---

void LibraryPage::enable_text_recognition(TextRecognitionService& recognition, SettingsStore& settings) {
    recognition_enabled_ = true;
    jobs_->enable_recognition(recognition, settings);
    detail_->enable_recognition(settings);
    show_detail();
}

bool LibraryPage::recognition_running() const { return jobs_->recognition_running(); }

void LibraryPage::cancel_recognition() { jobs_->cancel_recognition(); }

void LibraryPage::recognise_selected() {
    guard([this] {
        const std::optional<LibraryTarget> target = selected_target();
        if (!recognition_enabled_ || !target || target->kind != LibraryTarget::Kind::Document) {
            return;
        }
        if (recognition_running()) {
            Q_EMIT notify(QStringLiteral("Text recognition is already running; wait for it to finish or cancel it."),
                          QStringLiteral("warning"));
            return;
        }
        const std::optional<Row> document = library_.document(target->id);
        if (!document) {
            refresh();
            return;
        }
        const QString title = document->text(QStringLiteral("title"));
        if (!LibraryDetailCard::recognisable(*document)) {
            Q_EMIT notify(QStringLiteral("Text can be recognised only in PDF documents."), QStringLiteral("warning"));
            return;
        }
        if (!document->truth(QStringLiteral("ocr_suspected")) &&
            !Prompts::question(this, QStringLiteral("Recognise text"),
                               QStringLiteral("%1 already has a text layer. Recognise the pages that have none? "
                                              "Pages with text keep it.")
                                   .arg(quoted(title)))) {
            return;
        }
        jobs_->recognise(target->id, title);
        detail_->set_recognition_busy(true);
    });
}

// --- drops ---

void LibraryPage::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void LibraryPage::dropEvent(QDropEvent* event) {
    const DroppedUrls dropped = dropped_urls(*event->mimeData());
    event->acceptProposedAction();
    if (!dropped.links.isEmpty()) {
        Q_EMIT notify(dropped_links_message(dropped.links), QStringLiteral("warning"));
    }
    if (!dropped.paths.isEmpty()) {
        import_paths(dropped.paths);
    }
}

}  // namespace quorel
