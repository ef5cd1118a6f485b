#include "ui/pages/library/library_detail_card.h"

#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/text_recognition_service.h"
#include "ui/components/desktop_opener.h"
#include "ui/components/kit.h"
#include "ui/components/recognition_languages_button.h"
#include "ui/pages/library/library_catalog.h"
#include "ui/pages/page_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace quorel {

namespace {

const QString DOT = QStringLiteral(" \u00b7 ");

// A context-panel action that emits one of the card's signals while the card lives.
std::function<void()> while_alive(const QPointer<LibraryDetailCard>& self, void (LibraryDetailCard::*signal)()) {
    return [self, signal] {
        if (self) {
            Q_EMIT(self.data()->*signal)();
        }
    };
}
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

bool LibraryDetailCard::recognisable(const Row& document) {
    return document.text(QStringLiteral("document_type")) == QStringLiteral("PDF");
}

LibraryDetailCard::LibraryDetailCard(const LibraryService& library, const CurriculumService& curriculum,
                                     QWidget* parent)
    : Card({}, {}, parent), library_(library), curriculum_(curriculum) {
    text_ = new QTextBrowser;
    text_->setObjectName(QStringLiteral("Flat"));
    text_->setMinimumHeight(150);
    text_->setOpenLinks(false);
    // Files dropped anywhere on the page are imports, never text.
    text_->setAcceptDrops(false);
    text_->viewport()->setAcceptDrops(false);
    connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url == QUrl(RECOGNISE_LINK)) {
            Q_EMIT recognise_requested();
        } else {
            DesktopOpener::open(url);
        }
    });
    add(text_, 1);

    // Recognition sits with the document it acts on; shown for PDFs once recognition is enabled.
    recognise_button_ = action_button(QStringLiteral("Recognise text"), QStringLiteral("document"),
                                      [this] { Q_EMIT recognise_requested(); });
    recognise_button_->setObjectName(QStringLiteral("LibraryRecognise"));
    recognise_button_->setToolTip(QStringLiteral("Read the text of a scanned PDF's pages so that it can be searched"));
    recognition_row_ = new QWidget;
    recognition_row_->setObjectName(QStringLiteral("LibraryRecognitionRow"));
    recognition_toolbar_ = h_layout({recognise_button_});
    recognition_toolbar_->insertStretch(0, 1);
    recognition_row_->setLayout(recognition_toolbar_);
    recognition_row_->hide();
    add(recognition_row_);
}

void LibraryDetailCard::enable_recognition(SettingsStore& settings) {
    recognition_enabled_ = true;
    if (languages_ == nullptr) {
        languages_ = new RecognitionLanguagesButton(settings);
        languages_->setObjectName(QStringLiteral("LibraryRecognitionLanguages"));
        // Beside Recognise text, so that the languages are chosen before a run.
        recognition_toolbar_->insertWidget(recognition_toolbar_->indexOf(recognise_button_), languages_);
    }
    update_recognition_row();
}

void LibraryDetailCard::set_recognition_busy(bool busy) {
    recognition_busy_ = busy;
    update_recognition_row();
}

void LibraryDetailCard::update_recognition_row() {
    if (recognition_enabled_) {
        recognition_row_->setVisible(shown_recognisable_);
        recognise_button_->setEnabled(!recognition_busy_ && shown_recognisable_);
    }
}

ContextPayload LibraryDetailCard::show_target(const std::optional<LibraryTarget>& target) {
    QString html;
    ContextPayload payload;
    shown_recognisable_ = false;
    if (target) {
        payload = target->kind == LibraryTarget::Kind::Document ? document_detail(*target, html)
                                                                : edition_detail(*target, html);
    }
    text_->setHtml(html.isEmpty() ? QString() : rich_text(html));
    update_recognition_row();
    return payload;
}

ContextPayload LibraryDetailCard::document_detail(const LibraryTarget& target, QString& html) {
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
    const bool offered = recognition_enabled_ && recognisable(document);
    shown_recognisable_ = offered;
    if (offered && ocr) {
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
        payload.badges.append({LibraryCatalog::RECOGNISED_BADGE, QStringLiteral("success")});
    }
    payload.facts = {
        {QStringLiteral("Collection"), document.text(QStringLiteral("collection_name"))},
        {QStringLiteral("Pages"), pages},
        {QStringLiteral("Tags"), document.text(QStringLiteral("tags"))},
        {QStringLiteral("Imported"), document.text(QStringLiteral("imported_at"))},
        {QStringLiteral("Audio recordings"), audio.isEmpty() ? QVariant(QString()) : QVariant(audio.size())}};
    // The panel may call these after the card has gone.
    QPointer<LibraryDetailCard> self(this);
    const qint64 id = target.id;
    payload.actions.append({QStringLiteral("Open in reader"), QStringLiteral("eye"), [self, id] {
                                if (self) {
                                    Q_EMIT self->open_requested(id);
                                }
                            }});
    payload.actions.append({QStringLiteral("Open original file"), QStringLiteral("external"),
                            while_alive(self, &LibraryDetailCard::source_requested)});
    if (!target.audio_url.isEmpty()) {
        payload.actions.append({QStringLiteral("Listen (LibriVox)"), QStringLiteral("listen"),
                                while_alive(self, &LibraryDetailCard::listen_requested)});
    }
    if (offered) {
        payload.actions.append({QStringLiteral("Recognise text"), QStringLiteral("document"),
                                while_alive(self, &LibraryDetailCard::recognise_requested)});
    }
    return payload;
}

ContextPayload LibraryDetailCard::edition_detail(const LibraryTarget& target, QString& html) {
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
    QPointer<LibraryDetailCard> self(this);
    payload.actions.append({QStringLiteral("Open legal source"), QStringLiteral("external"),
                            while_alive(self, &LibraryDetailCard::source_requested)});
    if (!target.audio_url.isEmpty()) {
        payload.actions.append({QStringLiteral("Listen (LibriVox)"), QStringLiteral("listen"),
                                while_alive(self, &LibraryDetailCard::listen_requested)});
    }
    payload.actions.append({QStringLiteral("Go to Courses"), QStringLiteral("courses"),
                            while_alive(self, &LibraryDetailCard::courses_requested)});
    return payload;
}

}  // namespace quorel
