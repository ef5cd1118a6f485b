#include "ui/pages/library/library_page.h"

#include "config/quoted.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/like_match.h"
#include "services/text_recognition_service.h"
#include "ui/components/card.h"
#include "ui/components/desktop_opener.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/pages/library/recognition_languages_button.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/page_names.h"
#include "ui/prompts.h"
#include "ui/workers/import_worker.h"
#include "ui/workers/recognition_worker.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

namespace {

const QString DOT = QStringLiteral(" \u00b7 ");
const QString FACT_SEPARATOR = QStringLiteral("&nbsp;\u00b7&nbsp;");

QString esc(const QString& text) { return text.toHtmlEscaped(); }

QString or_default(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

// A list item for a recording: its title linked to its address, then its duration (and narrator, coverage).
QString recording_item(const Row& audio, bool with_narrator) {
    QString item = QStringLiteral("<a href=\"%1\">%2</a>").arg(esc(audio.text("url")), esc(audio.text("title")));
    item += esc(DOT + audio.text("duration"));
    if (with_narrator) {
        if (!audio.text("narrator").isEmpty()) {
            item += esc(DOT + audio.text("narrator"));
        }
        if (!audio.text("coverage_note").isEmpty()) {
            item += QStringLiteral("<br><span class=\"muted\">%1</span>").arg(esc(audio.text("coverage_note")));
        }
    }
    return QStringLiteral("<li>%1</li>").arg(item);
}

QString recordings_list(const Rows& audio, bool with_narrator) {
    if (audio.isEmpty()) {
        return {};
    }
    QString html = QStringLiteral("<h4>Listen free</h4><ul>");
    for (const Row& recording : audio) {
        html += recording_item(recording, with_narrator);
    }
    return html + QStringLiteral("</ul>");
}

}  // namespace

LibraryPage::LibraryPage(LibraryService& library, CurriculumService& curriculum, QWidget* parent)
    : Page(parent), library_(library), curriculum_(curriculum) {
    setAcceptDrops(true);
    build();
    refresh();
}

LibraryPage::~LibraryPage() {
    // The worker must not outlive the services' users nor report to a half-destroyed page: stop it here, after
    // the file in progress.
    Worker::discard(worker_.data(), this);
    Worker::discard(recognizer_.data(), this);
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
    scope_->addItems(SCOPES);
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
    recognise_button_ =
        action_button(QStringLiteral("Recognise text"), QStringLiteral("document"), [this] { recognise_selected(); });
    recognise_button_->setObjectName(QStringLiteral("LibraryRecognise"));
    recognise_button_->setToolTip(QStringLiteral("Read the text of a scanned PDF's pages so that it can be searched"));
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

    detail_card_ = new Card;
    detail_ = new QTextBrowser;
    detail_->setObjectName(QStringLiteral("Flat"));
    detail_->setMinimumHeight(150);
    detail_->setOpenLinks(false);
    // Files dropped anywhere on the page are imports, never text.
    detail_->setAcceptDrops(false);
    detail_->viewport()->setAcceptDrops(false);
    connect(detail_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url == QUrl(RECOGNISE_LINK)) {
            recognise_selected();
        } else {
            DesktopOpener::open(url);
        }
    });
    detail_card_->add(detail_, 1);
    // Recognition sits with the document it acts on; shown for PDFs once recognition is enabled.
    recognition_row_ = new QWidget;
    recognition_row_->setObjectName(QStringLiteral("LibraryRecognitionRow"));
    recognition_toolbar_ = h_layout({recognise_button_});
    recognition_toolbar_->insertStretch(0, 1);
    recognition_row_->setLayout(recognition_toolbar_);
    recognition_row_->hide();
    detail_card_->add(recognition_row_);
    layout->addWidget(detail_card_, 2);

    progress_box_ = new QWidget;
    progress_box_->setObjectName(QStringLiteral("LibraryImportProgress"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("LibraryProgressBar"));
    progress_->setTextVisible(true);
    cancel_button_ =
        action_button(QStringLiteral("Cancel import"), QStringLiteral("close"), [this] { cancel_import(); });
    cancel_button_->setObjectName(QStringLiteral("LibraryCancelImport"));
    auto* progress_row = h_layout({progress_, cancel_button_});
    progress_row->setStretch(0, 1);
    progress_box_->setLayout(progress_row);
    progress_box_->hide();
    layout->addWidget(progress_box_);

    recognition_box_ = new QWidget;
    recognition_box_->setObjectName(QStringLiteral("LibraryRecognitionProgress"));
    recognition_bar_ = new QProgressBar;
    recognition_bar_->setObjectName(QStringLiteral("LibraryRecognitionBar"));
    recognition_bar_->setTextVisible(true);
    recognition_cancel_ =
        action_button(QStringLiteral("Cancel recognition"), QStringLiteral("close"), [this] { cancel_recognition(); });
    recognition_cancel_->setObjectName(QStringLiteral("LibraryCancelRecognition"));
    auto* recognition_row = h_layout({recognition_bar_, recognition_cancel_});
    recognition_row->setStretch(0, 1);
    recognition_box_->setLayout(recognition_row);
    recognition_box_->hide();
    layout->addWidget(recognition_box_);

    status_ = label(QStringLiteral("Drop supported files anywhere on this page to import them."),
                    QStringLiteral("Faint"), true);
    layout->addWidget(status_);
}

