#include "services/like_match.h"

namespace quorel {

namespace {

// The end of the segment matched at `start` (a code point boundary), or -1. "_" takes one code point.
qsizetype match_at(QStringView text, qsizetype start, QStringView segment) {
    qsizetype at = start;
    for (qsizetype i = 0; i < segment.size(); ++i) {
        if (at >= text.size()) {
            return -1;
        }
        if (segment[i] == QLatin1Char('_')) {
            const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
            at += pair ? 2 : 1;
        } else if (segment[i] == text[at]) {
            ++at;
        } else {
            return -1;
        }
    }
    return at;
}

// The end of the leftmost match of the segment at or after `from`, or -1.
qsizetype find_segment(QStringView text, qsizetype from, QStringView segment) {
    if (!segment.contains(QLatin1Char('_'))) {
        const qsizetype found = text.indexOf(segment, from);
        return found < 0 ? -1 : found + segment.size();
    }
    for (qsizetype start = from; start < text.size(); ++start) {
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) {
            continue;  // inside a code point
        }
        const qsizetype end = match_at(text, start, segment);
        if (end >= 0) {
            return end;
        }
    }
    return -1;
}

}  // namespace

QString like_fold(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return folded;
}

bool like_contains(QStringView folded_text, QStringView folded_pattern) {
    // Between "%" the segments only have to appear in order, so the leftmost match of each is the best one.
    qsizetype position = 0;
    qsizetype from = 0;
    while (from <= folded_pattern.size()) {
        qsizetype cut = folded_pattern.indexOf(QLatin1Char('%'), from);
        if (cut < 0) {
            cut = folded_pattern.size();
        }
        const QStringView segment = folded_pattern.sliced(from, cut - from);
        if (!segment.isEmpty()) {
            position = find_segment(folded_text, position, segment);
            if (position < 0) {
                return false;
            }
        }
        from = cut + 1;
    }
    return true;
}

}  // namespace quorel
