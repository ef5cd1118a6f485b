#include "ui/pages/import/import_center_page.h"

#include "config/errors.h"
#include "config/quoted.h"
#include "services/content_pack_service.h"
#include "services/import_job_service.h"
#include "services/library_service.h"
#include "services/text_recognition_service.h"
#include "ui/components/card.h"
#include "ui/components/empty_state.h"
#include "ui/components/file_drop.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/components/recognition_languages_button.h"
#include "ui/components/table_filler.h"
#include "ui/pages/page_helpers.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace quorel {

namespace {

enum Column { SOURCE, TYPE, STATUS, MESSAGE };

QString pack_label(const PackRecord& pack) {
    return QStringLiteral("%1 (%2 readings)").arg(pack.name).arg(pack.slugs.size());
}

}  // namespace

ImportCenterPage::ImportCenterPage(ImportJobService& jobs, LibraryService& library, ContentPackService* packs,
                                   TaskRunner& tasks, QWidget* parent)
    : Page(parent), jobs_(jobs), library_(library), packs_(packs), import_run_(tasks), recognition_run_(tasks) {
    setAcceptDrops(true);
    build();
    refresh();
}

void ImportCenterPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(11);

    QPushButton* add = action_button(
        QStringLiteral("Add files"), QStringLiteral("plus"), [this] { add_files(); }, true);
    QPushButton* folder =
        action_button(QStringLiteral("Add folder"), QStringLiteral("folder-open"), [this] { add_folder(); });
    folder->setObjectName(QStringLiteral("ImportAddFolder"));
    layout->addLayout(page_header(QStringLiteral("Import Center"),
                                  QStringLiteral("Build a persistent queue, choose linked or managed storage, assign "
                                                 "batch metadata, and review every failure. Imports run in the "
                                                 "background."),
                                  {add, folder}));

    auto* options =
        new Card(QStringLiteral("Batch options"), QStringLiteral("Applied to everything imported in the next run."));
    managed_ = new QCheckBox(QStringLiteral("Copy into managed library"));
    managed_->setObjectName(QStringLiteral("ImportManagedCopy"));
    tags_ = new QLineEdit;
    tags_->setObjectName(QStringLiteral("ImportTags"));
    tags_->setPlaceholderText(QStringLiteral("Batch tags (comma-separated)"));
    collection_ = new QLineEdit;
    collection_->setObjectName(QStringLiteral("ImportCollection"));
    collection_->setPlaceholderText(QStringLiteral("Collection name"));
    // Files dropped on the fields are queued like any drop on the page, not pasted in as text.
    tags_->setAcceptDrops(false);
    collection_->setAcceptDrops(false);
    QHBoxLayout* option_row = h_layout({managed_, tags_, collection_}, 8);
    option_row->setStretch(1, 1);
    option_row->setStretch(2, 1);
    options->add_layout(option_row);
    recognise_ = new QCheckBox(QStringLiteral("Recognise the text of flagged PDFs after import"));
    recognise_->setObjectName(QStringLiteral("ImportRecogniseFlagged"));
    recognise_->setToolTip(
        QStringLiteral("PDFs that look like scans without a text layer are read with text "
                       "recognition once the run has imported them"));
    recognition_row_ = h_layout({recognise_}, 8);
    recognition_row_->addStretch();
    recognise_->hide();
    options->add_layout(recognition_row_);
    layout->addWidget(options);

    table_ = new QTableWidget(0, 4);
    table_->setObjectName(QStringLiteral("ImportQueue"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Source"), QStringLiteral("Type"), QStringLiteral("Status"), QStringLiteral("Message")});
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    style_table(table_, {.stretch = {SOURCE, MESSAGE}, .resize_to_contents = {TYPE, STATUS}});
    badge_column(table_, {STATUS});
    layout->addWidget(table_, 1);

    empty_ = new EmptyState(QStringLiteral("import"), QStringLiteral("The queue is empty"),
                            QStringLiteral("Add files or a folder, or drop documents anywhere on this page. PDF, "
                                           "DOCX, EPUB, HTML, Markdown, and plain text are supported."),
                            Action{QStringLiteral("Add files"), [this] { add_files(); }});
    // Kept at its own height below the options: stretched, the card spreads its few lines over the whole pane.
    layout->addWidget(empty_, 1, Qt::AlignTop);

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("ImportProgress"));
    progress_->setTextVisible(true);
    progress_->hide();
    layout->addWidget(progress_);

    start_button_ = action_button(
        QStringLiteral("Start queued imports"), QStringLiteral("arrow-right"), [this] { start(); }, true);
    QPushButton* cancel_button =
        action_button(QStringLiteral("Cancel remaining"), QStringLiteral("close"), [this] { cancel(); });
    cancel_button->setObjectName(QStringLiteral("ImportCancel"));
    QPushButton* remove =
        action_button(QStringLiteral("Remove selected"), QStringLiteral("trash"), [this] { remove_selected(); });
    remove->setObjectName(QStringLiteral("ImportRemove"));
    QPushButton* retry =
        action_button(QStringLiteral("Retry failed"), QStringLiteral("refresh"), [this] { retry_failed(); });
    retry->setObjectName(QStringLiteral("ImportRetry"));
    QHBoxLayout* actions = h_layout({start_button_, cancel_button, remove, retry}, 8);
    actions->addStretch();
    layout->addLayout(actions);

    status_ = label(QStringLiteral("Drop documents here to add them to the queue."), QStringLiteral("Faint"), true);
    layout->addWidget(status_);

    auto* packs = new Card(QStringLiteral("Content packs"),
                           QStringLiteral("A content pack is one JSON file listing lawful, freely available editions "
                                          "and public-domain recordings. Installing a pack adds them to the Library "
                                          "and the course reading catalog without touching your own records."));
    QPushButton* install =
        action_button(QStringLiteral("Install content pack"), QStringLiteral("library"), [this] { install_pack(); });
    install->setObjectName(QStringLiteral("ImportInstallPack"));
    QPushButton* remove_pack_button =
        action_button(QStringLiteral("Remove a pack"), QStringLiteral("trash"), [this] { remove_pack(); });
    remove_pack_button->setObjectName(QStringLiteral("Danger"));
    QHBoxLayout* pack_buttons = h_layout({install, remove_pack_button}, 8);
    pack_buttons->addStretch();
    packs->add_layout(pack_buttons);
    pack_line_ = label(QString(), QStringLiteral("Faint"), true);
    packs->add(pack_line_);
    layout->addWidget(packs);
}

