#include "services/bible_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "support/failure_of.h"
#include "support/temp_library.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

using testing::fixture;
using testing::TempLibrary;

using quorel::testing::failure_of;

// Everything a Bible import can write, to prove that a failed import left the database as it was.
struct Snapshot {
    qint64 translations, verses, index_rows, max_verse_id;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Database& db) {
    const Row row = *db.one(
        "SELECT (SELECT COUNT(*) FROM bible_translations) AS t, (SELECT COUNT(*) FROM bible_verses) AS v, "
        "(SELECT COUNT(*) FROM search_index) AS s, (SELECT IFNULL(MAX(id), 0) FROM bible_verses) AS m");
    return {row.integer("t"), row.integer("v"), row.integer("s"), row.integer("m")};
}

class BibleServiceTest : public ::testing::Test {
protected:
    TempLibrary library;
    BibleService bible{library.db()};

    qint64 import_csv(const QString& path, const QString& abbreviation = "TST") {
        return bible.import_file(path, "Test Bible", abbreviation, "en", "Public domain", "Test fixture");
    }
    qint64 import_sample_vpl(const QString& abbreviation = "WEB") {
        return bible.import_vpl(fixture("datasets/sample.vpl"), "World English Bible", abbreviation, "en",
                                "Public domain", "eBible.org");
    }
    // Fails with the message, and nothing of the import remains.
    void expect_rejected(const std::function<void()>& call, const QString& message) {
        const Snapshot before = snapshot(library.db());
        EXPECT_EQ(failure_of(call), message);
        EXPECT_EQ(snapshot(library.db()), before);
    }
};

TEST_F(BibleServiceTest, CsvImportStoresVersesAndIndexEntries) {
    const qint64 id = bible.import_file(fixture("datasets/bible_quoted.csv"), "  Test Bible ", " TST ", "en",
                                        "Public domain", "Fixture");
    const Row translation = bible.translations().first();
    EXPECT_EQ(translation.text("name"), "Test Bible");
    EXPECT_EQ(translation.text("abbreviation"), "TST");

    EXPECT_EQ(bible.books(id), QStringList({"Genesis", "John"}));
    const Rows genesis = bible.passage(id, "Genesis", 1);
    ASSERT_EQ(genesis.size(), 2);
    EXPECT_EQ(genesis[1].text("text"), "The earth was formless, \"empty\", and dark;\r\nthe Spirit hovered.");
    EXPECT_EQ(genesis[1].integer("book_order"), 1);
    EXPECT_TRUE(genesis[1].is_null("verse_end"));

    const auto entry = library.db().one("SELECT * FROM search_index WHERE entity_type = 'bible' AND entity_id = ?",
                                        {genesis[1].integer("id")});
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text("title"), "Genesis 1:2");
    EXPECT_EQ(entry->text("location"), "Genesis 1:2");
    EXPECT_EQ(entry->text("author"), "TST");
    EXPECT_EQ(entry->text("tags"), "Bible");
    EXPECT_EQ(entry->text("body"), genesis[1].text("text"));
    EXPECT_EQ(snapshot(library.db()).index_rows, 4);
}

