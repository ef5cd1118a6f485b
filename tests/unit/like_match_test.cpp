#include "services/like_match.h"

#include "support/qt_printers.h"
#include "temp_library.h"

#include <gtest/gtest.h>

using namespace quorel;

// Every case is checked against SQLite's own LIKE, so the in-memory filter cannot drift from the query.
TEST(LikeMatchTest, AgreesWithSqlite) {
    quorel::testing::TempLibrary library;
    const struct {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"Augustine of Hippo", "gus"},
        {"Augustine of Hippo", "HIPPO"},
        {"augustine", "AuG"},
        {"\xc3\x89"
         "cole",
         "\xc3\xa9"
         "cole"},  // É and é do not fold
        {"\xc3\x89"
         "cole",
         "\xc3\x89"
         "COLE"},
        {"abc", "a_c"},
        {"abc", "a__c"},
        {"ac", "a_c"},
        {"50% off", "0%o"},
        {"50% off", "%"},
        {"", ""},
        {"", "_"},
        {"x", ""},
        {"na\xc3\xafve", "na_ve"},    // one code point in two UTF-8 bytes
        {"\xf0\x9d\x94\x8ax", "_x"},  // one code point outside the BMP
        {"\xf0\x9d\x94\x8ax", "__x"},
        {"grace and nature", "gr%na_ure"},
        {"grace and nature", "na%gr"},
        {"aaab", "a_b"},
        {"abab", "b_b"},
        {"City of God", "of god%"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString pattern = QString::fromUtf8(c.pattern);
        const bool sqlite = library.db()
                                .one(QStringLiteral("SELECT ? LIKE '%' || ? || '%' AS hit"), {text, pattern})
                                ->truth(QStringLiteral("hit"));
        EXPECT_EQ(like_contains(like_fold(text), like_fold(pattern)), sqlite) << c.text << " / " << c.pattern;
    }
}
