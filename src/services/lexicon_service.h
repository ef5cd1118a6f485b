#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

// One Strong's entry, with the folded text that searches scan.
struct LexiconEntry {
    QString number;  // "G26", "H7225"
    QString lemma;
    QString translit;
    QString pron;
    QString derivation;
    QString definition;
    QString kjv;
    QString folded;  // fold() of number, lemma, transliteration, definition and KJV renderings
    int value = 0;   // the whole number of the digits of `number`, the sort key
};

// The Greek and Hebrew Strong's dictionaries from the lexicon folder of the resources. Each language's file is
// parsed once, on first use, with every entry's folded text computed then, so a search is a plain substring
// scan. Holds no widgets; used from the interface thread.
class LexiconService {
public:
    inline static const QStringList LANGUAGES{QStringLiteral("Greek"), QStringLiteral("Hebrew")};
    static constexpr int MAX_RESULTS = 200;

    // `folder` holds strongs-greek.json and strongs-hebrew.json; empty means resources_root()/lexicon.
    explicit LexiconService(const QString& folder = {});

    static QString file_name(const QString& language);
    QString file_path(const QString& language) const;

    // The language's entries in number order. A missing, unreadable or malformed file throws InvalidInput
    // naming the file (and is tried again on the next call).
    const QList<LexiconEntry>& entries(const QString& language);

    // Why a query cannot be searched (a single character that is no Strong's number, or no letter or digit
    // at all), or empty text when it can.
    static QString query_problem(const QString& query);

    // Positions in entries(language) of the matches: the one entry a Strong's number names ("G26", "26",
    // "g0026" in Greek), otherwise the entries whose folded text holds the folded query, at most `limit`, in
    // number order. An empty query gives the first `limit` entries; a query with a problem gives none.
    QList<int> search(const QString& language, const QString& query, int limit = MAX_RESULTS);

private:
    struct Language {
        QList<LexiconEntry> entries;
        QHash<QString, int> by_number;
    };
    const Language& load(const QString& language);

    QString folder_;
    QHash<QString, Language> loaded_;
};

}  // namespace quorel
