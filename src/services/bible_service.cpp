#include "services/bible_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "services/bible_abbreviations.h"
#include "services/dataset_reader.h"

#include <QHash>

#include <limits>

namespace quorel {

namespace {

const QString USAGE_MESSAGE = QStringLiteral("Use a reference such as John 1:1 or 1 Corinthians 15:3–8.");

const QString INSERT_TRANSLATION = QStringLiteral(
    "INSERT INTO bible_translations (name, abbreviation, language, license_notes, source_attribution) "
    "VALUES (?, ?, ?, ?, ?)");
const QString INSERT_VERSE = QStringLiteral(
    "INSERT INTO bible_verses (translation_id, book, book_order, chapter, verse, verse_end, text) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString INSERT_VERSE_INDEX = QStringLiteral(
    "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
    "VALUES ('bible', ?, ?, ?, ?, 'Bible', ?)");

QString reference_text(const QString& book, qint64 chapter, qint64 verse) {
    return QStringLiteral("%1 %2:%3").arg(book).arg(chapter).arg(verse);
}

// A record value as trimmed text; null and absent give empty text.
QString text_of(const DatasetRecord& record, const QString& column) {
    const QVariant value = record.value(column);
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    return value.toString().trimmed();
}

// One parsed verse-per-line record.
struct VplVerse {
    int book_order = 0;
    qint64 chapter = 0;
    qint64 verse = 0;
    QString text;
};

// Reads decimal digits starting at `pos`; false when there are none or the number does not fit.
bool read_number(const QString& line, qsizetype& pos, qint64& number) {
    const qsizetype start = pos;
    number = 0;
    while (pos < line.size() && line.at(pos).isDigit()) {
        const int digit = line.at(pos).digitValue();
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return false;
        }
        number = number * 10 + digit;
        ++pos;
    }
    return pos > start;
}

bool skip_space(const QString& line, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < line.size() && line.at(pos).isSpace()) {
        ++pos;
    }
    return pos > start;
}

// Matches "CODE chapter:verse text" over the whole line (code: three of A-Z and 0-9; the whitespace after the
// verse number belongs to the separator, the rest of the line is the text as it stands).
bool parse_vpl_line(const QString& line, QString& code, qint64& chapter, qint64& verse, QString& text) {
    if (line.size() < 3) {
        return false;
    }
    for (qsizetype i = 0; i < 3; ++i) {
        const char16_t c = line.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    qsizetype pos = 3;
    if (!skip_space(line, pos) || !read_number(line, pos, chapter)) {
        return false;
    }
    if (pos >= line.size() || line.at(pos) != u':') {
        return false;
    }
    ++pos;
    if (!read_number(line, pos, verse) || !skip_space(line, pos)) {
        return false;
    }
    code = line.left(3);
    text = line.mid(pos);
    return true;
}

// Runs an import; a constraint the data violates (an abbreviation in use, a repeated verse) is refused as bad
// input with the database's own text, after the unit of work has rolled back.
template <typename Work>
auto refusing_conflicts(Work&& work) {
    try {
        return work();
    } catch (const DatabaseError& error) {
        if (error.is_constraint()) {
            throw InvalidInput(error.message());
        }
        throw;
    }
}

bool is_blank(const QString& line) {
    for (const QChar c : line) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
}

}  // namespace

int book_position(const QString& code) {
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> table;
        for (std::size_t i = 0; i < BOOKS.size(); ++i) {
            table.insert(QString::fromLatin1(BOOKS[i].code), static_cast<int>(i) + 1);
        }
        return table;
    }();
    return positions.value(code, 0);
}

const QRegularExpression BibleService::REFERENCE(
    QStringLiteral("^\\s*((?:[1-4]\\s*)?[A-Za-z]+(?:\\s+[A-Za-z]+)*)\\s+([0-9]+)"
                   "(?::([0-9]+)(?:\\s*[-\u2013]\\s*([0-9]+))?)?\\s*$"),
    QRegularExpression::UseUnicodePropertiesOption);

const QRegularExpression BibleService::ABBREVIATED_REFERENCE(
    QStringLiteral("^\\s*((?:[1-4]\\s*)?[A-Za-z]+(?:\\s+[A-Za-z]+)*)(?:\\.\\s*|\\s+)([0-9]+)"
                   "(?::([0-9]+)(?:\\s*[-\u2013]\\s*([0-9]+))?)?\\s*$"),
    QRegularExpression::UseUnicodePropertiesOption);

Rows BibleService::translations() const {
    return db_.query(QStringLiteral("SELECT * FROM bible_translations ORDER BY name"));
}