bool LibraryPage::new_action() {
    choose_files();
    return true;
}

void LibraryPage::refresh() {
    if (!guard([this] {
            reload();
            fill();
        })) {
        // A broken library shows the empty state rather than stale rows.
        documents_.clear();
        model_->set_entries({});
        table_->hide();
        detail_card_->hide();
        empty_->show();
    }
}

void LibraryPage::reload() {
    const Rows summaries = library_.document_summaries();
    QList<CachedDocument> documents;
    documents.reserve(summaries.size());
    for (const Row& row : summaries) {
        CachedDocument document;
        document.missing = row.truth(QStringLiteral("missing"));
        document.ocr = row.truth(QStringLiteral("ocr_suspected"));
        document.recognised = TextRecognitionService::has_recognised_tag(row.text(QStringLiteral("tags")));
        LibraryEntry& entry = document.entry;
        entry.target.kind = LibraryTarget::Kind::Document;
        entry.target.id = row.integer(QStringLiteral("id"));
        QString access = QStringLiteral("Missing file");
        if (!document.missing) {
            // Like the OCR hint, the recognised badge takes the reading status's place.
            access = document.ocr ? QStringLiteral("OCR suggested")
                     : document.recognised
                         ? RECOGNISED_BADGE
                         : or_default(row.text(QStringLiteral("reading_status")), QStringLiteral("Unread"));
        }
        if (!document.missing && !document.ocr && document.recognised) {
            entry.access_tone = QStringLiteral("success");
        }
        entry.cells = {row.text(QStringLiteral("title")),
                       row.text(QStringLiteral("author")),
                       row.text(QStringLiteral("document_type")),
                       row.text(QStringLiteral("collection_name")),
                       access,
                       row.text(QStringLiteral("source_path"))};
        document.title = like_fold(entry.cells[LibraryTableModel::TITLE]);
        document.author = like_fold(entry.cells[LibraryTableModel::AUTHOR]);
        document.tags = like_fold(row.text(QStringLiteral("tags")));
        documents.append(std::move(document));
    }
    documents_ = std::move(documents);
}

