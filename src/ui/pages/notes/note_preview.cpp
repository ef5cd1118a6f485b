#include "ui/pages/notes/note_preview.h"

#include "ui/pages/notes/note_markdown.h"
#include "ui/pages/page_helpers.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTimer>

#include <algorithm>

namespace quorel {

namespace {

constexpr int PIECE_GAP = 10;

QTextFrameFormat piece_format() {
    QTextFrameFormat format;
    format.setBorder(0);
    format.setMargin(0);
    // The margins of a piece's first and last blocks do not reach past its frame: the frame keeps pieces apart.
    format.setBottomMargin(PIECE_GAP);
    format.setPadding(0);
    return format;
}

// The empty blocks the document keeps between frames take no room.
void collapse_separator(QTextCursor& cursor, int position) {
    QTextBlockFormat block;
    block.setLineHeight(0, QTextBlockFormat::FixedHeight);
    block.setTopMargin(0);
    block.setBottomMargin(0);
    QTextCharFormat text;
    text.setFontPointSize(1);
    cursor.setPosition(position);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(text);
}

}  // namespace

NotePreview::NotePreview(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    step_timer_ = new QTimer(this);
    step_timer_->setSingleShot(true);
    step_timer_->setInterval(0);
    connect(step_timer_, &QTimer::timeout, this, [this] { step(); });
    reset();
}

QVariant NotePreview::loadResource(int, const QUrl&) { return {}; }

void NotePreview::reset() {
    step_timer_->stop();
    target_.clear();
    pieces_.clear();
    document()->clear();
    // The palette's style once for the document, not parsed again for every piece.
    document()->setDefaultStyleSheet(rich_text_style());
    QTextCursor cursor(document());
    collapse_separator(cursor, 0);
}

void NotePreview::show_markdown(const QString& markdown) {
    target_ = markdown_chunks(markdown);
    step();
}

bool NotePreview::pending() const { return step_timer_->isActive(); }

void NotePreview::finish() {
    while (step_timer_->isActive()) {
        step_timer_->stop();
        step(true);
    }
}

void NotePreview::step(bool unbounded) {
    QElapsedTimer clock;
    clock.start();
    const qsizetype old_count = pieces_.size();
    const qsizetype new_count = target_.size();
    qsizetype prefix = 0;
    while (prefix < std::min(old_count, new_count) && pieces_[prefix].source == target_[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < std::min(old_count, new_count) - prefix &&
           pieces_[old_count - 1 - suffix].source == target_[new_count - 1 - suffix]) {
        ++suffix;
    }
    if (prefix == old_count && prefix == new_count) {
        return;
    }

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    int position = 0;
    if (prefix < old_count - suffix) {
        position = pieces_[prefix].frame->firstPosition() - 1;
        cursor.setPosition(position);
        cursor.setPosition(pieces_[old_count - suffix - 1].frame->lastPosition() + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (prefix > 0) {
        position = pieces_[prefix - 1].frame->lastPosition() + 1;
    }
    cursor.setPosition(position);
    QList<Piece> inserted;
    for (qsizetype i = prefix; i < new_count - suffix; ++i) {
        if (!inserted.isEmpty() && !unbounded && clock.elapsed() >= STEP_BUDGET_MS) {
            step_timer_->start();
            break;
        }
        QTextFrame* frame = cursor.insertFrame(piece_format());
        cursor.insertFragment(QTextDocumentFragment::fromHtml(
            QStringLiteral("<html><body>") + note_html(target_[i]) + QStringLiteral("</body></html>"), document()));
        inserted.append({target_[i], frame});
        cursor.setPosition(frame->lastPosition() + 1);
    }
    // Removing and inserting frames can leave a separator with another block's format.
    collapse_separator(cursor, position);
    for (const Piece& piece : inserted) {
        collapse_separator(cursor, piece.frame->lastPosition() + 1);
    }
    cursor.endEditBlock();
    pieces_ = pieces_.mid(0, prefix) + inserted + pieces_.mid(old_count - suffix);
}

}  // namespace quorel