TEST_F(BibleServiceTest, CsvImportRefusesBadInputAndLeavesNothing) {
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const QString blank_text = library.write_file("blank.csv", "book,chapter,verse,text\nRuth,1,1,   \n");
    const QString empty_order = library.write_file("order.csv", "book,chapter,verse,text,book_order\nRuth,1,1,x,\n");
    const QString bad_verse =
        library.write_file("verse.csv",
                           "book,chapter,verse,text\nRuth,1,1,a\nRuth,1,2,b\nRuth,1,3,c\nRuth,1,4,d\nRuth,1,5,e\n"
                           "Ruth,1,6,f\nRuth,1,7,g\nRuth,1,8,h\nRuth,1,9,i\nRuth,1,10,j\nRuth,1,11,k\nRuth,1,x,l\n");
    const QString bad_end = library.write_file("end.csv", "book,chapter,verse,text,verse_end\nRuth,1,1,a,b\n");
    const QString short_line = library.write_file("short.csv", "book,chapter,verse,text\nRuth,1\n");
    const Case cases[] = {
        {"missing_text_column", fixture("datasets/bible_missing_text.csv"),
         "Bible data requires book, chapter, verse, and text columns."},
        {"chapter_is_a_word", fixture("datasets/bible_bad_chapter.csv"), "Bible row 3: chapter must be an integer."},
        {"twelfth_verse", bad_verse, "Bible row 12: verse must be an integer."},
        {"empty_book_order_cell", empty_order, "Bible row 1: book_order must be an integer."},
        {"blank_text", blank_text, "Bible row 1: book and text cannot be blank"},
        {"bad_verse_end", bad_end, "Bible row 1: verse_end must be an integer."},
        {"short_line", short_line, "Bible row 1: verse must be an integer."},
        {"duplicate_verse", fixture("datasets/bible_duplicate_verse.csv"),
         "Bible row 2: UNIQUE constraint failed: bible_verses.translation_id, bible_verses.book, "
         "bible_verses.chapter, bible_verses.verse"},
        {"json_number", library.write_file("n.json", "12"), "JSON must contain a list of record objects."},
        {"json_chapter_true",
         library.write_file("true.json", R"([{"book": "Ruth", "chapter": true, "verse": 1, "text": "a"}])"),
         "Bible row 1: chapter must be an integer."},
        {"json_list_with_string", fixture("datasets/list_with_string.json"),
         "JSON must contain a list of record objects."},
        {"json_string", fixture("datasets/top_level_string.json"), "JSON must contain a list of record objects."},
        {"text_extension", library.write_file("bible.txt", "book,chapter,verse,text\n"),
         "Dataset files must be CSV or JSON."},
        {"not_utf8", fixture("datasets/bible_latin1.csv"), "bible_latin1.csv is not valid UTF-8 text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_rejected([&] { import_csv(c.path); }, c.message);
    }
}

TEST_F(BibleServiceTest, CsvImportChecksMetadataFirst) {
    const QString path = fixture("datasets/bible_quoted.csv");
    expect_rejected([&] { bible.import_file(path, " ", "TST", "", "PD", "src"); },
                    "Translation name and abbreviation are required.");
    expect_rejected([&] { bible.import_file(path, "Name", "", "", "PD", "src"); },
                    "Translation name and abbreviation are required.");
    expect_rejected([&] { bible.import_file(path, "Name", "TST", "", "  ", "src"); },
                    "Licensing notes and source attribution are required for Bible imports.");
    expect_rejected([&] { bible.import_file(path, "Name", "TST"); },
                    "Licensing notes and source attribution are required for Bible imports.");
}

TEST_F(BibleServiceTest, AbbreviationInUseIsRefusedWithDatabaseText) {
    import_csv(fixture("datasets/bible_quoted.csv"), "KJV");
    expect_rejected([&] { import_csv(fixture("datasets/bible_no_order.csv"), "KJV"); },
                    "UNIQUE constraint failed: bible_translations.abbreviation");
    expect_rejected([&] { import_sample_vpl("KJV"); }, "UNIQUE constraint failed: bible_translations.abbreviation");
}

TEST_F(BibleServiceTest, EmptyDatasetsCreateEmptyTranslations) {
    const qint64 header_only = import_csv(library.write_file("empty.csv", "book,chapter,verse,text\n"), "A");
    const qint64 other_object = import_csv(library.write_file("empty.json", "{\"other\": [{}]}"), "B");
    EXPECT_TRUE(bible.books(header_only).isEmpty());
    EXPECT_TRUE(bible.books(other_object).isEmpty());
    EXPECT_EQ(bible.translations().size(), 2);
}

TEST_F(BibleServiceTest, OptionalColumnsAndBookOrderOfFirstAppearance) {
    const qint64 id = import_csv(fixture("datasets/bible_no_order.csv"));
    EXPECT_EQ(bible.books(id), QStringList({"Ruth", "Jonah"}));
    EXPECT_EQ(bible.passage(id, "Ruth", 1).first().integer("book_order"), 0);
    EXPECT_EQ(bible.chapters(id, "Ruth"), QList<int>({1, 2}));

    const qint64 json_id = import_csv(fixture("datasets/bible_verses.json"), "JSN");
    EXPECT_EQ(bible.books(json_id), QStringList({"Psalms", "Romans"}));
    const Rows psalm = bible.passage(json_id, "Psalms", 23);
    ASSERT_EQ(psalm.size(), 2);
    EXPECT_TRUE(psalm[0].is_null("verse_end"));
    EXPECT_EQ(psalm[1].integer("verse_end"), 3);
    EXPECT_EQ(bible.passage(json_id, "Romans", 8).first().integer("verse"), 28);  // 28.0 gives 28

    const qint64 empty_end = import_csv(
        library.write_file("ends.csv", "book,chapter,verse,text,verse_end\nRuth,1,1,a,\nRuth,1,2,b,3\n"), "END");
    const Rows ruth = bible.passage(empty_end, "Ruth", 1);
    EXPECT_TRUE(ruth[0].is_null("verse_end"));
    EXPECT_EQ(ruth[1].integer("verse_end"), 3);
}

TEST_F(BibleServiceTest, TranslationsAreOrderedByCharacterCode) {
    bible.import_file(library.write_file("a.csv", "book,chapter,verse,text\n"), "apostolic", "A", "", "PD", "s");
    bible.import_file(library.write_file("b.csv", "book,chapter,verse,text\n"), "Zebra", "Z", "", "PD", "s");
    const Rows rows = bible.translations();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text("name"), "Zebra");
}