qint64 BibleService::import_file(const QString& path, const QString& name, const QString& abbreviation,
                                 const QString& language, const QString& license_notes,
                                 const QString& source_attribution) {
    const QString clean_name = name.trimmed();
    const QString clean_abbreviation = abbreviation.trimmed();
    if (clean_name.isEmpty() || clean_abbreviation.isEmpty()) {
        throw InvalidInput(QStringLiteral("Translation name and abbreviation are required."));
    }
    if (license_notes.trimmed().isEmpty() || source_attribution.trimmed().isEmpty()) {
        throw InvalidInput(QStringLiteral("Licensing notes and source attribution are required for Bible imports."));
    }
    const QList<DatasetRecord> records = rows_from_file(path);
    if (!records.isEmpty()) {
        const DatasetRecord& first = records.first();
        for (const char* column : {"book", "chapter", "verse", "text"}) {
            if (!first.contains(QString::fromLatin1(column))) {
                throw InvalidInput(QStringLiteral("Bible data requires book, chapter, verse, and text columns."));
            }
        }
    }

    const QString book_column = QStringLiteral("book");
    const QString chapter_column = QStringLiteral("chapter");
    const QString verse_column = QStringLiteral("verse");
    const QString text_column = QStringLiteral("text");
    const QString order_column = QStringLiteral("book_order");
    const QString end_column = QStringLiteral("verse_end");

    return refusing_conflicts([&] {
        return db_.connect([&](Connection& connection) {
            const qint64 translation_id = connection.execute(
                INSERT_TRANSLATION, {clean_name, clean_abbreviation, language, license_notes, source_attribution});
            Statement& insert_verse = connection.prepare(INSERT_VERSE);
            Statement& insert_index = connection.prepare(INSERT_VERSE_INDEX);
            int row_number = 0;
            for (const DatasetRecord& record : records) {
                ++row_number;
                try {
                    const qint64 chapter = *to_integer(record.value(chapter_column), chapter_column);
                    const qint64 verse = *to_integer(record.value(verse_column), verse_column);
                    const qint64 book_order =
                        record.contains(order_column) ? *to_integer(record.value(order_column), order_column) : 0;
                    const QString text = text_of(record, text_column);
                    const QString book = text_of(record, book_column);
                    if (book.isEmpty() || text.isEmpty()) {
                        throw InvalidInput(QStringLiteral("book and text cannot be blank"));
                    }
                    const std::optional<qint64> verse_end = to_integer(record.value(end_column), end_column, true);
                    insert_verse.bind({translation_id, book, book_order, chapter, verse,
                                       verse_end ? QVariant(static_cast<qlonglong>(*verse_end)) : QVariant(), text});
                    const qint64 verse_id = insert_verse.run();
                    const QString reference = reference_text(book, chapter, verse);
                    insert_index.bind({verse_id, reference, clean_abbreviation, text, reference});
                    insert_index.run();
                } catch (const InvalidInput& error) {
                    throw InvalidInput(QStringLiteral("Bible row %1: %2").arg(row_number).arg(error.message()));
                } catch (const DatabaseError& error) {
                    throw InvalidInput(QStringLiteral("Bible row %1: %2").arg(row_number).arg(error.message()));
                }
            }
            return translation_id;
        });
    });
}

qint64 BibleService::import_vpl(const QString& path, const QString& name, const QString& abbreviation,
                                const QString& language, const QString& license_notes,
                                const QString& source_attribution) {
    return refusing_conflicts([&] {
        return db_.connect([&](Connection& connection) {
            // A whole translation's index rows go in at once: a larger page cache keeps the full-text index's
            // segment merges in memory instead of rewriting pages.
            connection.execute(QStringLiteral("PRAGMA cache_size = -65536"));
            const qint64 translation_id = connection.execute(
                INSERT_TRANSLATION, {name, abbreviation, language, license_notes, source_attribution});

            const QString content = read_utf8_file(path);
            QList<VplVerse> verses;
            verses.reserve(content.size() / 100);
            qsizetype start = 0;
            int line_number = 0;
            QString code;
            const qsizetype length = content.size();
            while (start < length) {
                qsizetype end = start;
                while (end < length && content.at(end) != u'\n' && content.at(end) != u'\r') {
                    ++end;
                }
                ++line_number;
                const QString line = content.mid(start, end - start);
                // LF, CR LF and CR each end one line.
                start = end + ((end + 1 < length && content.at(end) == u'\r' && content.at(end + 1) == u'\n') ? 2 : 1);

                VplVerse verse;
                if (!parse_vpl_line(line, code, verse.chapter, verse.verse, verse.text)) {
                    if (is_blank(line)) {
                        continue;
                    }
                    throw InvalidInput(QStringLiteral("Invalid VPL record at line %1.").arg(line_number));
                }
                verse.book_order = book_position(code);
                if (verse.book_order == 0) {
                    throw InvalidInput(QStringLiteral("Unknown book code %1 at line %2.").arg(code).arg(line_number));
                }
                verses.append(std::move(verse));
            }
            if (verses.isEmpty()) {
                throw InvalidInput(QStringLiteral("The VPL dataset contained no Bible verses."));
            }

            QList<QString> titles;
            titles.reserve(static_cast<qsizetype>(BOOKS.size()));
            for (const BibleBook& book : BOOKS) {
                titles.append(QString::fromUtf8(book.title));
            }
            Statement& insert_verse = connection.prepare(INSERT_VERSE);
            for (const VplVerse& verse : verses) {
                insert_verse.bind({translation_id, titles.at(verse.book_order - 1), verse.book_order,
                                   static_cast<qlonglong>(verse.chapter), static_cast<qlonglong>(verse.verse),
                                   QVariant(), verse.text});
                insert_verse.run();
            }
            // The index entries are made from the stored rows in row-id order, in one statement.
            connection.execute(
                QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                               "location) SELECT 'bible', id, book || ' ' || chapter || ':' || verse, ?, "
                               "text, 'Bible', book || ' ' || chapter || ':' || verse FROM bible_verses "
                               "WHERE translation_id = ? ORDER BY id"),
                {abbreviation, translation_id});
            return translation_id;
        });
    });
}

