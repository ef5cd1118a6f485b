#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorel {

// One page of extracted text.
struct ExtractedPage {
    QString text;                    // the page's plain text, untrimmed
    std::optional<int> page_number;  // 1-based; absent for formats without pages
    QString heading;                 // section heading; importers leave it empty
};

// The characters of `text` as a reader counts them (code points: a surrogate pair is one), by which a page's
// text is judged too little to be real.
inline qsizetype code_points(const QString& text) {
    qsizetype count = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

// What one parse returns.
struct ImportResult {
    QString title;
    QString document_type;  // kind label stored in documents.document_type
    QList<ExtractedPage> pages;
    QMap<QString, QString> metadata;  // "author" (and "title" for DOCX)
    std::optional<int> page_count;    // paged formats only
    bool ocr_suspected = false;
    QStringList warnings;
};

}  // namespace quorel