TEST_F(BibleServiceTest, VplImportStoresBooksInCanonicalOrder) {
    const qint64 id = import_sample_vpl();
    const QStringList books = bible.books(id);
    EXPECT_EQ(books, QStringList({"Genesis", "Song of Solomon", "Malachi", "Tobit", "Psalm 151", "2 Esdras", "Matthew",
                                  "John", "Romans", "1 Corinthians", "1 John", "Revelation"}));
    const Row tobit = bible.passage(id, "Tobit", 1).first();
    EXPECT_EQ(tobit.integer("book_order"), 40);
    EXPECT_EQ(bible.passage(id, "2 Esdras", 1).first().integer("book_order"), 55);
    EXPECT_EQ(bible.passage(id, "Revelation", 22).first().integer("book_order"), 84);
    EXPECT_EQ(bible.chapters(id, "Genesis"), QList<int>({1, 2}));

    const Snapshot after = snapshot(library.db());
    EXPECT_EQ(after.verses, 15);
    EXPECT_EQ(after.index_rows, 15);
    const auto entry =
        library.db().one("SELECT * FROM search_index WHERE entity_type = 'bible' AND search_index MATCH 'begotten'");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text("title"), "John 3:16");
    EXPECT_EQ(entry->text("location"), "John 3:16");
    EXPECT_EQ(entry->text("author"), "WEB");
    EXPECT_EQ(entry->text("tags"), "Bible");
}

TEST_F(BibleServiceTest, VplMetadataIsStoredAsGiven) {
    const qint64 id = bible.import_vpl(fixture("datasets/sample.vpl"), " Spaced ", " SP ", "", "", "");
    const Row row = bible.translations().first();
    EXPECT_EQ(row.integer("id"), id);
    EXPECT_EQ(row.text("name"), " Spaced ");
    EXPECT_EQ(row.text("abbreviation"), " SP ");
}