void LibraryPage::fill() {
    // The same documents list_documents(query) gives, without reading them again.
    const QString query = filter_->text();
    const QString pattern = like_fold(query);
    QList<const CachedDocument*> documents;
    documents.reserve(documents_.size());
    for (const CachedDocument& document : documents_) {
        if (query.isEmpty() || like_contains(document.title, pattern) || like_contains(document.author, pattern) ||
            like_contains(document.tags, pattern)) {
            documents.append(&document);
        }
    }
    const Rows catalog = curriculum_.catalog(query);

    QHash<qint64, const Row*> reading_of_document;
    QList<const Row*> editions;
    for (const Row& reading : catalog) {
        if (reading.is_null(QStringLiteral("document_id"))) {
            editions.append(&reading);
        } else {
            reading_of_document.insert(reading.integer(QStringLiteral("document_id")), &reading);
        }
    }

    const QString scope = scope_->currentText();
    const bool with_documents = scope != SCOPES[2];
    const bool with_editions = scope == SCOPES[0] || scope == SCOPES[2] || scope == SCOPES[3];
    const bool audio_only = scope == SCOPES[3];
    const bool attention_only = scope == SCOPES[4];

    QList<LibraryEntry> entries;
    entries.reserve(documents.size() + editions.size());
    qint64 shown_documents = 0;
    qint64 shown_editions = 0;
    qint64 with_audio = 0;
    if (with_documents) {
        for (const CachedDocument* document : documents) {
            const Row* reading = reading_of_document.value(document->entry.target.id, nullptr);
            const bool has_audio = reading != nullptr && reading->integer(QStringLiteral("audio_count")) > 0;
            if ((audio_only && !has_audio) || (attention_only && !document->missing && !document->ocr)) {
                continue;
            }
            LibraryEntry entry = document->entry;
            if (reading != nullptr) {
                entry.target.reading_id = reading->integer(QStringLiteral("id"));
                entry.target.audio_url = reading->text(QStringLiteral("audio_url"));
            }
            if (has_audio) {
                entry.cells[LibraryTableModel::TYPE] += QStringLiteral(" + audio");
            }
            entries.append(std::move(entry));
            ++shown_documents;
            with_audio += has_audio ? 1 : 0;
        }
    }
    if (with_editions) {
        for (const Row* reading : editions) {
            const bool has_audio = reading->integer(QStringLiteral("audio_count")) > 0;
            if (audio_only && !has_audio) {
                continue;
            }
            LibraryEntry entry;
            entry.target.kind = LibraryTarget::Kind::Reading;
            entry.target.id = reading->integer(QStringLiteral("id"));
            entry.target.slug = reading->text(QStringLiteral("slug"));
            entry.target.url = reading->text(QStringLiteral("url"));
            entry.target.audio_url = reading->text(QStringLiteral("audio_url"));
            entry.cells = {reading->text(QStringLiteral("title")),
                           reading->text(QStringLiteral("author")),
                           has_audio ? QStringLiteral("Linked book + audio") : QStringLiteral("Linked book"),
                           QStringLiteral("Course reading list"),
                           reading->text(QStringLiteral("access_type")),
                           entry.target.url};
            entries.append(std::move(entry));
            ++shown_editions;
            with_audio += has_audio ? 1 : 0;
        }
    }

    // The model keeps its sort and applies it to the new rows; the view need not sort them again.
    model_->set_entries(std::move(entries));
    status_->setText(QStringLiteral("%1 local document(s) \u00b7 %2 lawful linked edition(s) \u00b7 %3 with "
                                    "public-domain audio. Double-click a row to open it.")
                         .arg(shown_documents)
                         .arg(shown_editions)
                         .arg(with_audio));

    const bool empty = model_->rowCount() == 0;
    empty_->setVisible(empty);
    table_->setVisible(!empty);
    detail_card_->setVisible(!empty);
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
    const std::optional<LibraryTarget> target = selected_target();
    QString html;
    ContextPayload payload;
    selected_recognisable_ = false;
    if (target) {
        payload = target->kind == LibraryTarget::Kind::Document ? document_detail(*target, html)
                                                                : edition_detail(*target, html);
    }
    detail_->setHtml(html.isEmpty() ? QString() : rich_text(html));
    if (recognition_ != nullptr) {
        recognition_row_->setVisible(selected_recognisable_);
        recognise_button_->setEnabled(!recognition_running() && selected_recognisable_);
    }
    // A refresh in the background (after an import elsewhere, a theme switch) must not take over the context
    // panel of the page in front; the window asks for this page's context when it comes to the front.
    if (announce || isVisible()) {
        Q_EMIT context_changed(payload);
    }
}

