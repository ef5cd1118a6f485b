#pragma once

#include "database/row.h"

#include <QList>
#include <QString>

namespace quorel {

// One page of a document as the reader shows it: its mark ("Page {n}", a section heading, or empty for text
// without pages) and the text of all its chunks joined into one flow.
struct ReaderFlow {
    QString label;
    QString text;
    int page = 0;  // the page number (from 1) the mark names; 0 for a section heading or text without pages
};

// Groups the chunk rows (page_number, section_heading, chunk_text, char_start, char_end, in reading order) into
// flows, one per run of chunks with the same mark. Within a page the chunks are joined as the text ran before it
// was cut: directly when the offsets touch (a cut inside a word), by a space after a cut at a single space, and
// by a line break where the cut swallowed more white space than that.
QList<ReaderFlow> reader_flows(const Rows& chunks);

// A flow's text cut into paragraphs at blank lines; the single line breaks inside a paragraph are kept as "\n".
QList<QString> reader_paragraphs(const QString& text);

}  // namespace quorel
