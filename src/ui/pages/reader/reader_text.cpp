#include "ui/pages/reader/reader_text.h"

#include <QVariant>

#include <utility>

namespace quorel {

namespace {

qsizetype code_points(const QString& text) {
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isHighSurrogate()) {
            --count;
        }
    }
    return count;
}

QString label_of(const Row& chunk) {
    if (!chunk.is_null(QStringLiteral("page_number"))) {
        return QStringLiteral("Page %1").arg(chunk.integer(QStringLiteral("page_number")));
    }
    return chunk.text(QStringLiteral("section_heading"));
}

// What stood between two chunks of one page, from their offsets.
QString joint(const Row& previous, const Row& next) {
    if (previous.is_null(QStringLiteral("char_start")) || next.is_null(QStringLiteral("char_start"))) {
        return QStringLiteral(" ");
    }
    const qint64 previous_end =
        previous.integer(QStringLiteral("char_start")) + code_points(previous.text(QStringLiteral("chunk_text")));
    const qint64 gap = next.integer(QStringLiteral("char_start")) - previous_end;
    if (gap <= 0) {
        return {};
    }
    return gap == 1 ? QStringLiteral(" ") : QStringLiteral("\n");
}

bool same_page(const Row& a, const Row& b) {
    return a.value(QStringLiteral("page_number")) == b.value(QStringLiteral("page_number")) &&
           a.is_null(QStringLiteral("page_number")) == b.is_null(QStringLiteral("page_number"));
}

}  // namespace

QList<ReaderFlow> reader_flows(const Rows& chunks) {
    QList<ReaderFlow> flows;
    QString shown;  // the last mark shown
    const Row* previous = nullptr;
    for (const Row& chunk : chunks) {
        const QString label = label_of(chunk);
        const QString text = chunk.text(QStringLiteral("chunk_text"));
        if (previous == nullptr || (!label.isEmpty() && label != shown)) {
            const bool paged = !chunk.is_null(QStringLiteral("page_number"));
            flows.append(
                ReaderFlow{label, text, paged ? static_cast<int>(chunk.integer(QStringLiteral("page_number"))) : 0});
            if (!label.isEmpty()) {
                shown = label;
            }
        } else {
            ReaderFlow& flow = flows.last();
            flow.text += same_page(*previous, chunk) ? joint(*previous, chunk) : QStringLiteral("\n\n");
            flow.text += text;
        }
        previous = &chunk;
    }
    return flows;
}

QList<QString> reader_paragraphs(const QString& text) {
    QList<QString> paragraphs;
    auto keep = [&paragraphs](QString paragraph) {
        paragraph.remove(QLatin1Char('\r'));
        if (!paragraph.trimmed().isEmpty()) {
            paragraphs.append(std::move(paragraph));
        }
    };
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    qsizetype line_end;
    while ((line_end = text.indexOf(QLatin1Char('\n'), i)) >= 0) {
        // Only white space up to a second line break makes a blank line, which ends the paragraph.
        qsizetype j = line_end + 1;
        qsizetype after = -1;
        while (j < n && text.at(j).isSpace()) {
            if (text.at(j) == QLatin1Char('\n')) {
                after = j + 1;
            }
            ++j;
        }
        if (after >= 0) {
            keep(text.mid(start, line_end - start));
            start = after;
            i = after;
        } else {
            i = line_end + 1;
        }
    }
    keep(text.mid(start));
    return paragraphs;
}

}  // namespace quorel