bool ImportCenterPage::new_action() {
    add_files();
    return true;
}

void ImportCenterPage::refresh() {
    if (!guard([this] { fill(); })) {
        table_->setRowCount(0);
        table_->hide();
        empty_->show();
    }
    guard([this] { update_pack_line(); });
}

void ImportCenterPage::fill() {
    const Rows jobs = jobs_.list();
    {
        TableFiller filler(table_);
        table_->setRowCount(static_cast<int>(jobs.size()));
        for (int row = 0; row < jobs.size(); ++row) {
            const Row& job = jobs[row];
            QTableWidgetItem* source = cell(job.text(QStringLiteral("source_path")));
            source->setData(Qt::UserRole, job.integer(QStringLiteral("id")));
            table_->setItem(row, SOURCE, source);
            table_->setItem(row, TYPE, cell(job.text(QStringLiteral("import_kind"))));
            table_->setItem(row, STATUS, cell(job.text(QStringLiteral("status"))));
            table_->setItem(row, MESSAGE, cell(job.text(QStringLiteral("message"))));
        }
    }
    const bool empty = jobs.isEmpty();
    table_->setVisible(!empty);
    empty_->setVisible(empty);
}

void ImportCenterPage::update_pack_line() {
    if (packs_ == nullptr) {
        pack_line_->clear();
        return;
    }
    const QList<PackRecord> installed = packs_->installed();
    if (installed.isEmpty()) {
        pack_line_->setText(
            QStringLiteral("No packs installed. See docs/CONTENT_ROADMAP.md for vetted sources and "
                           "samples/content-packs for a working example file."));
        return;
    }
    QStringList names;
    for (const PackRecord& pack : installed) {
        names.append(pack_label(pack));
    }
    pack_line_->setText(QStringLiteral("Installed: ") + names.join(QStringLiteral(" \u00b7 ")));
}

// --- the queue ---

void ImportCenterPage::add_files() {
    guard([this] {
        const QStringList files =
            Prompts::open_files(this, QStringLiteral("Queue documents"), {}, DOCUMENT_FILE_FILTER);
        if (!files.isEmpty()) {
            queue_paths(files);
        }
    });
}

