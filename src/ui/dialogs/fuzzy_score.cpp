#include "ui/dialogs/fuzzy_score.h"

#include <QList>

#include <algorithm>

namespace quorel {

namespace {

bool is_word_separator(char32_t c) {
    return c == U' ' || c == U'-' || c == U'\u00B7' || c == U'\u2014' || c == U':' || c == U'/';
}

}  // namespace

std::optional<int> fuzzy_score(const QString& query, const QString& text) {
    if (query.isEmpty()) {
        return 0;
    }
    // Positions count code points, not UTF-16 units.
    const QList<uint> needle = query.toLower().toUcs4();
    const QList<uint> haystack = text.toLower().toUcs4();

    const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    if (found != haystack.end()) {
        const int position = static_cast<int>(found - haystack.begin());
        return position == 0 ? -60 : position;
    }

    int penalty = 120;
    qsizetype search_from = 0;
    qsizetype previous = -2;
    for (const uint c : needle) {
        const qsizetype position = haystack.indexOf(c, search_from);
        if (position < 0) {
            return std::nullopt;
        }
        if (position != previous + 1) {
            penalty += 6;
        }
        if (position == 0 || is_word_separator(static_cast<char32_t>(haystack[position - 1]))) {
            penalty -= 3;
        }
        previous = position;
        search_from = position + 1;
    }
    return penalty;
}

}  // namespace quorel
