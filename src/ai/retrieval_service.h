#pragma once

#include "database/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorel {

// One retrieved passage: a document chunk with its document's title and author.
struct SourceChunk {
    qint64 chunk_id = 0;
    qint64 document_id = 0;
    QString document_title;
    QString author;
    std::optional<qint64> page_number;
    QString section_heading;
    QString text;

    // The title, then ", p. {page}" when the page is set and not 0, else ", {heading}" when there is one.
    QString reference() const;
};

// Finds the best-matching document chunks in the full-text index and builds the grounded prompt.
class RetrievalService {
public:
    static constexpr int DEFAULT_LIMIT = 8;

    explicit RetrievalService(const Database& database) : database_(database) {}

    // At most `limit` chunks matching any word of `query` (in the forms the index holds), best first (BM25 with
    // equal column weights). Only chunks of `document_ids` when that list is not empty. A query with nothing to
    // search gives an empty list. Throws DatabaseError.
    QList<SourceChunk> retrieve(const QString& query, const QList<qint64>& document_ids = {},
                                int limit = DEFAULT_LIMIT) const;

    // The prompt text: instructions, the numbered sources [S1]…, and the question.
    static QString build_grounded_prompt(const QString& question, const QList<SourceChunk>& sources,
                                         bool only_sources = true);

private:
    const Database& database_;
};

}  // namespace quorel