void ImportCenterPage::add_folder() {
    guard([this] {
        const QString folder = Prompts::directory(this, QStringLiteral("Queue a document folder"));
        if (!folder.isEmpty()) {
            queue_found(library_.supported_files(folder));
        }
    });
}

void ImportCenterPage::queue_found(const FoundFiles& found) {
    if (!found.unnamable.isEmpty()) {
        Q_EMIT notify(unnamable_files_message(found.unnamable), QStringLiteral("warning"));
    }
    queue_paths(found.files);
}

void ImportCenterPage::queue_paths(const QStringList& paths) {
    guard([this, &paths] {
        const QStringList supported = library_.registry().supported_extensions();
        QSet<QString> queued;
        for (const Row& job : jobs_.list()) {
            if (job.text(QStringLiteral("status")) == QUEUED) {
                queued.insert(job.text(QStringLiteral("source_path")));
            }
        }
        int added = 0;
        for (const QString& path : paths) {
            const QFileInfo info(path);
            const QString suffix = info.suffix().toLower();
            if (!info.isFile() || suffix.isEmpty() || !supported.contains(QLatin1Char('.') + suffix)) {
                continue;
            }
            const QString absolute = info.canonicalFilePath();
            if (absolute.isEmpty() || queued.contains(absolute)) {
                continue;
            }
            jobs_.add(absolute, suffix.toUpper());
            queued.insert(absolute);
            ++added;
        }
        if (added > 0) {
            Q_EMIT notify(QStringLiteral("Queued %1 document(s).").arg(added), QStringLiteral("info"));
        }
    });
    refresh();
}

void ImportCenterPage::retry_failed() {
    guard([this] {
        int requeued = 0;
        for (const Row& job : jobs_.list()) {
            const QString status = job.text(QStringLiteral("status"));
            if (status == FAILED || status == CANCELLED) {
                jobs_.set_status(job.integer(QStringLiteral("id")), QUEUED, {});
                ++requeued;
            }
        }
        Q_EMIT notify(QStringLiteral("Re-queued %1 file(s).").arg(requeued), QStringLiteral("info"));
    });
    refresh();
}

void ImportCenterPage::remove_selected() {
    guard([this] {
        const QList<QTableWidgetItem*> selected = table_->selectedItems();
        if (selected.isEmpty()) {
            return;
        }
        const QTableWidgetItem* source = table_->item(selected.first()->row(), SOURCE);
        if (source == nullptr) {
            return;
        }
        jobs_.remove(source->data(Qt::UserRole).toLongLong());
        refresh();
    });
}

// --- runs ---

void ImportCenterPage::start() {
    if (running()) {
        return;
    }
    guard([this] {
        QList<ImportFile> queued;
        for (const Row& job : jobs_.list()) {
            if (job.text(QStringLiteral("status")) == QUEUED) {
                queued.append({job.integer(QStringLiteral("id")), job.text(QStringLiteral("source_path"))});
            }
        }
        if (queued.isEmpty()) {
            Q_EMIT notify(QStringLiteral("Nothing is queued for import."), QStringLiteral("warning"));
            return;
        }
        for (const ImportFile& job : queued) {
            jobs_.set_status(job.id, IMPORTING, {});
        }
        refresh();
        progress_->setRange(0, static_cast<int>(queued.size()));
        progress_->setValue(0);
        progress_->setFormat(QStringLiteral("Starting\u2026"));
        progress_->show();
        start_button_->setEnabled(false);
        recognise_after_ = recognition_ != nullptr && recognise_->isChecked();
        run_after_id_ = recognise_after_ ? library_.newest_document_id() : 0;
        // The options are read now, not when the files were queued.
        import_run_.start_import(
            this, library_, std::move(queued), {managed_->isChecked(), tags_->text(), collection_->text()},
            {[this](const BatchStep& step) { on_progress(step); },
             [this](const BatchOutcome& outcome) { on_file_finished(outcome); }},
            [this](const BatchTotals& totals) { on_finished_all(totals); },
            [this](const QString& sentence) { on_run_failed(sentence); });
    });
}

void ImportCenterPage::cancel() {
    if (recognition_run_.cancel()) {
        status_->setText(QStringLiteral("Cancelling text recognition; the document in progress stays as it was."));
        return;
    }
    if (!import_run_.cancel()) {
        Q_EMIT notify(QStringLiteral("No import is running."), QStringLiteral("info"));
        return;
    }
    status_->setText(QStringLiteral("Cancellation requested; the current file will finish safely."));
}

