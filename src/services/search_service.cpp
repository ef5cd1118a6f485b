#include "services/search_service.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <libstemmer.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quorel {

namespace {

// A term as the query cuts it; combining marks belong to their letter, so decomposed accents do not split a word.
const QRegularExpression& term_pattern() {
    static const QRegularExpression term(QStringLiteral("[\\p{L}\\p{M}\\p{N}_'\\-]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return term;
}

// A term of apostrophes, hyphens and underscores alone holds no token: as a phrase it would match nothing.
bool has_token(const QString& text) {
    static const QRegularExpression token(QStringLiteral("[\\p{L}\\p{N}]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return text.contains(token);
}

QString phrase(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

struct Token {
    enum Kind { Operand, Operator, Open, Close } kind;
    QString text;  // the operator, or the operand's text as typed
    QString expression;
};

// Words that share a stem: a word alone when no other form is indexed, else the forms ORed in parentheses.
QString word_expression(const QString& word, const FtsQueryOptions& options) {
    const QString folded = fold_word(word);
    QStringList forms{folded};
    // The index cuts a term with a hyphen, apostrophe or underscore into several tokens: that one stays a phrase.
    static const QRegularExpression single(QStringLiteral("^[\\p{L}\\p{N}]+$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    if (options.word_forms && single.match(folded).hasMatch()) {
        forms += options.word_forms(folded);
        forms.removeDuplicates();
    }
    if (forms.size() == 1) {
        return phrase(word);
    }
    std::sort(forms.begin(), forms.end());
    QStringList quoted;
    for (const QString& form : forms) {
        quoted.append(phrase(form));
    }
    return QLatin1Char('(') + quoted.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QList<Token> tokens_of(const QString& query, const FtsQueryOptions& options) {
    QList<Token> tokens;
    const qsizetype n = query.size();
    qsizetype i = 0;
    auto prefix_star = [&](qsizetype at) { return at < n && query[at] == QLatin1Char('*'); };
    while (i < n) {
        const QChar ch = query[i];
        if (ch == QLatin1Char('"')) {
            // A quote left open runs to the end of the query.
            const qsizetype close = query.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = close < 0 ? n : close;
            const QString inner = query.mid(i + 1, stop - i - 1);
            i = close < 0 ? n : close + 1;
            const bool prefix = prefix_star(i);
            i += prefix ? 1 : 0;
            if (has_token(inner)) {
                const QString star = prefix ? QStringLiteral("*") : QString();
                tokens.append({Token::Operand, phrase(inner.simplified()) + star, phrase(inner) + star});
            }
            continue;
        }
        if (ch == QLatin1Char('(') || ch == QLatin1Char(')')) {
            tokens.append({ch == QLatin1Char('(') ? Token::Open : Token::Close, ch, ch});
            ++i;
            continue;
        }
        const QRegularExpressionMatch match = term_pattern().match(query, i, QRegularExpression::NormalMatch,
                                                                   QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch()) {
            ++i;  // punctuation that is no query syntax
            continue;
        }
        const QString text = match.captured();
        i += text.size();
        const bool prefix = prefix_star(i);
        i += prefix ? 1 : 0;
        if (!prefix && (text == QLatin1String("AND") || text == QLatin1String("OR") || text == QLatin1String("NOT"))) {
            tokens.append({Token::Operator, text, text});
        } else if (has_token(text)) {
            tokens.append({Token::Operand, prefix ? text + QLatin1Char('*') : text,
                           prefix ? phrase(text) + QLatin1Char('*') : word_expression(text, options)});
        }
    }
    return tokens;
}

// Joins the tokens from `at` up to the matching close (or the end) into valid FTS5; empty when they hold no
// operand. Operators without an operand before and after them and unmatched parentheses are dropped.
QString group(const QList<Token>& tokens, qsizetype& at, bool nested, const QString& join, QList<FtsTerm>& terms) {
    QString out;
    QString pending;
    while (at < tokens.size()) {
        const Token& token = tokens[at++];
        QString operand;
        switch (token.kind) {
            case Token::Close:
                if (nested) {
                    return out;
                }
                continue;
            case Token::Operator:
                if (!out.isEmpty()) {
                    pending = token.text;
                }
                continue;
            case Token::Open: {
                const QString inner = group(tokens, at, true, join, terms);
                if (inner.isEmpty()) {
                    continue;
                }
                operand = QLatin1Char('(') + inner + QLatin1Char(')');
                break;
            }
            case Token::Operand:
                operand = token.expression;
                terms.append({token.text, token.expression});
                break;
        }
        out += out.isEmpty() ? operand
                             : QLatin1Char(' ') + (pending.isEmpty() ? join : pending) + QLatin1Char(' ') + operand;
        pending.clear();
    }
    return out;
}

struct StemmerDeleter {
    void operator()(sb_stemmer* stemmer) const { sb_stemmer_delete(stemmer); }
};

// What words of one family share: the -ify verbs and their -ification nouns get stems that differ by a last
// "i" (justifi, justif), so that "i" is left out.
QString stem_key(const QString& stem) { return stem.endsWith(QLatin1String("ifi")) ? stem.chopped(1) : stem; }

}  // namespace

QString fold_word(const QString& word) {
    static const QRegularExpression marks(QStringLiteral("\\p{M}"), QRegularExpression::UseUnicodePropertiesOption);
    return word.normalized(QString::NormalizationForm_D).remove(marks).toLower();
}

QString english_stem(const QString& folded_word) {
    // A stemmer is not safe to share between threads.
    thread_local const std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer(sb_stemmer_new("english", "UTF_8"));
    const QByteArray word = folded_word.toUtf8();
    const sb_symbol* stem = sb_stemmer_stem(stemmer.get(), reinterpret_cast<const sb_symbol*>(word.constData()),
                                            static_cast<int>(word.size()));
    return stem ? QString::fromUtf8(reinterpret_cast<const char*>(stem), sb_stemmer_length(stemmer.get()))
                : folded_word;
}

FtsQuery normalize_fts_query(const QString& query, const FtsQueryOptions& options) {
    const QList<Token> tokens = tokens_of(query, options);
    FtsQuery result;
    qsizetype at = 0;
    const QString join = options.join == TermJoin::All ? QStringLiteral("AND") : QStringLiteral("OR");
    result.expression = group(tokens, at, false, join, result.terms);
    return result;
}

namespace {

// The stem key's indexed words, read from the vocabulary through a table of this connection alone, so that the
// schema stays as it is.
QStringList read_word_forms(Connection& connection, const QString& key) {
    connection.execute(QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS temp.search_vocab USING fts5vocab(main, search_index, 'row')"));
    // A stem begins every word that it stems from, except that its last letter can stand for another when it is
    // an e, i or y (hoping: hope, study: studi, skies: sky); the candidates are the indexed words that begin so.
    const bool replaced =
        key.endsWith(QLatin1Char('e')) || key.endsWith(QLatin1Char('i')) || key.endsWith(QLatin1Char('y'));
    const QString start = replaced && key.size() > 1 ? key.chopped(1) : key;
    QStringList forms;
    for (const Row& row :
         connection.query(QStringLiteral("SELECT term FROM temp.search_vocab WHERE term >= ?1 AND term < ?2"),
                          {start, start + QChar(0xFFFF)})) {
        const QString term = row.text(QStringLiteral("term"));
        if (stem_key(english_stem(term)) == key) {
            forms.append(term);
        }
    }
    return forms;
}

// The vocabulary read costs the doclists of every candidate word: tens of milliseconds for the stems of the
// commonest words (the, to, in). Its answers are kept for each library file until the index changes, which
// FTS5's structure record (a row of the index's own data table, rewritten by every write) shows.
class WordFormsCache {
public:
    QStringList forms(Connection& connection, const QString& key) {
        const QString file = QString::fromUtf8(sqlite3_db_filename(connection.handle(), "main"));
        const std::optional<Row> structure =
            connection.one(QStringLiteral("SELECT block FROM main.search_index_data WHERE id = 10"));
        const QByteArray version = structure ? structure->value(QStringLiteral("block")).toByteArray() : QByteArray();
        {
            const std::lock_guard lock(mutex_);
            Entry& entry = entries_[file];
            if (entry.version != version || entry.forms.size() > MAX_KEYS) {
                entry = Entry{version, {}};
            }
            const auto found = entry.forms.constFind(key);
            if (found != entry.forms.cend()) {
                return *found;
            }
        }
        QStringList read = read_word_forms(connection, key);
        const std::lock_guard lock(mutex_);
        Entry& entry = entries_[file];
        if (entry.version == version) {
            entry.forms.insert(key, read);
        }
        return read;
    }

private:
    static constexpr qsizetype MAX_KEYS = 20000;
    struct Entry {
        QByteArray version;
        QHash<QString, QStringList> forms;
    };
    std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

WordFormsCache& word_forms_cache() {
    static WordFormsCache cache;
    return cache;
}

}  // namespace

FtsQuery index_fts_query(Connection& connection, const QString& query, TermJoin join) {
    FtsQueryOptions options;
    options.join = join;
    options.word_forms = [&](const QString& folded) {
        return word_forms_cache().forms(connection, stem_key(english_stem(folded)));
    };
    return normalize_fts_query(query, options);
}

QList<SearchResult> SearchService::search(const QString& query, const std::optional<QString>& entity_type, int limit,
                                          int offset) const {
    const bool filtered = entity_type && !entity_type->isEmpty();
    // The best rows are chosen first with bare BM25 scores; snippets are then made for those rows only. The index
    // holds a document's text chunk by chunk: a document hit names the document and the chunk's page instead.
    const QString filter = filtered ? QStringLiteral(" AND entity_type = ?4") : QString();
    const QString sql =
        QStringLiteral(
            "SELECT s.entity_type, "
            "CASE WHEN s.entity_type = 'document' THEN c.document_id ELSE s.entity_id END AS entity_id, "
            "s.title, s.author, snippet(s.search_index, 4, '<mark>', '</mark>', ' … ', 24) AS snippet, "
            "CASE WHEN s.entity_type = 'document' THEN CAST(c.page_number AS TEXT) ELSE s.location END "
            "AS location, t.score AS rank FROM (SELECT rowid AS hit, bm25(search_index, 4.0, 2.0, 1.0, 0.5) "
            "AS score FROM search_index WHERE search_index MATCH ?1%1 ORDER BY score, rowid LIMIT ?2 OFFSET ?3) "
            "AS t JOIN search_index AS s ON s.rowid = t.hit "
            "LEFT JOIN document_chunks AS c ON s.entity_type = 'document' AND c.id = s.entity_id "
            "WHERE s.search_index MATCH ?1 ORDER BY t.score, t.hit")
            .arg(filter);
    // Matching a chosen row again for its snippet costs FTS5 a lookup of every phrase, which a word's forms
    // multiply. With several phrases FTS5 sorts by the same rank itself and makes the snippets of the rows that
    // it returns; that sort costs more than SQLite's for a word found in most rows, so one or two phrases (the
    // commonest words) keep the first way.
    const QString ranked_sql =
        QStringLiteral(
            "SELECT t.entity_type, "
            "CASE WHEN t.entity_type = 'document' THEN c.document_id ELSE t.entity_id END AS entity_id, "
            "t.title, t.author, t.snippet, "
            "CASE WHEN t.entity_type = 'document' THEN CAST(c.page_number AS TEXT) ELSE t.location END "
            "AS location, t.score AS rank FROM (SELECT rowid AS hit, entity_type, entity_id, title, author, "
            "location, snippet(search_index, 4, '<mark>', '</mark>', ' … ', 24) AS snippet, rank AS score "
            "FROM search_index WHERE search_index MATCH ?1 AND rank MATCH 'bm25(4.0, 2.0, 1.0, 0.5)'%1 "
            "ORDER BY rank LIMIT ?2 OFFSET ?3) AS t "
            "LEFT JOIN document_chunks AS c ON t.entity_type = 'document' AND c.id = t.entity_id "
            "ORDER BY t.score, t.hit")
            .arg(filter);
    const std::optional<Rows> rows = db_->connect([&](Connection& connection) -> std::optional<Rows> {
        const FtsQuery fts = index_fts_query(connection, query);
        if (fts.expression.isEmpty()) {
            return std::nullopt;
        }
        QVariantList parameters{fts.expression, limit, offset};
        if (filtered) {
            parameters.append(*entity_type);
        }
        constexpr qsizetype FEW_PHRASES = 2;
        return connection.query(fts.expression.count(QLatin1Char('"')) / 2 > FEW_PHRASES ? ranked_sql : sql,
                                parameters);
    });
    if (!rows) {
        return {};
    }

    QList<SearchResult> results;
    results.reserve(rows->size());
    for (const Row& row : *rows) {
        // A document entry whose chunk is gone points at nothing to open.
        if (row.is_null(QStringLiteral("entity_id"))) {
            continue;
        }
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

SearchCount SearchService::count(const QString& query, const std::optional<QString>& entity_type) const {
    const bool filtered = entity_type && !entity_type->isEmpty();
    // Rows as search() gives them: a document entry whose chunk is gone is not a hit.
    const QString sql = QStringLiteral(
                            "SELECT COUNT(*) AS n, COUNT(DISTINCT c.document_id) AS documents FROM search_index AS s "
                            "LEFT JOIN document_chunks AS c ON s.entity_type = 'document' AND c.id = s.entity_id "
                            "WHERE s.search_index MATCH ?1 AND (s.entity_type <> 'document' OR c.id IS NOT NULL)%1")
                            .arg(filtered ? QStringLiteral(" AND s.entity_type = ?2") : QString());
    return db_->connect([&](Connection& connection) {
        SearchCount counted;
        const FtsQuery fts = index_fts_query(connection, query);
        if (fts.expression.isEmpty()) {
            return counted;
        }
        auto matching = [&](const QString& expression) {
            QVariantList parameters{expression};
            if (filtered) {
                parameters.append(*entity_type);
            }
            return *connection.one(sql, parameters);
        };
        const Row all = matching(fts.expression);
        counted.rows = all.integer(QStringLiteral("n"));
        counted.documents = all.integer(QStringLiteral("documents"));
        if (counted.rows == 0) {
            for (const FtsTerm& term : fts.terms) {
                if (!counted.unmatched.contains(term.text) &&
                    matching(term.expression).integer(QStringLiteral("n")) == 0) {
                    counted.unmatched.append(term.text);
                }
            }
        }
        return counted;
    });
}

qint64 SearchService::save_search(const QString& name, const QString& query) const {
    return db_->execute(QStringLiteral("INSERT INTO saved_searches (name, query) VALUES (?, ?)"), {name, query});
}

void SearchService::rebuild_index() const { db_->rebuild_search_index(); }

}  // namespace quorel
