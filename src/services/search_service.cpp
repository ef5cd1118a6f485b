#include "services/search_service.h"

#include "config/errors.h"
#include "database/database_error.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorel {

QString normalize_fts_query(const QString& query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // A quote or a whole-word operator in any case means the user writes FTS5 syntax.
    static const QRegularExpression operators(
        QStringLiteral("\\b(?:and|or|not)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (trimmed.contains(QLatin1Char('"')) || operators.match(trimmed).hasMatch()) {
        return trimmed;
    }
    return fts_terms_query(trimmed);
}

QString fts_terms_query(const QString& query) {
    // Combining marks belong to their letter, so decomposed accents do not split a word.
    static const QRegularExpression term(QStringLiteral("[\\p{L}\\p{M}\\p{N}_'\\-]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // A term of apostrophes, hyphens and underscores alone holds no token: as a phrase it would match nothing.
    static const QRegularExpression token(QStringLiteral("[\\p{L}\\p{N}]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    for (auto match = term.globalMatch(query); match.hasNext();) {
        const QString text = match.next().captured();
        if (text.contains(token)) {
            terms.append(QLatin1Char('"') + text + QLatin1Char('"'));
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

QList<SearchResult> SearchService::search(const QString& query, const std::optional<QString>& entity_type, int limit,
                                          int offset) const {
    const QString expression = normalize_fts_query(query);
    if (expression.isEmpty()) {
        return {};
    }
    const bool filtered = entity_type && !entity_type->isEmpty();
    // The best rows are chosen first with bare BM25 scores; snippets are then made for those rows only.
    const QString sql =
        QStringLiteral(
            "SELECT s.entity_type, s.entity_id, s.title, s.author, "
            "snippet(s.search_index, 4, '<mark>', '</mark>', ' … ', 24) AS snippet, s.location, "
            "t.score AS rank FROM (SELECT rowid AS hit, bm25(search_index, 4.0, 2.0, 1.0, 0.5) AS score "
            "FROM search_index WHERE search_index MATCH ?1%1 ORDER BY score, rowid LIMIT ?2 OFFSET ?3) "
            "AS t JOIN search_index AS s ON s.rowid = t.hit WHERE s.search_index MATCH ?1 "
            "ORDER BY t.score, t.hit")
            .arg(filtered ? QStringLiteral(" AND entity_type = ?4") : QString());
    QVariantList parameters{expression, limit, offset};
    if (filtered) {
        parameters.append(*entity_type);
    }

    Rows rows;
    try {
        rows = db_->query(sql, parameters);
    } catch (const DatabaseError& error) {
        // A query FTS5 cannot parse is the user's input error; other failures stay database errors.
        if (error.is_generic()) {
            throw InvalidInput(error.message());
        }
        throw;
    }

    QList<SearchResult> results;
    results.reserve(rows.size());
    for (const Row& row : rows) {
        SearchResult hit;
        hit.entity_type = row.text(QStringLiteral("entity_type"));
        hit.entity_id = row.integer(QStringLiteral("entity_id"));
        hit.title = row.text(QStringLiteral("title"));
        if (!row.is_null(QStringLiteral("author"))) {
            hit.author = row.text(QStringLiteral("author"));
        }
        hit.snippet = row.text(QStringLiteral("snippet"));
        if (!row.is_null(QStringLiteral("location"))) {
            hit.location = row.text(QStringLiteral("location"));
        }
        hit.rank = row.real(QStringLiteral("rank"));
        results.append(std::move(hit));
    }
    // Bookkeeping: a power cut may lose the last history rows, which is not worth a sync of the disk per search.
    db_->execute(QStringLiteral("INSERT INTO search_history (query) VALUES (?)"), {query}, Durability::Relaxed);
    return results;
}

qint64 SearchService::save_search(const QString& name, const QString& query) const {
    return db_->execute(QStringLiteral("INSERT INTO saved_searches (name, query) VALUES (?, ?)"), {name, query});
}

void SearchService::rebuild_index() const { db_->rebuild_search_index(); }

}  // namespace quorel
