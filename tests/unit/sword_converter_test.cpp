// The files that the build's SWORD converter generated into resources/starter: the verse-per-line Bibles and
// the bundled Markdown documents.

#include "config/resources.h"
#include "services/bible_service.h"
#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString generated(const QString& name) {
    return QDir(quorel::resources_root()).filePath(QStringLiteral("starter/") + name);
}

QString read_text(const QString& name) {
    QFile file(generated(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

#define REQUIRE_GENERATED(name)                                                                  \
    if (!QFile::exists(generated(name))) {                                                       \
        GTEST_SKIP() << "not generated (build the target quorel_starter_resources): " << (name); \
    }

struct Bible {
    const char* name;
    const char* file;
    int verses;
    int books;
    bool deuterocanon;
};

class VerseFile : public ::testing::TestWithParam<Bible> {};

TEST_P(VerseFile, HoldsEveryVerseOnceAsPlainText) {
    const Bible bible = GetParam();
    REQUIRE_GENERATED(bible.file);
    const QStringList lines = read_text(bible.file).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), bible.verses);
    const QRegularExpression grammar(QStringLiteral("^([A-Z0-9]{3}) (\\d+):(\\d+) (\\S(?:.*\\S)?)$"));
    const QRegularExpression markup(QStringLiteral("[<>]|strong:[GH]\\d|lemma=|\\s{2}"));
    QSet<QString> keys;
    QSet<QString> books;
    int bad = 0;
    for (const QString& line : lines) {
        const auto match = grammar.match(line);
        if (!match.hasMatch() || quorel::book_position(match.captured(1)) == 0 || markup.match(line).hasMatch()) {
            if (++bad < 5) {
                ADD_FAILURE() << line.toStdString();
            }
            continue;
        }
        books.insert(match.captured(1));
        const QString key = match.captured(1) + ' ' + match.captured(2) + ':' + match.captured(3);
        EXPECT_FALSE(keys.contains(key)) << line.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(books.size(), bible.books);
    EXPECT_EQ(books.contains("SIR"), bible.deuterocanon);
    EXPECT_EQ(books.contains("TOB"), bible.deuterocanon);
    EXPECT_TRUE(
        lines.contains("JOH 1:1 In the beginning was the Word, and the Word was with God, and the Word was God."));
}

INSTANTIATE_TEST_SUITE_P(StarterBibles, VerseFile,
                         ::testing::Values(Bible{"world_english_bible", "eng-web_vpl.txt", 37460, 80, true},
                                           Bible{"king_james_version", "eng-kjv_vpl.txt", 31102, 66, false}),
                         quorel::testing::CaseName());

TEST(VerseText, MarkupRemovalKeepsWordsApartAndWhole) {
    REQUIRE_GENERATED("eng-web_vpl.txt");
    const QStringList lines = read_text("eng-web_vpl.txt").split('\n');
    auto verse = [&](const QString& key) -> QString {
        for (const QString& line : lines) {
            if (line.startsWith(key + ' ')) {
                return line.mid(key.size() + 1);
            }
        }
        return {};
    };
    // A footnote between two words leaves a space: "land of<note>…</note>Tubias".
    EXPECT_TRUE(verse("1MA 5:13").contains("in the land of Tubias have been put to death"));
    // Inline word markup that splits a word ("<w>tear</w>s") keeps the word whole.
    EXPECT_TRUE(verse("LUK 7:38").contains("with her tears,"));
    // The psalm heading is not part of the verse.
    EXPECT_TRUE(verse("PSA 3:1").startsWith("Yahweh, how my adversaries have increased!"));
    // A verse the translation keeps only as a footnote is left out rather than written empty.
    EXPECT_TRUE(verse("ACT 8:37").isEmpty());
    EXPECT_FALSE(verse("ACT 8:36").isEmpty());
    // The glossary the module stores after the end of Revelation is not part of its last verse.
    EXPECT_EQ(verse("REV 22:21"), "The grace of the Lord Jesus Christ be with all the saints. Amen.");
    // The doxology stands where the translation prints it, Romans 14:24-26; 16:25 keeps only a footnote.
    EXPECT_TRUE(verse("ROM 14:23").endsWith("whatever is not of faith is sin."));
    EXPECT_TRUE(verse("ROM 14:24").startsWith("Now to him who is able to establish you"));
    EXPECT_TRUE(verse("ROM 14:25").startsWith("but now is revealed"));
    EXPECT_TRUE(verse("ROM 14:26").endsWith("to whom be the glory forever! Amen."));
    EXPECT_TRUE(verse("ROM 16:25").isEmpty());
}

struct Document {
    const char* name;
    const char* file;
    const char* title;
    const char* first_heading;
};

class BundledDocument : public ::testing::TestWithParam<Document> {};

TEST_P(BundledDocument, HasHeadingsAndNoRepeatedOrDamagedEntries) {
    const Document document = GetParam();
    REQUIRE_GENERATED(document.file);
    const QString text = read_text(document.file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("# ") + document.title + "\n\n")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n") + document.first_heading + "\n")) << document.first_heading;
    // No source markup is left, and no paragraph is a run-away block (the sign of a misread module index).
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(?<!\\\\)<[a-zA-Z/]"))));
    qsizetype longest = 0;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
        longest = std::max(longest, paragraph.size());
    }
    EXPECT_LT(longest, 40000);
    // Every heading below the title names a different book, chapter, passage or entry.
    QHash<QString, int> headings;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith(QStringLiteral("## ")) || line.startsWith(QStringLiteral("### ")) ||
            line.startsWith(QStringLiteral("#### "))) {
            ++headings[line];
        }
    }
    EXPECT_GT(headings.size(), 100);
    for (auto it = headings.cbegin(); it != headings.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    StarterDocuments, BundledDocument,
    ::testing::Values(Document{"matthew_henry", "matthew-henry-concise-commentary.md",
                               "Matthew Henry's Concise Commentary on the Whole Bible", "#### Genesis 1:3–5"},
                      Document{"treasury_of_david", "spurgeon-treasury-of-david.md", "The Treasury of David",
                               "### Psalm 23"},
                      Document{"scofield", "scofield-reference-notes-1917.md",
                               "Scofield Reference Notes (1917 Edition)", "#### Genesis 1:2"},
                      Document{"naves", "naves-topical-bible.md", "Nave's Topical Bible", "## AARON"}),
    quorel::testing::CaseName());

}  // namespace