void ImportCenterPage::on_progress(const BatchStep& step) {
    progress_->setValue(step.index - 1);
    progress_->setFormat(document_batch::import_progress(step));
    if (!import_run_.cancelled()) {
        status_->setText(QStringLiteral("Importing %1 of %2: %3").arg(step.index).arg(step.total).arg(step.name));
    }
}

void ImportCenterPage::on_file_finished(const BatchOutcome& outcome) {
    const qint64 job_id = outcome.id;
    const bool succeeded = outcome.succeeded;
    const QString& message = outcome.message;
    // A file the cancel reached before it started was not tried: it stays queued for the next run.
    const bool not_tried = !succeeded && message == document_batch::IMPORT_CANCELLED;
    if (not_tried) {
        ++left_queued_;
    }
    const QString status = not_tried ? QUEUED : (succeeded ? IMPORTED : FAILED);
    const QString stored_message = not_tried ? QString() : message;
    if (guard([&] { jobs_.set_status(job_id, status, stored_message); })) {
        // Only this job's row changes; the queue is read again once the run has ended.
        for (int row = 0; row < table_->rowCount(); ++row) {
            if (table_->item(row, SOURCE)->data(Qt::UserRole).toLongLong() == job_id) {
                TableFiller filler(table_);
                table_->setItem(row, STATUS, cell(status));
                table_->setItem(row, MESSAGE, cell(stored_message));
                break;
            }
        }
    }
    progress_->setValue(std::min(progress_->maximum(), progress_->value() + 1));
}

void ImportCenterPage::on_finished_all(const BatchTotals& totals) {
    progress_->hide();
    start_button_->setEnabled(true);
    const int succeeded = totals.succeeded;
    const int queued = left_queued_;
    left_queued_ = 0;
    const int failed = totals.failed - queued;
    if (queued > 0) {
        status_->setText(QStringLiteral("Import cancelled \u00b7 %1 imported \u00b7 %2 failed \u00b7 %3 left queued.")
                             .arg(succeeded)
                             .arg(failed)
                             .arg(queued));
    } else {
        status_->setText(QStringLiteral("Queue complete \u00b7 %1 imported \u00b7 %2 failed. Every file has an "
                                        "explicit result.")
                             .arg(succeeded)
                             .arg(failed));
    }
    QString message = QStringLiteral("Imported %1 document(s).").arg(succeeded);
    if (failed > 0) {
        message += QStringLiteral(" %1 failed.").arg(failed);
    }
    if (queued > 0) {
        message += QStringLiteral(" %1 left queued.").arg(queued);
    }
    Q_EMIT notify(message, failed > 0 || queued > 0 ? QStringLiteral("warning") : QStringLiteral("success"));
    Q_EMIT library_changed();
    refresh();
    if (recognise_after_) {
        guard([this] { recognise_flagged(); });
    }
}

void ImportCenterPage::on_run_failed(const QString& sentence) {
    progress_->hide();
    start_button_->setEnabled(true);
    left_queued_ = 0;
    recognise_after_ = false;
    status_->setText(sentence);
    Q_EMIT notify(sentence, QStringLiteral("danger"));
    Q_EMIT library_changed();
    refresh();
}

// --- text recognition after a run ---

void ImportCenterPage::enable_text_recognition(TextRecognitionService& recognition, SettingsStore& settings) {
    recognition_ = &recognition;
    settings_ = &settings;
    if (languages_ == nullptr) {
        languages_ = new RecognitionLanguagesButton(settings);
        languages_->setObjectName(QStringLiteral("ImportRecognitionLanguages"));
        recognition_row_->insertWidget(1, languages_);
    }
    recognise_->show();
}

