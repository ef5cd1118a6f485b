#pragma once

#include "database/database.h"
#include "services/bible_books.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorel {

// Position (1 to 84) of a book code in BOOKS, or 0 when the code is not in the table.
int book_position(const QString& code);

// A typed reference resolved against one translation.
struct BibleReference {
    QString book;  // the stored book name
    int chapter = 0;
    std::optional<int> verse_start;
    std::optional<int> verse_end;
};

// Bible translations: dataset and verse-per-line imports, browsing, reference lookup and verse annotations.
// Every stored verse has one "bible" entry in search_index.
class BibleService {
public:
    // A typed reference: book (optional leading 1-4, then words of ASCII letters), chapter, optional
    // ":verse" with an optional "-" or en-dash range. Captures: 1 book, 2 chapter, 3 start verse, 4 end verse.
    static const QRegularExpression REFERENCE;
    // The same with an abbreviated book (BOOK_ABBREVIATIONS), which may end in a period: "Ps. 23", "1 Cor 13".
    static const QRegularExpression ABBREVIATED_REFERENCE;

    explicit BibleService(Database& database) : db_(database) {}

    // All translations ordered by name (character-code order).
    Rows translations() const;
    // Imports a CSV or JSON dataset with the columns book, chapter, verse, text (optional book_order and
    // verse_end) in one transaction; returns the new translation's id. Throws InvalidInput ("Bible row {n}: …")
    // or DatabaseError; a failure leaves nothing behind.
    qint64 import_file(const QString& path, const QString& name, const QString& abbreviation,
                       const QString& language = {}, const QString& license_notes = {},
                       const QString& source_attribution = {});
    // Imports a verse-per-line file ("GEN 1:1 text") in one transaction; the metadata is stored as given.
    qint64 import_vpl(const QString& path, const QString& name, const QString& abbreviation, const QString& language,
                      const QString& license_notes, const QString& source_attribution);
    // Deletes the translation, its verses and their index entries.
    void delete_translation(qint64 translation_id);
    // Book names in book order, ties in order of first appearance.
    QStringList books(qint64 translation_id) const;
    QList<int> chapters(qint64 translation_id, const QString& book) const;
    // Every column of the chapter's verses, by verse number.
    Rows passage(qint64 translation_id, const QString& book, int chapter) const;
    // Resolves "John 1:1", "1 Corinthians 15:3–8", "John 3", "Jn 3:16", "Ps. 23" to a stored book; throws
    // InvalidInput.
    BibleReference find_reference(const QString& reference, qint64 translation_id) const;
    // Writes the verse's annotation (the index entry is unchanged).
    void update_verse(qint64 verse_id, const QString& note, bool highlighted, bool bookmarked);

private:
    Database& db_;
};

}  // namespace quorel