void BibleService::delete_translation(qint64 translation_id) {
    db_.connect([&](Connection& connection) {
        connection.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'bible' AND entity_id IN "
                                          "(SELECT id FROM bible_verses WHERE translation_id = ?)"),
                           {translation_id});
        connection.execute(QStringLiteral("DELETE FROM bible_translations WHERE id = ?"), {translation_id});
    });
}

QStringList BibleService::books(qint64 translation_id) const {
    QStringList names;
    const Rows rows = db_.query(QStringLiteral("SELECT book FROM bible_verses WHERE translation_id = ? GROUP BY book "
                                               "ORDER BY MIN(book_order), MIN(id)"),
                                {translation_id});
    for (const Row& row : rows) {
        names.append(row.text(QStringLiteral("book")));
    }
    return names;
}

QList<int> BibleService::chapters(qint64 translation_id, const QString& book) const {
    QList<int> numbers;
    const Rows rows = db_.query(QStringLiteral("SELECT DISTINCT chapter FROM bible_verses WHERE translation_id = ? "
                                               "AND book = ? ORDER BY chapter"),
                                {translation_id, book});
    for (const Row& row : rows) {
        numbers.append(static_cast<int>(row.integer(QStringLiteral("chapter"))));
    }
    return numbers;
}

Rows BibleService::passage(qint64 translation_id, const QString& book, int chapter) const {
    return db_.query(QStringLiteral("SELECT * FROM bible_verses WHERE translation_id = ? AND book = ? AND chapter = ? "
                                    "ORDER BY verse, id"),
                     {translation_id, book, chapter});
}

BibleReference BibleService::find_reference(const QString& reference, qint64 translation_id) const {
    const QRegularExpressionMatch full = REFERENCE.match(reference);
    const QRegularExpressionMatch match = full.hasMatch() ? full : ABBREVIATED_REFERENCE.match(reference);
    if (!match.hasMatch()) {
        throw InvalidInput(USAGE_MESSAGE);
    }
    const QString typed_book = match.captured(1);
    const QString code = abbreviation_code(typed_book);
    // A period is only ever part of an abbreviation: an unknown one does not parse.
    if (!full.hasMatch() && code.isEmpty()) {
        throw InvalidInput(USAGE_MESSAGE);
    }
    const auto number = [&](int group) -> std::optional<int> {
        const QString digits = match.captured(group);
        if (digits.isEmpty()) {
            return std::nullopt;
        }
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (!ok) {
            throw InvalidInput(USAGE_MESSAGE);
        }
        return value;
    };
    const QStringList stored_books = books(translation_id);
    // Full names first, exactly as typed; an abbreviation only when no stored name matches.
    QStringList wanted{book_key(typed_book)};
    if (const int position = book_position(code); position > 0) {
        wanted.append(book_key(QString::fromUtf8(BOOKS[position - 1].title)));
    }
    for (const QString& key : wanted) {
        for (const QString& stored : stored_books) {
            if (book_key(stored) == key) {
                return BibleReference{stored, *number(2), number(3), number(4)};
            }
        }
    }
    throw InvalidInput(QStringLiteral("%1 is not present in this translation.").arg(typed_book));
}

void BibleService::update_verse(qint64 verse_id, const QString& note, bool highlighted, bool bookmarked) {
    db_.execute(
        QStringLiteral("UPDATE bible_verses SET personal_note = ?, highlighted = ?, bookmarked = ? WHERE id = ?"),
        {note, highlighted ? 1 : 0, bookmarked ? 1 : 0, verse_id});
}

}  // namespace quorel
