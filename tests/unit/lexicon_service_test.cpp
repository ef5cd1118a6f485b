#include "services/lexicon_service.h"

#include "config/errors.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorel {
namespace {

using quorel::testing::failure_of;

// A lexicon folder holding small files written by the test.
class LexiconFolder : public ::testing::Test {
protected:
    QTemporaryDir folder;

    void write(const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList numbers(LexiconService& lexicon, const QString& language, const QString& query, int limit = 200) {
        QStringList found;
        for (const int row : lexicon.search(language, query, limit)) {
            found.append(lexicon.entries(language)[row].number);
        }
        return found;
    }
};

TEST_F(LexiconFolder, EntriesAreSortedByNumberWithTheirFieldsAndFoldedText) {
    write("strongs-hebrew.json", R"json({
        "H10": {"lemma": "אֲבִי", "xlit": "ʼĂbîy", "pron": "ab-ee'", "strongs_def": "  Abi  ", "kjv_def": "Abi."},
        "H2": {"lemma": "אַב", "xlit": "ʼab", "translit": "preferred", "derivation": "(Aramaic)", "extra": [1, {"a": 2}]},
        "H0002": {"lemma": "second of equal number"},
        "X": {"lemma": "no digits"}
    })json");
    LexiconService lexicon(folder.path());
    const QList<LexiconEntry>& entries = lexicon.entries("Hebrew");
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].number, "X");
    EXPECT_EQ(entries[1].number, "H2");
    EXPECT_EQ(entries[2].number, "H0002");  // equal numbers keep file order
    EXPECT_EQ(entries[3].number, "H10");
    EXPECT_EQ(entries[1].translit, "preferred");  // "translit" wins over "xlit" whatever their order
    EXPECT_EQ(entries[1].derivation, "(Aramaic)");
    EXPECT_EQ(entries[3].translit, "ʼĂbîy");
    EXPECT_EQ(entries[3].pron, "ab-ee'");
    EXPECT_EQ(entries[3].definition, "Abi");
    EXPECT_EQ(entries[3].folded, "h10 אבי ʼabiy abi abi.");
    // The derivation and pronunciation are not searched.
    EXPECT_TRUE(numbers(lexicon, "Hebrew", "aramaic").isEmpty());
}

TEST_F(LexiconFolder, NumberLookupOnlyInTheSelectedLanguage) {
    write("strongs-greek.json", R"({"G1": {"lemma": "Α", "kjv_def": "Alpha, compare H26"},
        "G26": {"lemma": "ἀγάπη", "translit": "agápē", "strongs_def": "love"},
        "G260": {"lemma": "ἅμα", "strongs_def": "at the same time"}})");
    LexiconService lexicon(folder.path());
    const QStringList g26{"G26"};
    EXPECT_EQ(numbers(lexicon, "Greek", "G26"), g26);
    EXPECT_EQ(numbers(lexicon, "Greek", " g 0026 "), g26);
    EXPECT_EQ(numbers(lexicon, "Greek", "26"), g26);
    // No entry of that number: the digits are searched as text.
    EXPECT_EQ(numbers(lexicon, "Greek", "G2"), (QStringList{"G26", "G260"}));
    // Another language's letter is plain text.
    EXPECT_EQ(numbers(lexicon, "Greek", "H26"), (QStringList{"G1"}));
    // Six digits are no number.
    EXPECT_TRUE(numbers(lexicon, "Greek", "000026").isEmpty());
    EXPECT_EQ(numbers(lexicon, "Greek", "", 2), (QStringList{"G1", "G26"}));
    EXPECT_EQ(numbers(lexicon, "Greek", "AGAPE"), g26);
    EXPECT_EQ(numbers(lexicon, "Greek", "Αγάπη"), g26);
}

TEST_F(LexiconFolder, QueryProblems) {
    struct Case {
        const char* query;
        bool searchable;
    };
    const Case cases[] = {{"", true},   {"ab", true}, {"7", true},   {"G", false},     {"a", false},
                          {"ά", false}, {"א", false}, {"?!", false}, {" - . ", false}, {"a.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(LexiconService::query_problem(QString::fromUtf8(c.query)).isEmpty(), c.searchable);
    }
}

TEST_F(LexiconFolder, UnusableFilesAreNamed) {
    struct Case {
        const char* content;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "The lexicon file strongs-greek.json is missing from "},
        {"{\"G1\": {\"lemma\": ", "The lexicon file strongs-greek.json could not be read: it is not valid JSON"},
        {"[{\"G1\": {}}]", "The lexicon file strongs-greek.json could not be read: the file must hold one object"},
        {"{\"G1\": \"Alpha\"}",
         "The lexicon file strongs-greek.json could not be read: every entry must be an object."},
        {"{\"G1\": [1]}", "The lexicon file strongs-greek.json could not be read: every entry must be an object."},
        {"", "The lexicon file strongs-greek.json could not be read: it is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QFile::remove(QDir(folder.path()).filePath("strongs-greek.json"));
        if (c.content != nullptr) {
            write("strongs-greek.json", c.content);
        }
        LexiconService lexicon(folder.path());
        EXPECT_TRUE(failure_of([&] { lexicon.entries("Greek"); }).startsWith(QString::fromUtf8(c.message)))
            << failure_of([&] { lexicon.entries("Greek"); }).toStdString();
    }
    LexiconService lexicon(folder.path());
    EXPECT_EQ(failure_of([&] { lexicon.entries("Latin"); }), "The lexicon has no language Latin.");
}

// The generated files of the build: the converter's counts and the Greek spellings and remarks it merged in.
TEST(GeneratedLexicon, HoldsStrongsDictionariesWithGreekSpellings) {
    LexiconService lexicon;
    const QList<LexiconEntry>& greek = lexicon.entries("Greek");
    const QList<LexiconEntry>& hebrew = lexicon.entries("Hebrew");
    EXPECT_EQ(greek.size(), 5523);
    EXPECT_EQ(hebrew.size(), 8674);
    for (const LexiconEntry& entry : greek) {
        ASSERT_FALSE(entry.translit.isEmpty()) << entry.number.toStdString();
    }
    const LexiconEntry& agape = greek[lexicon.search("Greek", "G26").value(0)];
    EXPECT_EQ(agape.lemma, "ἀγάπη");
    EXPECT_EQ(agape.translit, "agápē");
    EXPECT_EQ(agape.pron, "ag-ah'-pay");
    EXPECT_EQ(agape.kjv, "(feast of) charity(-ably), dear, love");
    const LexiconEntry& reshith = hebrew[lexicon.search("Hebrew", "H7225").value(0)];
    EXPECT_EQ(reshith.translit, "rêʼshîyth");
    EXPECT_EQ(reshith.definition, "the first, in place, time, order or rank (specifically, a firstfruit)");
    EXPECT_EQ(greek.first().number, "G1");
    // What Strong wrote after the renderings, which the package's JSON lacks, comes from its XML.
    EXPECT_TRUE(greek.first().kjv.contains("Often used (usually ἄν, before a vowel) also in composition"));
    EXPECT_TRUE(greek.first().kjv.endsWith("in the sense of union (as a contraction of G260 (ἅμα))"));
    EXPECT_EQ(hebrew.last().number, "H8674");
}

}  // namespace
}  // namespace quorel
