#include "services/chunker.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quorel {

namespace {

bool is_space(char32_t c) { return QChar::isSpace(c); }

QString trimmed_slice(const std::u32string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && is_space(text[first])) {
        ++first;
    }
    while (last > first && is_space(text[last - 1])) {
        --last;
    }
    return QString::fromUcs4(text.data() + first, static_cast<qsizetype>(last - first));
}

}  // namespace

QList<TextChunk> chunk_text(const QString& text, qsizetype maximum) {
    QList<TextChunk> chunks;
    if (maximum <= 0) {
        return chunks;
    }
    // Offsets count code points, so the work is done on UTF-32.
    const std::u32string t = text.trimmed().toStdU32String();
    const qsizetype length = static_cast<qsizetype>(t.size());
    const qsizetype half = maximum / 2;
    qsizetype s = 0;
    while (s < length) {
        qsizetype e = std::min(s + maximum, length);
        if (e < length) {
            qsizetype p = e - 1;
            while (p >= s && t[static_cast<size_t>(p)] != U' ') {
                --p;
            }
            if (p >= s && p > s + half) {
                e = p;
            }
        }
        QString piece =
            trimmed_slice(std::u32string_view(t).substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
        if (!piece.isEmpty()) {
            chunks.append(TextChunk{std::move(piece), s, e});
        }
        s = e;
        while (s < length && is_space(t[static_cast<size_t>(s)])) {
            ++s;
        }
    }
    return chunks;
}

QList<TextChunk> chunk_page(const ExtractedPage& page, qsizetype maximum) { return chunk_text(page.text, maximum); }

}  // namespace quorel
