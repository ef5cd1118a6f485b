#include "ui/pages/notes/note_preview.h"

#include "ui/pages/notes/markdown_html.h"
#include "ui/pages/page_helpers.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <algorithm>

namespace quorel {

namespace {

QTextFrameFormat piece_format() {
    QTextFrameFormat format;
    format.setBorder(0);
    format.setMargin(0);
    format.setPadding(0);
    return format;
}

// The empty blocks the document keeps between frames take no room.
void collapse_separators(QTextDocument* document) {
    QTextCursor cursor(document);
    QTextBlockFormat block;
    block.setLineHeight(0, QTextBlockFormat::FixedHeight);
    block.setTopMargin(0);
    block.setBottomMargin(0);
    QTextCharFormat text;
    text.setFontPointSize(1);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(text);
}

}  // namespace

NotePreview::NotePreview(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    reset();
}

QVariant NotePreview::loadResource(int, const QUrl&) { return {}; }

void NotePreview::reset() {
    pieces_.clear();
    document()->clear();
    // The palette's style once for the document, not parsed again for every piece.
    const QString page = rich_text({});
    const qsizetype start = page.indexOf(QLatin1String("<style>")) + 7;
    document()->setDefaultStyleSheet(page.mid(start, page.indexOf(QLatin1String("</style>")) - start));
    collapse_separators(document());
}

void NotePreview::show_markdown(const QString& markdown) {
    const QStringList sources = markdown_chunks(markdown);
    const qsizetype old_count = pieces_.size();
    const qsizetype new_count = sources.size();
    qsizetype prefix = 0;
    while (prefix < std::min(old_count, new_count) && pieces_[prefix].source == sources[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < std::min(old_count, new_count) - prefix &&
           pieces_[old_count - 1 - suffix].source == sources[new_count - 1 - suffix]) {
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
        QTextFrame* frame = cursor.insertFrame(piece_format());
        cursor.insertFragment(QTextDocumentFragment::fromHtml(
            QStringLiteral("<html><body>") + markdown_html(sources[i]) + QStringLiteral("</body></html>"), document()));
        inserted.append({sources[i], frame});
        cursor.setPosition(frame->lastPosition() + 1);
    }
    cursor.endEditBlock();
    pieces_ = pieces_.mid(0, prefix) + inserted + pieces_.mid(old_count - suffix);
}

}  // namespace quorel
