#pragma once

#include "database/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorel {

// One search hit. A document hit carries the document's id, and its page (from 1) as location when the text
// found has one.
struct SearchResult {
    QString entity_type;
    qint64 entity_id = 0;
    QString title;
    std::optional<QString> author;  // absent when the index row holds NULL
    QString snippet;                // raw indexed text with <mark>…</mark> around matches (not escaped)
    std::optional<QString> location;
    double rank = 0.0;  // BM25 score; smaller is better
};

// The FTS5 query for a user's query, or empty when there is nothing to search. Queries holding a double quote or
// a whole word AND/OR/NOT (any case) are passed through trimmed; otherwise every term is quoted and the terms
// are joined with " AND ".
QString normalize_fts_query(const QString& query);
// The query cut into terms (letters, digits, '_', '\'', '-' of any script), each quoted, joined by " AND ";
// empty when there are none. This is the form normalize_fts_query gives a query without FTS5 syntax.
QString fts_terms_query(const QString& query);

// Full-text queries over search_index.
class SearchService {
public:
    explicit SearchService(Database& db) : db_(&db) {}

    // Hits best first (a document once for each of its chunks that matches). An empty or blank `entity_type`
    // searches every type. A query FTS5 cannot parse fails with
    // InvalidInput carrying SQLite's message (nothing recorded); the query as passed goes into search_history
    // only after a successful search.
    QList<SearchResult> search(const QString& query, const std::optional<QString>& entity_type = std::nullopt,
                               int limit = 100, int offset = 0) const;
    // Stores a named search; returns the new saved_searches id.
    qint64 save_search(const QString& name, const QString& query) const;
    // Empties and refills the whole index from the library's rows (long: run it in the background).
    void rebuild_index() const;

private:
    Database* db_;
};

}  // namespace quorel
