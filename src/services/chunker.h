#pragma once

#include "importers/import_result.h"

#include <QList>
#include <QString>

namespace quorel {

// One chunk of a page: its text and its [start, end) offsets, in code points, in the page's trimmed text.
struct TextChunk {
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
};

inline constexpr qsizetype CHUNK_MAXIMUM = 1800;

// Splits a page's trimmed text into chunks of at most `maximum` code points, preferring to cut at the last
// U+0020 in the second half of the window.
QList<TextChunk> chunk_page(const ExtractedPage& page, qsizetype maximum = CHUNK_MAXIMUM);
QList<TextChunk> chunk_text(const QString& text, qsizetype maximum = CHUNK_MAXIMUM);

}  // namespace quorel
