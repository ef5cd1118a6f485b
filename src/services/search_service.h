#pragma once

#include "database/database.h"

#include <QList>
#include <QString>

#include <functional>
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

// How the words of a query without operators between them are joined.
enum class TermJoin {
    All,  // every word must occur (the search pages)
    Any,  // any word may occur, BM25 ranks rows with more of them first (the assistant's questions)
};

// One searched item of a query: a word, a word* prefix or a quoted phrase, as typed and in FTS5.
struct FtsTerm {
    QString text;
    QString expression;
};

struct FtsQuery {
    QString expression;  // empty when there is nothing to search
    QList<FtsTerm> terms;
};

struct FtsQueryOptions {
    TermJoin join = TermJoin::All;
    // The indexed words sharing a word's stem, given the word as the index folds it (lower case, no diacritics);
    // unset, every word is searched exactly as typed.
    std::function<QStringList(const QString& folded_word)> word_forms;
};

// The FTS5 query for a user's query. Understood: "quoted phrases" (exact; "a b"* is a phrase prefix), word*
// prefixes, the operators AND, OR, NOT (upper case) and parentheses. Words are cut as letters, digits, '_',
// '\'' and '-' of any script; a word that the index cuts into several tokens (co-eternal) is an exact phrase,
// one that it keeps whole matches its word_forms too. Everything else is dropped, as are operators without an
// operand on each side and unbalanced parentheses, so FTS5 never gets a query that it cannot parse.
FtsQuery normalize_fts_query(const QString& query, const FtsQueryOptions& options = {});

// A word as the index's tokenizer folds it: lower case, diacritics removed.
QString fold_word(const QString& word);
// The English Snowball stem of a folded word.
QString english_stem(const QString& folded_word);

// How many rows a query matches: all of them, and the documents among them; when none, which searched items of
// the query match nothing on their own (as typed).
struct SearchCount {
    qint64 rows = 0;
    qint64 documents = 0;
    QStringList unmatched;
};

// The FTS5 query for `query` with the word forms of the index that `connection` reads.
FtsQuery index_fts_query(Connection& connection, const QString& query, TermJoin join = TermJoin::All);

// Full-text queries over search_index.
class SearchService {
public:
    explicit SearchService(Database& db) : db_(&db) {}

    // Hits best first (a document once for each of its chunks that matches). An empty or blank `entity_type`
    // searches every type. The query as passed goes into search_history after the search.
    QList<SearchResult> search(const QString& query, const std::optional<QString>& entity_type = std::nullopt,
                               int limit = 100, int offset = 0) const;
    // The matching rows of `search` without a limit, counted.
    SearchCount count(const QString& query, const std::optional<QString>& entity_type = std::nullopt) const;
    // Stores a named search; returns the new saved_searches id.
    qint64 save_search(const QString& name, const QString& query) const;
    // Empties and refills the whole index from the library's rows (long: run it in the background).
    void rebuild_index() const;

private:
    Database* db_;
};

}  // namespace quorel