bool ImportCenterPage::recognise_flagged() {
    recognise_after_ = false;
    QList<DocumentToRecognise> flagged;
    for (const Row& document : library_.document_summaries()) {
        if (document.integer(QStringLiteral("id")) > run_after_id_ && document.truth(QStringLiteral("ocr_suspected")) &&
            document.text(QStringLiteral("document_type")) == QStringLiteral("PDF")) {
            flagged.prepend({document.integer(QStringLiteral("id")), document.text(QStringLiteral("title"))});
        }
    }
    if (flagged.isEmpty()) {
        return false;
    }
    RecognitionOptions options;
    options.languages = RecognitionLanguagesButton::stored_languages(*settings_);
    TextRecognitionService::check_languages(options.languages);
    const qsizetype count = flagged.size();
    progress_->setRange(0, 0);
    progress_->setFormat(QStringLiteral("Recognising the text of %1 flagged PDF(s)\u2026").arg(count));
    progress_->show();
    start_button_->setEnabled(false);
    status_->setText(QStringLiteral("Recognising the text of %1 flagged PDF(s) in the background.").arg(count));
    recognition_run_.start_recognition(
        this, *recognition_, std::move(flagged), std::move(options),
        {[this](const BatchStep& step) { on_recognition_progress(step); },
         [this](const BatchOutcome& outcome) {
             if (!outcome.succeeded) {
                 Q_EMIT notify(outcome.message, QStringLiteral("warning"));
             }
         }},
        [this](const BatchTotals& totals) { on_recognition_finished(totals); },
        [this](const QString& sentence) {
            Q_EMIT notify(sentence, QStringLiteral("danger"));
            on_recognition_finished({});
        });
    return true;
}

void ImportCenterPage::on_recognition_progress(const BatchStep& step) {
    progress_->setRange(0, std::max(step.pages, 0));
    progress_->setValue(step.page);
    progress_->setFormat(document_batch::recognition_progress(step));
}

void ImportCenterPage::on_recognition_finished(const BatchTotals& totals) {
    progress_->hide();
    start_button_->setEnabled(true);
    QString message = QStringLiteral("Recognised the text of %1 document(s).").arg(totals.succeeded);
    if (totals.failed > 0) {
        message += totals.cancelled ? QStringLiteral(" %1 cancelled.").arg(totals.failed)
                                    : QStringLiteral(" %1 failed.").arg(totals.failed);
    }
    status_->setText(message);
    Q_EMIT notify(message, totals.failed > 0 ? QStringLiteral("warning") : QStringLiteral("success"));
    Q_EMIT library_changed();
}

// --- content packs ---

void ImportCenterPage::install_pack() {
    if (packs_ == nullptr) {
        return;
    }
    guard([this] {
        const QString path = Prompts::open_file(this, QStringLiteral("Install a content pack"), {}, PACK_FILTER);
        if (path.isEmpty()) {
            return;
        }
        PackResult result;
        try {
            result = packs_->install(path);
        } catch (...) {
            const QString sentence = failure_sentence(std::current_exception());
            Q_EMIT notify(sentence, QStringLiteral("danger"));
            Prompts::warning(this, QStringLiteral("Content pack not installed"), sentence);
            return;
        }
        Q_EMIT notify(QStringLiteral("Installed %1 \u00b7 %2 new, %3 updated, %4 recording(s).")
                          .arg(quoted(result.name))
                          .arg(result.added)
                          .arg(result.updated)
                          .arg(result.audio),
                      QStringLiteral("success"));
        Q_EMIT library_changed();
    });
    refresh();
}

void ImportCenterPage::remove_pack() {
    if (packs_ == nullptr) {
        return;
    }
    guard([this] {
        const QList<PackRecord> installed = packs_->installed();
        if (installed.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No content packs are installed."), QStringLiteral("info"));
            return;
        }
        QStringList lines;
        for (const PackRecord& pack : installed) {
            lines.append(pack_label(pack));
        }
        const std::optional<QString> choice =
            Prompts::item(this, QStringLiteral("Remove a content pack"), QStringLiteral("Installed packs"), lines, 0);
        const qsizetype index = choice ? lines.indexOf(*choice) : -1;
        if (index < 0) {
            return;
        }
        const PackRecord& pack = installed[index];
        const int removed = packs_->remove(pack.key);
        Q_EMIT notify(QStringLiteral("Removed %1 and %2 reading(s). Readings still used by a course were kept.")
                          .arg(quoted(pack.name))
                          .arg(removed),
                      QStringLiteral("info"));
        Q_EMIT library_changed();
    });
    refresh();
}

// --- drops ---

void ImportCenterPage::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ImportCenterPage::dropEvent(QDropEvent* event) {
    const DroppedUrls dropped = dropped_urls(*event->mimeData());
    event->acceptProposedAction();
    if (!dropped.links.isEmpty()) {
        Q_EMIT notify(dropped_links_message(dropped.links), QStringLiteral("warning"));
    }
    guard([this, &dropped] { queue_found(library_.expand_paths(dropped.paths)); });
}

}  // namespace quorel