ContextPayload LibraryPage::document_detail(const LibraryTarget& target, QString& html) {
    const std::optional<Row> found = library_.document(target.id);
    if (!found) {
        return {};
    }
    const Row& document = *found;
    const Rows audio = target.reading_id > 0 ? curriculum_.audio_resources(target.reading_id) : Rows{};
    const QString title = document.text(QStringLiteral("title"));
    const QString author = document.text(QStringLiteral("author"));
    const QString pages = document.is_null(QStringLiteral("page_count"))
                              ? QStringLiteral("\u2014")
                              : QString::number(document.integer(QStringLiteral("page_count")));
    const QString status = document.text(QStringLiteral("reading_status"));
    const QString citation = document.text(QStringLiteral("citation_info"));

    html = QStringLiteral("<h3>%1</h3>").arg(esc(title));
    html += QStringLiteral("<p><b>Author</b> %1%5<b>Format</b> %2%5<b>Pages</b> %3%5<b>Status</b> %4</p>")
                .arg(esc(or_default(author, QStringLiteral("Unspecified"))),
                     esc(document.text(QStringLiteral("document_type"))), esc(pages), esc(status), FACT_SEPARATOR);
    html += QStringLiteral("<p>%1</p>")
                .arg(esc(or_default(document.text(QStringLiteral("description")),
                                    QStringLiteral("Bundled or imported local text."))));
    html += QStringLiteral("<p><b>Source</b> %1</p>")
                .arg(esc(or_default(citation, document.text(QStringLiteral("source_path")))));
    html += recordings_list(audio, false);

    const bool missing = document.truth(QStringLiteral("missing"));
    const bool ocr = document.truth(QStringLiteral("ocr_suspected"));
    const bool recognised = TextRecognitionService::has_recognised_tag(document.text(QStringLiteral("tags")));
    const bool recognisable = can_recognise(document);
    selected_recognisable_ = recognisable;
    if (recognisable && ocr) {
        html += QStringLiteral(
                    "<p>This PDF looks like scanned pages without a text layer. <a href=\"%1\">Recognise "
                    "text</a> to make it searchable.</p>")
                    .arg(RECOGNISE_LINK);
    } else if (recognised) {
        html += QStringLiteral("<p>The text of its scanned pages was recognised.</p>");
    }
    ContextPayload payload;
    payload.title = title;
    payload.subtitle = or_default(author, QStringLiteral("Unspecified author"));
    payload.badges = {{document.text(QStringLiteral("document_type")), QStringLiteral("info")},
                      {status, tone_for_access(status)},
                      missing ? ContextPayload::Badge{QStringLiteral("Missing file"), QStringLiteral("danger")}
                              : ContextPayload::Badge{QString(), QString()},
                      ocr ? ContextPayload::Badge{QStringLiteral("OCR suggested"), QStringLiteral("warning")}
                          : ContextPayload::Badge{QString(), QString()}};
    if (recognised) {
        payload.badges.append({RECOGNISED_BADGE, QStringLiteral("success")});
    }
    payload.facts = {
        {QStringLiteral("Collection"), document.text(QStringLiteral("collection_name"))},
        {QStringLiteral("Pages"), pages},
        {QStringLiteral("Tags"), document.text(QStringLiteral("tags"))},
        {QStringLiteral("Imported"), document.text(QStringLiteral("imported_at"))},
        {QStringLiteral("Audio recordings"), audio.isEmpty() ? QVariant(QString()) : QVariant(audio.size())}};
    QPointer<LibraryPage> self(this);
    const qint64 id = target.id;
    payload.actions.append({QStringLiteral("Open in reader"), QStringLiteral("eye"), [self, id] {
                                if (self) {
                                    Q_EMIT self->open_document(id);
                                }
                            }});
    payload.actions.append({QStringLiteral("Open original file"), QStringLiteral("external"), [self] {
                                if (self) {
                                    self->open_source();
                                }
                            }});
    if (!target.audio_url.isEmpty()) {
        payload.actions.append({QStringLiteral("Listen (LibriVox)"), QStringLiteral("listen"), [self] {
                                    if (self) {
                                        self->listen();
                                    }
                                }});
    }
    if (recognisable) {
        payload.actions.append({QStringLiteral("Recognise text"), QStringLiteral("document"), [self] {
                                    if (self) {
                                        self->recognise_selected();
                                    }
                                }});
    }
    return payload;
}

