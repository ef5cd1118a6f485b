#include "ui/pages/reader/document_viewer.h"

#include "config/settings_store.h"
#include "services/library_service.h"
#include "ui/components/desktop_opener.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/reader/markdown_html.h"
#include "ui/theme/palette.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace quorel {

namespace {

const QString NO_TEXT = QStringLiteral("No extracted text is stored for this document.");
const QString REMOVED = QStringLiteral(
    "This document was removed from the library while it was open; its text is no "
    "longer stored. Close this tab.");

QString author_or_unspecified(const Row& document) {
    const QString author = document.text(QStringLiteral("author"));
    return author.isEmpty() ? QStringLiteral("Unspecified author") : author;
}

int mark_size(int font_size) { return std::max(7, font_size - 4); }

}  // namespace

DocumentViewer::DocumentViewer(LibraryService& library, qint64 document_id, SettingsStore* settings, QWidget* parent)
    : ReaderPage(document_id, parent), library_(library), settings_(settings) {
    setObjectName(QStringLiteral("DocumentViewer"));
    guard([&] { document_ = library_.document(document_id); });
    if (settings_ != nullptr) {
        font_size_ = static_cast<int>(
            std::clamp<qint64>(settings_->get_int("reader_font_size", DEFAULT_FONT_PT), MIN_FONT_PT, MAX_FONT_PT));
    }

    save_timer_ = new QTimer(this);
    save_timer_->setSingleShot(true);
    save_timer_->setInterval(POSITION_SAVE_MS);
    connect(save_timer_, &QTimer::timeout, this, &DocumentViewer::flush_position);
    fill_timer_ = new QTimer(this);
    fill_timer_->setSingleShot(true);
    fill_timer_->setInterval(0);
    connect(fill_timer_, &QTimer::timeout, this, [this] { guard([this] { fill_slice(); }); });

    build_layout();
    build_context();
    // The row was read a moment ago: the text goes in without asking again.
    guard([this] { render_text(); });

    QScrollBar* bar = reader_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!scrolling_) {
            // The reader moved on its own: a pending restore or page no longer applies.
            scroll_target_.reset();
            page_block_.reset();
        }
        remember_position(value);
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { try_scroll_target(); });
    QTimer::singleShot(0, this, [this] { restore_position(); });
}

DocumentViewer::~DocumentViewer() { flush_position(); }

QString DocumentViewer::title() const {
    return document_ ? document_->text(QStringLiteral("title")) : QStringLiteral("Document");
}

void DocumentViewer::build_layout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 20, 26, 18);
    layout->setSpacing(10);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(10);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    QLabel* title_label = label(title(), QStringLiteral("PageTitle"), true);
    titles->addWidget(title_label);
    QStringList fact_parts;
    if (document_) {
        fact_parts << author_or_unspecified(*document_) << document_->text(QStringLiteral("document_type"));
        if (const qint64 pages = document_->integer(QStringLiteral("page_count")); pages > 0) {
            fact_parts << QStringLiteral("%1 page(s)").arg(pages);
        }
    }
    QLabel* facts = label(fact_parts.join(QStringLiteral(" \u00b7 ")), QStringLiteral("Muted"), true);
    titles->addWidget(facts);
    heading->addLayout(titles, 1);

    QPushButton* smaller = action_button(QStringLiteral("Smaller"), QStringLiteral("minus"),
                                         [this] { guard([this] { adjust_font(-1); }); });
    smaller->setObjectName(QStringLiteral("ReaderSmaller"));
    QPushButton* larger =
        action_button(QStringLiteral("Larger"), QStringLiteral("plus"), [this] { guard([this] { adjust_font(1); }); });
    larger->setObjectName(QStringLiteral("ReaderLarger"));
    heading->addWidget(smaller, 0, Qt::AlignTop);
    heading->addWidget(larger, 0, Qt::AlignTop);
    if (document_) {
        open_button_ = action_button(QStringLiteral("Open original"), QStringLiteral("external"),
                                     [this] { guard([this] { open_original(); }); });
        open_button_->setObjectName(QStringLiteral("ReaderOpenOriginal"));
        heading->addWidget(open_button_, 0, Qt::AlignTop);
    }
    layout->addLayout(heading);

    auto* find_row = new QHBoxLayout();
    find_row->setSpacing(8);
    find_field_ = new SearchField(QStringLiteral("Search within this document\u2026"), this);
    connect(find_field_, &QLineEdit::returnPressed, this, [this] { guard([this] { find_next(); }); });
    QPushButton* previous = action_button(QStringLiteral("Previous"), QStringLiteral("chevron-left"),
                                          [this] { guard([this] { find_previous(); }); });
    previous->setObjectName(QStringLiteral("ReaderPrevious"));
    QPushButton* next = action_button(QStringLiteral("Next"), QStringLiteral("chevron-right"),
                                      [this] { guard([this] { find_next(); }); });
    next->setObjectName(QStringLiteral("ReaderNext"));
    status_ = label(QString(), QStringLiteral("Faint"));
    status_->setMinimumWidth(70);
    find_row->addWidget(find_field_, 1);
    find_row->addWidget(previous);
    find_row->addWidget(next);
    find_row->addWidget(status_);
    layout->addLayout(find_row);

    reader_ = new QTextBrowser(this);
    reader_->setObjectName(QStringLiteral("Reader"));
    reader_->setOpenLinks(false);
    reader_->setOpenExternalLinks(false);
    reader_->setUndoRedoEnabled(false);
    layout->addWidget(reader_, 1);
}