TEST_F(BibleServiceTest, VplLineGrammar) {
    struct Case {
        const char* name;
        QByteArray content;
        QString message;  // empty: accepted
        QString text;     // the stored text of GEN 1:1 when accepted
    };
    const Case cases[] = {
        {"tab_and_several_blanks", "GEN\t1:1 \t In the beginning  \n", "", "In the beginning  "},
        {"single_blank_gives_empty_text", "GEN 1:1 \n", "", ""},
        {"crlf_and_cr", "\r\nGEN 1:1 a\r\n\rGEN 1:2 b\r", "", "a"},
        {"bom_skipped", "\xEF\xBB\xBFGEN 1:1 a\n", "", "a"},
        {"ends_after_verse", "GEN 1:1 a\nGEN 1:2\n", "Invalid VPL record at line 2.", ""},
        {"lower_case_code", "gen 1:1 a\n", "Invalid VPL record at line 1.", ""},
        {"two_letter_code", "GE 1:1 a\n", "Invalid VPL record at line 1.", ""},
        {"verse_range", "GEN 1:1-2 a\n", "Invalid VPL record at line 1.", ""},
        {"leading_blank", " GEN 1:1 a\n", "Invalid VPL record at line 1.", ""},
        {"cr_counts_lines", "GEN 1:1 a\r\rnonsense\n", "Invalid VPL record at line 3.", ""},
        {"unknown_code", "GEN 1:1 a\n\nXYZ 1:1 b\n", "Unknown book code XYZ at line 3.", ""},
        {"blank_lines_only", "\n   \n\t\n\r\n", "The VPL dataset contained no Bible verses.", ""},
        {"empty_file", "", "The VPL dataset contained no Bible verses.", ""},
        {"repeated_verse", "GEN 1:1 a\nGEN 1:1 b\n",
         "UNIQUE constraint failed: bible_verses.translation_id, bible_verses.book, bible_verses.chapter, "
         "bible_verses.verse",
         ""},
        {"not_utf8", "GEN 1:1 caf\xE9\n", "case.vpl is not valid UTF-8 text.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = library.write_file("case.vpl", c.content);
        const auto import = [&] { return bible.import_vpl(path, "Case", c.name, "en", "PD", "test"); };
        if (c.message.isEmpty()) {
            const qint64 id = import();
            EXPECT_EQ(bible.passage(id, "Genesis", 1).first().text("text"), c.text);
        } else {
            expect_rejected(import, c.message);
        }
    }
}

TEST_F(BibleServiceTest, BlankVplFixtureLeavesNoTranslation) {
    expect_rejected([&] { bible.import_vpl(fixture("datasets/blank_lines.vpl"), "Blank", "BLK", "en", "PD", "test"); },
                    "The VPL dataset contained no Bible verses.");
    EXPECT_TRUE(bible.translations().isEmpty());
}

TEST_F(BibleServiceTest, ReferenceGrammar) {
    const qint64 id = import_sample_vpl();
    struct Case {
        const char* reference;
        QString book;  // empty: rejected with the usage message
        int chapter;
        std::optional<int> start;
        std::optional<int> end;
    };
    const Case cases[] = {
        {"John 1:1", "John", 1, 1, std::nullopt},
        {"John 3", "John", 3, std::nullopt, std::nullopt},
        {"1 Corinthians 15:3–8", "1 Corinthians", 15, 3, 8},
        {"1Corinthians 15:3 - 8", "1 Corinthians", 15, 3, 8},
        {"1corinthians 15:3", "1 Corinthians", 15, 3, std::nullopt},
        {"1 CORINTHIANS 15:3", "1 Corinthians", 15, 3, std::nullopt},
        {"Song of Solomon 2:1", "Song of Solomon", 2, 1, std::nullopt},
        {"  romans 8:28  ", "Romans", 8, 28, std::nullopt},
        {"1 John 4:8", "1 John", 4, 8, std::nullopt},
        // Abbreviations, with or without a period.
        {"Jn 3:16", "John", 3, 16, std::nullopt},
        {"Jn. 3:16", "John", 3, 16, std::nullopt},
        {"1 Cor 15:3–8", "1 Corinthians", 15, 3, 8},
        {"1Cor. 15", "1 Corinthians", 15, std::nullopt, std::nullopt},
        {"1 jn 4:8", "1 John", 4, 8, std::nullopt},
        {"Cant. 2:1", "Song of Solomon", 2, 1, std::nullopt},
        {"Song 2:1", "Song of Solomon", 2, 1, std::nullopt},
        {"2 Esd 1:1", "2 Esdras", 1, 1, std::nullopt},
        {"Tob.1:1", "Tobit", 1, 1, std::nullopt},
        {" Matt. 1:1 ", "Matthew", 1, 1, std::nullopt},
        {"John. 3:16", "John", 3, 16, std::nullopt},
        {"Jn1:1", "", 0, {}, {}},
        {"Xyz. 23", "", 0, {}, {}},
        {"Jn. ", "", 0, {}, {}},
        {"Jn.. 3", "", 0, {}, {}},
        {"Jn. 3:16-", "", 0, {}, {}},
        {"Romans. 8:28", "", 0, {}, {}},
        {"John", "", 0, {}, {}},
        {"Psalm 151 1:1", "", 0, {}, {}},
        {"John 1:1-", "", 0, {}, {}},
        {"John 1:1–", "", 0, {}, {}},
        {"John 1:1-2:3", "", 0, {}, {}},
        {"John 1:1,3", "", 0, {}, {}},
        {"John 1-3", "", 0, {}, {}},
        {"5 John 1:1", "", 0, {}, {}},
        {"", "", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        if (c.book.isEmpty()) {
            EXPECT_EQ(failure_of([&] { bible.find_reference(c.reference, id); }),
                      "Use a reference such as John 1:1 or 1 Corinthians 15:3–8.");
            continue;
        }
        const BibleReference found = bible.find_reference(c.reference, id);
        EXPECT_EQ(found.book, c.book);
        EXPECT_EQ(found.chapter, c.chapter);
        EXPECT_EQ(found.verse_start, c.start);
        EXPECT_EQ(found.verse_end, c.end);
    }
}

TEST_F(BibleServiceTest, ReferenceToAMissingBookNamesItAsTyped) {
    const qint64 id = import_sample_vpl();
    EXPECT_EQ(failure_of([&] { bible.find_reference("1 Cr 15:3", id); }), "1 Cr is not present in this translation.");
    // A known abbreviation of a book the translation lacks names it as typed, without its period.
    EXPECT_EQ(failure_of([&] { bible.find_reference("Ps. 23", id); }), "Ps is not present in this translation.");
    EXPECT_EQ(failure_of([&] { bible.find_reference("Sir 1:1", id); }), "Sir is not present in this translation.");
    EXPECT_EQ(failure_of([&] { bible.find_reference("  Hezekiah 1:1 ", id); }),
              "Hezekiah is not present in this translation.");
    // The chapter is not compared with the stored text.
    EXPECT_EQ(bible.find_reference("John 99:1", id).chapter, 99);
}

TEST_F(BibleServiceTest, DeletingATranslationRemovesOnlyItsIndexEntries) {
    const qint64 web = import_sample_vpl("WEB");
    import_csv(fixture("datasets/bible_quoted.csv"), "KJV");
    library.db().execute(
        "INSERT INTO search_index (entity_type, entity_id, title, body) VALUES ('note', 1, 'Beginning', "
        "'In the beginning')");
    const qint64 kjv_rows =
        library.db().one("SELECT COUNT(*) AS n FROM search_index WHERE author = 'KJV'")->integer("n");

    bible.delete_translation(web);
    EXPECT_EQ(bible.translations().size(), 1);
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM bible_verses WHERE translation_id = ?", {web})->integer("n"),
              0);
    EXPECT_FALSE(library.db()
                     .one("SELECT 1 AS x FROM search_index WHERE search_index MATCH '\"begotten\"' AND entity_type = "
                          "'bible'")
                     .has_value());
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM search_index WHERE author = 'KJV'")->integer("n"), kjv_rows);
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'")->integer("n"),
              kjv_rows);
    EXPECT_TRUE(library.db().one("SELECT 1 AS x FROM search_index WHERE entity_type = 'note'").has_value());
}