ContextPayload LibraryPage::edition_detail(const LibraryTarget& target, QString& html) {
    const std::optional<ResourceDetail> found = curriculum_.resource_detail(target.id);
    if (!found) {
        return {};
    }
    const Row& resource = found->resource;
    const QString title = resource.text(QStringLiteral("title"));
    const QString author = resource.text(QStringLiteral("author"));
    const QString access = resource.text(QStringLiteral("access_type"));

    html = QStringLiteral("<h3>%1</h3>").arg(esc(title));
    html += QStringLiteral("<p><b>Author</b> %1%3<b>Access</b> %2</p>")
                .arg(esc(or_default(author, QStringLiteral("Unspecified"))), esc(access), FACT_SEPARATOR);
    html += QStringLiteral("<p>%1</p>").arg(esc(resource.text(QStringLiteral("edition_note"))));
    html += QStringLiteral("<p><b>Legal note</b> %1</p>").arg(esc(resource.text(QStringLiteral("license_note"))));
    html += QStringLiteral("<p><b>Topics</b> %1</p>").arg(esc(resource.text(QStringLiteral("topics"))));
    html += QStringLiteral("<p><a href=\"%1\">Open the legal source \u2192</a></p>")
                .arg(esc(resource.text(QStringLiteral("url"))));
    html += recordings_list(found->audio_resources, true);
    html += QStringLiteral("<h4>Assigned in</h4><ul>");
    if (found->course_uses.isEmpty()) {
        html += QStringLiteral("<li>Reference catalog</li>");
    }
    for (const Row& use : found->course_uses) {
        html += QStringLiteral("<li>%1</li>")
                    .arg(esc(QStringLiteral("%1, week %2: %3")
                                 .arg(use.text(QStringLiteral("code")), use.text(QStringLiteral("week_number")),
                                      use.text(QStringLiteral("reading_assignment")))));
    }
    html += QStringLiteral("</ul>");

    ContextPayload payload;
    payload.title = title;
    payload.subtitle = or_default(author, QStringLiteral("Unspecified author"));
    payload.badges = {{access, tone_for_access(access)},
                      found->audio_resources.isEmpty()
                          ? ContextPayload::Badge{QString(), QString()}
                          : ContextPayload::Badge{QStringLiteral("Audio available"), QStringLiteral("success")}};
    payload.facts = {{QStringLiteral("Edition"), resource.text(QStringLiteral("edition_note"))},
                     {QStringLiteral("Legal note"), resource.text(QStringLiteral("license_note"))},
                     {QStringLiteral("Topics"), resource.text(QStringLiteral("topics"))},
                     {QStringLiteral("Used in courses"),
                      found->course_uses.isEmpty() ? QVariant(QString()) : QVariant(found->course_uses.size())}};
    QPointer<LibraryPage> self(this);
    payload.actions.append({QStringLiteral("Open legal source"), QStringLiteral("external"), [self] {
                                if (self) {
                                    self->open_source();
                                }
                            }});
    if (!target.audio_url.isEmpty()) {
        payload.actions.append({QStringLiteral("Listen (LibriVox)"), QStringLiteral("listen"), [self] {
                                    if (self) {
                                        self->listen();
                                    }
                                }});
    }
    payload.actions.append({QStringLiteral("Go to Courses"), QStringLiteral("courses"), [self] {
                                if (self) {
                                    Q_EMIT self->navigate(page_names::COURSES);
                                }
                            }});
    return payload;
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
            start_batch(files, BatchKind::Files);
        }
    });
}