void DocumentViewer::build_context() {
    if (!document_) {
        return;
    }
    const Row& d = *document_;
    context_.title = d.text(QStringLiteral("title"));
    context_.subtitle = author_or_unspecified(d);
    const QString kind = d.text(QStringLiteral("document_type"));
    const QString status_text = d.text(QStringLiteral("reading_status"));
    context_.badges = {{kind, QStringLiteral("info")}, {status_text, tone_for_access(status_text)}};
    const qint64 pages = d.integer(QStringLiteral("page_count"));
    context_.facts = {
        {QStringLiteral("Collection"), d.text(QStringLiteral("collection_name"))},
        {QStringLiteral("Pages"), pages > 0 ? QVariant(pages) : QVariant(QStringLiteral("\u2014"))},
        {QStringLiteral("Tags"), d.text(QStringLiteral("tags"))},
        {QStringLiteral("File"), d.text(QStringLiteral("source_path"))},
    };
    context_.actions = {{QStringLiteral("Open original file"), QStringLiteral("external"),
                         [this] { guard([this] { open_original(); }); }}};
}

bool DocumentViewer::emit_context() {
    Q_EMIT context_changed(context_);
    return true;
}

// Stops a fill in progress and takes the text formats of the current size and theme.
void DocumentViewer::reset_render() {
    fill_timer_->stop();
    pieces_.clear();
    next_piece_ = 0;
    page_marks_.clear();
    scroll_target_.reset();
    page_block_.reset();

    const Palette& p = quorel::palette();
    text_format_ = QTextCharFormat();
    text_format_.setFontFamilies(QStringList{QStringLiteral("Georgia"), QStringLiteral("serif")});
    text_format_.setFontPointSize(font_size_);
    text_format_.setForeground(QColor(p.text));
    text_block_ = QTextBlockFormat();
    text_block_.setTopMargin(0);
    text_block_.setBottomMargin(12);
    text_block_.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    mark_format_ = QTextCharFormat();
    mark_format_.setFontFamilies(QStringList{QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    mark_format_.setFontPointSize(mark_size(font_size_));
    mark_format_.setForeground(QColor(p.faint));
    mark_block_ = QTextBlockFormat();
    mark_block_.setTopMargin(18);
    mark_block_.setBottomMargin(6);
}

void DocumentViewer::render() {
    // A reader left open while its document is removed says so instead of showing an empty page.
    if (document_ && !library_.document(document_id())) {
        show_removed();
        return;
    }
    render_text();
}

void DocumentViewer::show_removed() {
    reset_render();
    removed_ = true;
    if (open_button_ != nullptr) {
        open_button_->hide();
    }
    show_html(QStringLiteral("<p>") + REMOVED.toHtmlEscaped() + QStringLiteral("</p>"));
}

void DocumentViewer::render_text() {
    reset_render();
    const QList<ReaderFlow> flows = reader_flows(library_.document_chunks(document_id()));
    if (flows.isEmpty()) {
        show_html(QStringLiteral("<p>") + NO_TEXT.toHtmlEscaped() + QStringLiteral("</p>"));
        return;
    }
    if (document_ && document_->text(QStringLiteral("document_type")) == QLatin1String("Markdown")) {
        QString body;
        for (const ReaderFlow& flow : flows) {
            if (!flow.label.isEmpty()) {
                body += QStringLiteral("<p class=\"mark\">") + flow.label.toHtmlEscaped() + QStringLiteral("</p>");
            }
            body += markdown_html(flow.text);
        }
        show_html(body);
        return;
    }

    for (const ReaderFlow& flow : flows) {
        if (!flow.label.isEmpty()) {
            pieces_.append(Piece{true, flow.label, flow.page});
        }
        for (QString& paragraph : reader_paragraphs(flow.text)) {
            pieces_.append(Piece{false, std::move(paragraph)});
        }
    }
    reader_->clear();
    fill(FIRST_FILL_CHARS);
    // Text put in at the browser's own cursor carries that cursor along; reading starts at the top.
    reader_->setTextCursor(QTextCursor(reader_->document()));
    if (!filled()) {
        fill_timer_->start();
    }
    reader_->verticalScrollBar()->setValue(0);
}

void DocumentViewer::show_html(const QString& body) {
    const Palette& p = quorel::palette();
    const QString style =
        QStringLiteral(
            "body { color: %1; font-family: Georgia, serif; font-size: %2pt; }\n"
            "p, li { margin: 0 0 12px 0; line-height: 150%; }\n"
            "p.mark { color: %3; font-family: 'Segoe UI', sans-serif; font-size: %4pt; margin: 18px 0 6px 0; }\n"
            "h1, h2, h3, h4, h5, h6 { font-family: Georgia, serif; color: %1; margin: 18px 0 8px 0; }\n"
            "a { color: %5; text-decoration: none; }\n"
            "code, pre { font-family: Consolas, monospace; background-color: %6; }\n"
            "pre { margin: 0 0 12px 0; }\n"
            "blockquote { border-left: 3px solid %5; margin: 8px 0; padding: 2px 12px; color: %7; }\n"
            "table { border-collapse: collapse; margin: 0 0 12px 0; }\n"
            "th, td { border: 1px solid %8; padding: 4px 8px; }\n"
            "th { background-color: %6; }\n")
            .arg(p.text)
            .arg(font_size_)
            .arg(p.faint)
            .arg(mark_size(font_size_))
            .arg(p.accent, p.raised_alt, p.muted, p.border);
    reader_->setHtml(QStringLiteral("<html><head><style>\n") + style + QStringLiteral("</style></head><body>") + body +
                     QStringLiteral("</body></html>"));
    reader_->verticalScrollBar()->setValue(0);
    Q_EMIT fill_finished();
}

void DocumentViewer::fill(qsizetype chars) {
    if (filled()) {
        return;
    }
    QTextCursor cursor(reader_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    qsizetype put = 0;
    while (next_piece_ < pieces_.size()) {
        const Piece& piece = pieces_.at(next_piece_);
        const QTextBlockFormat& block = piece.mark ? mark_block_ : text_block_;
        const QTextCharFormat& format = piece.mark ? mark_format_ : text_format_;
        if (next_piece_ == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(format);
        } else {
            cursor.insertBlock(block, format);
        }
        // Inside a paragraph a line break stays a line break, not a new paragraph.
        QString text = piece.text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        cursor.insertText(text, format);
        if (piece.mark && piece.page > 0) {
            page_marks_.append({cursor.blockNumber(), piece.page});
        }
        ++next_piece_;
        put += text.size();
        if (chars > 0 && put >= chars) {
            break;
        }
    }
    cursor.endEditBlock();
    if (filled()) {
        Q_EMIT fill_finished();
    }
}

void DocumentViewer::fill_slice() {
    fill(FILL_SLICE_CHARS);
    if (!filled()) {
        fill_timer_->start();
    }
    try_scroll_target();
}

void DocumentViewer::finish_fill() {
    fill_timer_->stop();
    fill(0);
    try_scroll_target();
}

QString DocumentViewer::plain_text() const { return reader_->document()->toPlainText(); }

void DocumentViewer::adjust_font(int step) {
    font_size_ = std::clamp(font_size_ + step, MIN_FONT_PT, MAX_FONT_PT);
    if (settings_ != nullptr) {
        settings_->set("reader_font_size", font_size_);
    }
    const int noted = reader_->verticalScrollBar()->value();
    render();
    scroll_to(noted);
}

void DocumentViewer::find_next() { find(false); }

void DocumentViewer::find_previous() { find(true); }

void DocumentViewer::find(bool backward) {
    const QString text = find_field_->text().trimmed();
    if (text.isEmpty()) {
        status_->clear();
        return;
    }
    finish_fill();
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (!reader_->find(text, flags)) {
        QTextCursor cursor = reader_->textCursor();
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        reader_->setTextCursor(cursor);
        if (!reader_->find(text, flags)) {
            status_->setText(QStringLiteral("No match"));
            return;
        }
    }
    status_->clear();
}

void DocumentViewer::open_original() {
    if (!document_) {
        return;
    }
    if (!library_.document(document_id())) {
        Q_EMIT notify(QStringLiteral("This document is no longer in the library."), QStringLiteral("warning"));
        return;
    }
    DesktopOpener::open(QUrl::fromLocalFile(document_->text(QStringLiteral("source_path"))));
}

void DocumentViewer::remember_position(int value) {
    // While a restore waits for the text to grow, the place to keep is the one being restored.
    pending_position_ = scroll_target_ ? *scroll_target_ : value;
    save_timer_->start();
}

void DocumentViewer::flush_position() {
    if (!pending_position_ || settings_ == nullptr) {
        return;
    }
    const std::string key = std::to_string(document_id());
    const ordered_json positions = settings_->get("reader_positions", ordered_json::object());
    if (positions.is_object() && positions.contains(key) && positions[key] == *pending_position_) {
        return;
    }
    settings_->set_reader_position(document_id(), *pending_position_);
}

void DocumentViewer::restore_position() {
    if (settings_ == nullptr || page_requested_) {
        return;
    }
    const ordered_json positions = settings_->get("reader_positions", ordered_json::object());
    const std::string key = std::to_string(document_id());
    if (!positions.is_object() || !positions.contains(key) || !positions[key].is_number_integer()) {
        return;
    }
    if (const int value = positions[key].get<int>(); value > 0) {
        scroll_to(value);
    }
}

void DocumentViewer::scroll_to(int value) {
    scroll_target_ = value;
    remember_position(value);
    try_scroll_target();
}

void DocumentViewer::show_page(int page) {
    const auto piece =
        std::find_if(pieces_.cbegin(), pieces_.cend(), [page](const Piece& p) { return p.mark && p.page == page; });
    if (page <= 0 || piece == pieces_.cend()) {
        return;
    }
    while (next_piece_ <= piece - pieces_.cbegin()) {
        fill(FILL_SLICE_CHARS);
    }
    const auto mark = std::find_if(page_marks_.cbegin(), page_marks_.cend(),
                                   [page](const std::pair<int, int>& m) { return m.second == page; });
    if (mark == page_marks_.cend()) {
        return;
    }
    // Find starts from the page, too. (Placing the cursor scrolls, which drops any earlier target.)
    reader_->setTextCursor(QTextCursor(reader_->document()->findBlockByNumber(mark->first)));
    page_requested_ = true;
    page_block_ = mark->first;
    try_scroll_target();
}

int DocumentViewer::current_page() const {
    const int top = reader_->cursorForPosition(QPoint(0, 0)).blockNumber();
    int page = 0;
    for (const auto& [block, number] : page_marks_) {
        if (block > top) {
            break;
        }
        page = number;
    }
    return page;
}

void DocumentViewer::try_scroll_target() {
    if (page_block_) {
        // Where the mark is depends on the layout, which changes with the width until the reader is shown.
        const QTextBlock block = reader_->document()->findBlockByNumber(*page_block_);
        scroll_target_ = qRound(reader_->document()->documentLayout()->blockBoundingRect(block).top());
    }
    if (!scroll_target_) {
        return;
    }
    QScrollBar* bar = reader_->verticalScrollBar();
    // While the text is still being filled in, a place further down waits for it.
    if (bar->maximum() < *scroll_target_ && !filled()) {
        return;
    }
    scrolling_ = true;
    bar->setValue(*scroll_target_);
    scrolling_ = false;
    if (bar->value() == *scroll_target_ && !page_block_) {
        scroll_target_.reset();
    }
}

void DocumentViewer::showEvent(QShowEvent* event) {
    ReaderPage::showEvent(event);
    // Coming back to a reader whose document was removed meanwhile says so at once.
    if (document_ && !removed_) {
        guard([this] {
            if (!library_.document(document_id())) {
                show_removed();
            }
        });
    }
}

void DocumentViewer::hideEvent(QHideEvent* event) {
    flush_position();
    ReaderPage::hideEvent(event);
}

void DocumentViewer::closeEvent(QCloseEvent* event) {
    flush_position();
    ReaderPage::closeEvent(event);
}

}  // namespace quorel