TEST_F(BibleServiceTest, UpdateVerseWritesTheAnnotationOnly) {
    const qint64 id = import_sample_vpl();
    const Row verse = bible.passage(id, "John", 3).first();
    const auto index_before = library.db().one(
        "SELECT * FROM search_index WHERE entity_type = 'bible' AND entity_id = ?", {verse.integer("id")});
    bible.update_verse(verse.integer("id"), "Memorise", true, false);
    Row updated = bible.passage(id, "John", 3).first();
    EXPECT_EQ(updated.text("personal_note"), "Memorise");
    EXPECT_EQ(updated.integer("highlighted"), 1);
    EXPECT_EQ(updated.integer("bookmarked"), 0);
    bible.update_verse(verse.integer("id"), "", false, true);
    updated = bible.passage(id, "John", 3).first();
    EXPECT_EQ(updated.text("personal_note"), "");
    EXPECT_EQ(updated.integer("highlighted"), 0);
    EXPECT_EQ(updated.integer("bookmarked"), 1);
    const auto index_after = library.db().one(
        "SELECT * FROM search_index WHERE entity_type = 'bible' AND entity_id = ?", {verse.integer("id")});
    EXPECT_EQ(index_after->values(), index_before->values());
}

TEST(BibleBooks, TableHasEightyFourUniqueCodes) {
    EXPECT_EQ(book_position("GEN"), 1);
    EXPECT_EQ(book_position("MAL"), 39);
    EXPECT_EQ(book_position("TOB"), 40);
    EXPECT_EQ(book_position("DNG"), 57);
    EXPECT_EQ(book_position("MAT"), 58);
    EXPECT_EQ(book_position("REV"), 84);
    EXPECT_EQ(book_position("gen"), 0);
    EXPECT_EQ(QString::fromLatin1(BOOKS[book_position("4ES") - 1].title), "2 Esdras");
    for (std::size_t i = 0; i < BOOKS.size(); ++i) {
        EXPECT_EQ(book_position(QString::fromLatin1(BOOKS[i].code)), static_cast<int>(i) + 1) << BOOKS[i].code;
    }
}

}  // namespace
}  // namespace quorel