void LibraryPage::choose_folder() {
    guard([this] {
        const QString folder = Prompts::directory(this, QStringLiteral("Import a folder"));
        if (folder.isEmpty()) {
            return;
        }
        QStringList unnamable;
        const QStringList files = library_.supported_files(folder, &unnamable);
        if (!unnamable.isEmpty()) {
            Q_EMIT notify(unnamable_files_message(unnamable), QStringLiteral("warning"));
        }
        if (files.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No supported documents were found in that folder."),
                          QStringLiteral("warning"));
            return;
        }
        start_batch(files, BatchKind::Folder);
    });
}

void LibraryPage::import_paths(const QStringList& paths) {
    guard([this, &paths] {
        QStringList unnamable;
        const QStringList files = library_.expand_paths(paths, &unnamable);
        if (!unnamable.isEmpty()) {
            Q_EMIT notify(unnamable_files_message(unnamable), QStringLiteral("warning"));
        }
        if (files.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No supported documents were found in what you dropped."),
                          QStringLiteral("warning"));
            return;
        }
        start_batch(files, BatchKind::Files);
    });
}

bool LibraryPage::import_running() const { return !worker_.isNull(); }

void LibraryPage::start_batch(const QStringList& files, BatchKind kind) {
    if (import_running()) {
        Q_EMIT notify(QStringLiteral("An import is already running; wait for it to finish or cancel it."),
                      QStringLiteral("warning"));
        return;
    }
    batch_ = Batch{kind, {}, {}};
    QList<ImportJob> jobs;
    for (const QString& file : files) {
        const qint64 number = jobs.size() + 1;
        jobs.append({number, file});
        batch_.names.insert(number, QFileInfo(file).fileName());
    }
    auto* worker = new ImportWorker(library_, jobs, {}, this);
    worker_ = worker;
    connect(worker, &ImportWorker::progress, this, &LibraryPage::on_progress);
    connect(worker, &ImportWorker::file_finished, this, &LibraryPage::on_file_finished);
    connect(worker, &ImportWorker::finished_all, this, &LibraryPage::on_finished_all);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    progress_->setRange(0, static_cast<int>(jobs.size()));
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("Preparing the import\u2026"));
    cancel_button_->setEnabled(true);
    progress_box_->show();
    worker->start();
}

void LibraryPage::cancel_import() {
    if (!worker_) {
        Q_EMIT notify(QStringLiteral("No import is running."), QStringLiteral("info"));
        return;
    }
    worker_->cancel();
    cancel_button_->setEnabled(false);
    status_->setText(QStringLiteral("Cancellation requested; the current file will finish safely."));
}

void LibraryPage::on_progress(int index, int total, const QString& name) {
    progress_->setValue(index - 1);
    progress_->setFormat(QStringLiteral("Importing %1 of %2 \u00b7 %3").arg(index).arg(total).arg(name));
    if (cancel_button_->isEnabled()) {
        status_->setText(QStringLiteral("Importing %1 of %2: %3").arg(index).arg(total).arg(name));
    }
}

void LibraryPage::on_file_finished(qint64 job, bool succeeded, const QString& message) {
    progress_->setValue(std::min(progress_->maximum(), progress_->value() + 1));
    if (!succeeded) {
        batch_.failures.append(QStringLiteral("%1: %2").arg(batch_.names.value(job), message));
    }
}

void LibraryPage::on_finished_all(int succeeded, int failed) {
    guard([this, succeeded, failed] {
        worker_ = nullptr;  // it deletes itself once its thread has ended
        progress_box_->hide();
        const bool folder = batch_.kind == BatchKind::Folder;
        QString message = folder ? QStringLiteral("Imported %1 document(s) from the folder.").arg(succeeded)
                                 : QStringLiteral("Imported %1 document(s).").arg(succeeded);
        if (failed > 0) {
            message += folder ? QStringLiteral(" %1 could not be read.").arg(failed)
                              : QStringLiteral(" %1 failed.").arg(failed);
        }
        Q_EMIT notify(message, failed > 0 ? QStringLiteral("warning") : QStringLiteral("success"));
        if (failed > 0) {
            Prompts::warning(this,
                             folder ? QStringLiteral("Import completed with errors")
                                    : QStringLiteral("Some documents were not imported"),
                             batch_.failures.mid(0, MAX_FAILURE_LINES).join(QLatin1Char('\n')));
        }
        batch_ = Batch{};
        refresh();
    });
}

