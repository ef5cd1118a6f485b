#pragma once

#include "database/row.h"
#include "ui/pages/reader/reader_text.h"
#include "ui/pages/reader_page.h"

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTextDocument;
class QTimer;

namespace quorel {

class LibraryService;
class SearchField;
class SettingsStore;

// The reading view of one imported document: its stored text page by page with page marks, an adjustable text
// size, find-in-text, the original file, and a remembered scroll position. Large documents are filled into the
// text document in slices after the first screen, so opening one never blocks the window for long. Its parts
// are found by their style roles: "Reader" (the text), "GlobalSearch" (find), "Faint" (the find status) and
// "Muted" (the facts line).
class DocumentViewer : public ReaderPage {
    Q_OBJECT

public:
    static constexpr int DEFAULT_FONT_PT = 12;
    static constexpr int MIN_FONT_PT = 8;
    static constexpr int MAX_FONT_PT = 22;
    static constexpr int POSITION_SAVE_MS = 1200;
    // Characters put in before the viewer is first shown: well over a screenful at any size.
    static constexpr qsizetype FIRST_FILL_CHARS = 40000;
    // Characters one background fill slice puts in. Qt lays out what a slice added before the next event, so
    // this bounds the time one slice keeps the interface thread (about 10 ms here), not the insertion alone.
    static constexpr qsizetype FILL_SLICE_CHARS = 20000;

    // Without a settings store the viewer starts at 12 pt and remembers nothing.
    DocumentViewer(LibraryService& library, qint64 document_id, SettingsStore* settings, QWidget* parent = nullptr);
    ~DocumentViewer() override;

    bool emit_context() override;
    // Brings the page's mark to the top of the view (filling the text in up to it) and keeps it there while the
    // text is laid out, until the reader is scrolled; a page the text does not mark is ignored. The remembered
    // position is not restored over it.
    void show_page(int page) override;
    // The page at the top of the view: the last page mark at or above it; 0 before the first mark or for text
    // without pages.
    int current_page() const;

    // Rebuilds the text from the stored chunks (first screen now, the rest in slices); resets to the top.
    void render();
    // One step smaller (-1) or larger (+1), held within 8 to 22 pt and stored; keeps the scroll-bar value.
    void adjust_font(int step);
    void find_next();
    void find_previous();
    void open_original();
    void remember_position(int value);
    void flush_position();
    void restore_position();
    // Puts in whatever is still waiting to be filled (find needs the whole text).
    void finish_fill();

    bool exists() const { return document_.has_value(); }
    bool filled() const { return next_piece_ >= pieces_.size(); }
    int font_size() const { return font_size_; }
    QString title() const;
    // The text as shown, paragraphs separated by "\n" (for tests and find).
    QString plain_text() const;

Q_SIGNALS:
    // The whole document is in the reader (after the last slice).
    void fill_finished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void reset_render();
    // The stored text (render() once the row is known to exist), or the sentence of a removed document.
    void render_text();
    void show_removed();
    // One block of the reader: a page mark or a paragraph.
    struct Piece {
        bool mark = false;
        QString text;
        int page = 0;  // of a page mark
    };

    void build_layout();
    void build_context();
    // Puts in whole pieces until `chars` characters are in (0: everything left).
    void fill(qsizetype chars);
    void fill_slice();
    void find(bool backward);
    // Moves the scroll bar to `value`, or as soon as the filled text is long enough.
    void scroll_to(int value);
    void try_scroll_target();
    void show_html(const QString& body);

    LibraryService& library_;
    SettingsStore* settings_;
    QTextBrowser* reader_ = nullptr;
    SearchField* find_field_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* open_button_ = nullptr;
    std::optional<Row> document_;
    int font_size_ = DEFAULT_FONT_PT;
    std::optional<int> pending_position_;
    QTimer* save_timer_ = nullptr;
    QTimer* fill_timer_ = nullptr;
    ContextPayload context_;

    QList<Piece> pieces_;
    qsizetype next_piece_ = 0;
    QTextCharFormat text_format_;
    QTextBlockFormat text_block_;
    QTextCharFormat mark_format_;
    QTextBlockFormat mark_block_;
    // (block number, page) of every page mark filled in, in order.
    QList<std::pair<int, int>> page_marks_;
    std::optional<int> scroll_target_;
    // The block of the page mark show_page keeps at the top; its place is measured anew at each try.
    std::optional<int> page_block_;
    bool page_requested_ = false;
    bool scrolling_ = false;
    bool removed_ = false;  // the document's row went away while the viewer was open
};

}  // namespace quorel
