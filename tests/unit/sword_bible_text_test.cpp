// The SWORD converter's Bible text and checks, on small modules written for each case.

#include "support/case_name.h"
#include "sword/bible_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <rawtext.h>
#include <versekey.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace quorel::sword_text;

namespace {

const std::string BOOK_END = R"(<chapter eID="Jude.1"/><div canonical="true" eID="gen1" osisID="Jude" type="book"/>)";

// A verse-per-line module in the KJV versification, written entry by entry.
class FixtureModule {
public:
    explicit FixtureModule(const std::vector<std::pair<std::string, std::string>>& entries) {
        const std::string path = folder_.path().toStdString() + '/';
        sword::RawText::createModule(path.c_str(), "KJV");
        module_ = std::make_unique<sword::RawText>(path.c_str(), "fixture", "fixture", nullptr, sword::ENC_UTF8,
                                                   sword::DIRECTION_LTR, sword::FMT_OSIS, "en", "KJV");
        std::unique_ptr<sword::SWKey> key_holder(module_->createKey());
        auto* key = dynamic_cast<sword::VerseKey*>(key_holder.get());
        key->setIntros(true);  // a chapter's heading is verse 0
        for (const auto& [reference, raw] : entries) {
            key->setText(reference.c_str());
            module_->setKey(*key);
            module_->setEntry(raw.c_str());
        }
    }
    sword::SWModule& module() { return *module_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<sword::RawText> module_;
};

struct BibleCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* edition;
    const char* written;  // the whole output, or null when the conversion must fail
    const char* problem;  // a part of the failure's message
};

class BibleText : public ::testing::TestWithParam<BibleCase> {};

TEST_P(BibleText, WritesVersesOrNamesTheProblem) {
    const BibleCase& c = GetParam();
    FixtureModule fixture(c.entries);
    std::ostringstream out;
    if (c.written) {
        const BibleSummary summary = write_bible(fixture.module(), edition_of(c.edition), out);
        EXPECT_EQ(out.str(), c.written);
        EXPECT_EQ(summary.written - summary.placed + static_cast<long>(summary.left_out.size()), summary.module_verses);
        return;
    }
    try {
        write_bible(fixture.module(), edition_of(c.edition), out);
        ADD_FAILURE() << "converted";
    } catch (const ConversionError& error) {
        EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
}

const std::string LONG_VERSE(LONGEST_VERSE + 1, 'a');

// Romans 14:23 as the World English Bible module stores it, with the doxology its versification has no room for.
const std::string ROMANS_14_23 =
    R"(But he who doubts is <w lemma="strong:G2632">condemned</w> if he eats; and whatever is not of faith is )"
    R"(sin. <div eID="gen34783" type="x-p"/> <div type="x-milestone" subType="x-preverse" sID="pv15455"/>)"
    R"(<div sID="gen34784" type="x-p"/>Now to him who is able to establish you according to my Good News, )"
    R"(kept secret through long ages, but now is revealed, made known to all the nations; to the only wise God, )"
    R"(to whom be the glory forever! Amen.<note placement="foot">TR places verses 24-26 after Romans 16:24 )"
    R"(as verses 25-27. </note><chapter eID="Rom.14"/><div eID="gen34784" type="x-p"/>)";
const std::string ROMANS_16_25 =
    R"(<note placement="foot">TR places Romans 14:24-26 at the end of Romans.</note> <chapter eID="Rom.16"/>)"
    R"(<div canonical="true" eID="gen2" osisID="Rom" type="book"/>)";

INSTANTIATE_TEST_SUITE_P(
    Conversions, BibleText,
    ::testing::Values(
        BibleCase{"what_follows_the_book_end_is_not_verse_text",
                  {{"Rev 22:21", R"(The grace be with all the saints. Amen. <chapter eID="Rev.22"/>)"
                                 R"(<div canonical="true" eID="gen9" osisID="Rev" type="book"/> )"
                                 R"(<div sID="gen10" type="glossary"/><title>World English Bible Glossary</title>)"
                                 R"(<list><item><seg type="keyword">Abaddon</seg> Abaddon is Hebrew for destruction.)"
                                 R"(</item></list><div eID="gen10" type="glossary"/>)"}},
                  "",
                  "REV 22:21 The grace be with all the saints. Amen.\n",
                  nullptr},
        BibleCase{"a_verse_longer_than_any_verse_fails",
                  {{"Jude 1:24", "Now to him who is able"}, {"Jude 1:25", LONG_VERSE + BOOK_END}},
                  "",
                  nullptr,
                  "JUD 1:25 has 5001 characters"},
        BibleCase{"a_book_without_its_last_verse_fails",
                  {{"Jude 1:1", "Jude, a servant of Jesus Christ"}, {"Jude 1:24", "Now to him who is able"}},
                  "",
                  nullptr,
                  "Jude ends at JUD 1:25, which is not written"},
        BibleCase{"a_book_ends_where_the_module_marks_its_end",
                  {{"Jude 1:1", "Jude, a servant"}, {"Jude 1:2", "Mercy to you" + BOOK_END}},
                  "",
                  "JUD 1:1 Jude, a servant\nJUD 1:2 Mercy to you\n",
                  nullptr},
        BibleCase{"a_verse_after_the_book_end_fails",
                  {{"Jude 1:1", "Jude, a servant" + BOOK_END}, {"Jude 1:2", "Mercy to you"}},
                  "",
                  nullptr,
                  "JUD 1:2 comes after the end of its book at JUD 1:1"},
        BibleCase{"a_last_verse_kept_only_as_a_footnote_is_left_out",
                  {{"Jude 1:24", "Now to him who is able"},
                   {"Jude 1:25", R"(<note placement="foot">Some manuscripts add a verse.</note>)" + BOOK_END}},
                  "",
                  "JUD 1:24 Now to him who is able\n",
                  nullptr},
        BibleCase{"a_book_end_in_the_next_chapters_heading_ends_the_book_at_the_verse_before",
                  {{"Ruth 3:18", "Then she said, Sit still."},
                   {"Ruth 4:0", R"(<chapter eID="Ruth.3"/><div eID="gen3" osisID="Ruth" type="book"/>)"}},
                  "",
                  "RUT 3:18 Then she said, Sit still.\n",
                  nullptr},
        BibleCase{"folded_verses_are_placed_under_the_numbers_the_translation_prints",
                  {{"Rom 14:23", ROMANS_14_23},
                   {"Rom 16:24", "The grace be with you all! Amen."},
                   {"Rom 16:25", ROMANS_16_25}},
                  "engWEB2015eb",
                  "ROM 14:23 But he who doubts is condemned if he eats; and whatever is not of faith is sin.\n"
                  "ROM 14:24 Now to him who is able to establish you according to my Good News, kept secret "
                  "through long ages,\n"
                  "ROM 14:25 but now is revealed, made known to all the nations;\n"
                  "ROM 14:26 to the only wise God, to whom be the glory forever! Amen.\n"
                  "ROM 16:24 The grace be with you all! Amen.\n",
                  nullptr},
        BibleCase{"a_folded_verse_missing_from_its_entry_fails",
                  {{"Rom 14:23",
                    "But he who doubts is condemned. Now to him who is able to establish you, to the "
                    "only wise God, be the glory."},
                   {"Rom 16:25", ROMANS_16_25}},
                  "engWEB2015eb",
                  nullptr,
                  "Rom.14.23 holds no \"but now is revealed\" to begin ROM 14:25 with"},
        BibleCase{"an_entry_named_for_folded_verses_must_exist",
                  {{"Rom 16:25", "Now to him who is able" + ROMANS_16_25}},
                  "engWEB2015eb",
                  nullptr,
                  "the module has no text at Rom.14.23"}),
    quorel::testing::CaseName());

TEST(BibleText, NamesTheBooksWithoutVersesAndTheLongestVerse) {
    FixtureModule fixture(
        {{"Jude 1:25", "To the only wise God our Saviour" + BOOK_END}, {"Ruth 4:22", "And Obed begat Jesse"}});
    std::ostringstream out;
    const BibleSummary summary = write_bible(fixture.module(), {}, out);
    EXPECT_EQ(summary.books, 2u);
    EXPECT_EQ(summary.books_without_verses.size(), 64u);
    EXPECT_EQ(summary.books_without_verses.front(), "Gen");
    EXPECT_EQ(summary.longest_label, "JUD 1:25");
    EXPECT_EQ(summary.longest, 32u);
}

}  // namespace