// --- text recognition ---

void LibraryPage::enable_text_recognition(TextRecognitionService& recognition, SettingsStore& settings) {
    recognition_ = &recognition;
    settings_ = &settings;
    if (languages_ == nullptr) {
        languages_ = new RecognitionLanguagesButton(settings);
        languages_->setObjectName(QStringLiteral("LibraryRecognitionLanguages"));
        // Beside Recognise text, so that the languages are chosen before a run.
        recognition_toolbar_->insertWidget(recognition_toolbar_->indexOf(recognise_button_), languages_);
    }
    show_detail();
}

bool LibraryPage::can_recognise(const Row& document) const {
    return recognition_ != nullptr && document.text(QStringLiteral("document_type")) == QStringLiteral("PDF");
}

bool LibraryPage::recognition_running() const { return !recognizer_.isNull(); }

void LibraryPage::recognise_selected() {
    guard([this] {
        const std::optional<LibraryTarget> target = selected_target();
        if (recognition_ == nullptr || !target || target->kind != LibraryTarget::Kind::Document) {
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
        if (!can_recognise(*document)) {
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
        RecognitionOptions options;
        options.languages = RecognitionWorker::languages(*settings_);
        // Said now, not after the pages were rendered.
        TextRecognitionService::check_languages(options.languages);
        auto* worker = new RecognitionWorker(*recognition_, {{target->id, title}}, options, this);
        recognizer_ = worker;
        recognition_message_.clear();
        connect(worker, &RecognitionWorker::progress, this, [this](int, int, int page, int pages, const QString& name) {
            on_recognition_progress(page, pages, name);
        });
        connect(worker, &RecognitionWorker::document_finished, this,
                [this](qint64, bool, const QString& message) { recognition_message_ = message; });
        connect(worker, &RecognitionWorker::finished_all, this,
                [this](int succeeded, int, bool cancelled) { on_recognition_finished(succeeded, cancelled); });
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        recognition_bar_->setRange(0, 0);
        recognition_bar_->setFormat(QStringLiteral("Preparing %1\u2026").arg(quoted(title)));
        recognition_cancel_->setEnabled(true);
        recognise_button_->setEnabled(false);
        recognition_box_->show();
        status_->setText(QStringLiteral("Recognising the text of %1 in the background.").arg(quoted(title)));
        worker->start();
    });
}

void LibraryPage::cancel_recognition() {
    if (!recognizer_) {
        Q_EMIT notify(QStringLiteral("No text recognition is running."), QStringLiteral("info"));
        return;
    }
    recognizer_->cancel();
    recognition_cancel_->setEnabled(false);
    status_->setText(QStringLiteral("Cancelling text recognition; the document stays as it was."));
}

void LibraryPage::on_recognition_progress(int page, int pages, const QString& title) {
    if (pages <= 0) {
        return;
    }
    recognition_bar_->setRange(0, pages);
    recognition_bar_->setValue(page);
    recognition_bar_->setFormat(QStringLiteral("Recognised page %1 of %2 \u00b7 %3").arg(page).arg(pages).arg(title));
}

void LibraryPage::on_recognition_finished(int succeeded, bool cancelled) {
    guard([this, succeeded, cancelled] {
        recognizer_ = nullptr;  // it deletes itself once its thread has ended
        recognition_box_->hide();
        if (succeeded > 0) {
            Q_EMIT notify(recognition_message_, QStringLiteral("success"));
        } else if (cancelled) {
            Q_EMIT notify(QStringLiteral("Text recognition was cancelled; the document is unchanged."),
                          QStringLiteral("info"));
        } else {
            Q_EMIT notify(recognition_message_, QStringLiteral("danger"));
        }
        refresh();
    });
}

void LibraryPage::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void LibraryPage::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    if (!paths.isEmpty()) {
        import_paths(paths);
    }
}

}  // namespace quorel
