#include "services/bible_abbreviations.h"

#include "services/bible_books.h"
#include "services/bible_service.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorel {
namespace {

QString key(const char* text) { return QString::fromLatin1(text).remove(QLatin1Char(' ')).toLower(); }

TEST(BookAbbreviations, EveryEntryNamesOneBookOfTheCodeTable) {
    QHash<QString, QString> seen;
    for (const BookAbbreviation& entry : BOOK_ABBREVIATIONS) {
        SCOPED_TRACE(entry.abbreviation);
        EXPECT_GT(book_position(QString::fromLatin1(entry.code)), 0);
        // Two spellings that fold alike must not name different books.
        const QString code = seen.value(key(entry.abbreviation), QString::fromLatin1(entry.code));
        EXPECT_EQ(code, QString::fromLatin1(entry.code));
        seen.insert(key(entry.abbreviation), code);
        // An abbreviation that reads as another book's full name would never be reached.
        for (const BibleBook& book : BOOKS) {
            if (key(book.title) == key(entry.abbreviation)) {
                EXPECT_STREQ(book.code, entry.code);
            }
        }
    }
}

TEST(BookAbbreviations, EveryBookButPsalm151HasOne) {
    QHash<QString, int> per_code;
    for (const BookAbbreviation& entry : BOOK_ABBREVIATIONS) {
        ++per_code[QString::fromLatin1(entry.code)];
    }
    for (const BibleBook& book : BOOKS) {
        SCOPED_TRACE(book.code);
        // "Ps 151 1:1" cannot be told from Psalm 151 by the reference grammar.
        EXPECT_EQ(per_code.contains(QString::fromLatin1(book.code)), QLatin1String(book.code) != "PSX");
    }
}

struct LookupCase {
    const char* name;
    const char* typed;
    const char* code;  // empty: not an abbreviation
};

class AbbreviationLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(AbbreviationLookup, IgnoresBlanksAndAsciiCase) {
    EXPECT_EQ(abbreviation_code(QString::fromUtf8(GetParam().typed)), QString::fromLatin1(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, AbbreviationLookup,
    ::testing::Values(
        LookupCase{"1_Cor", "1 Cor", "1CO"}, LookupCase{"1cor", "1cor", "1CO"}, LookupCase{"1_COR", "1 COR", "1CO"},
        LookupCase{"Jn", "Jn", "JOH"}, LookupCase{"1_Jn", "1 Jn", "1JO"}, LookupCase{"3_John", "3 John", "3JO"},
        LookupCase{"Ps", "Ps", "PSA"}, LookupCase{"Pss", "Pss", "PSA"}, LookupCase{"Qoh", "Qoh", "ECC"},
        LookupCase{"Cant", "Cant", "SOL"}, LookupCase{"2_Esd", "2 Esd", "4ES"},
        LookupCase{"Add_Esth", "Add Esth", "ESG"}, LookupCase{"Pr_two_blanks_Man", "Pr  Man", "PRM"},
        LookupCase{"Phlm", "Phlm", "PHM"}, LookupCase{"Phil", "Phil", "PHI"}, LookupCase{"Jas", "Jas", "JAM"},
        LookupCase{"Sir", "Sir", "SIR"}, LookupCase{"4_Macc", "4 Macc", "4MA"},
        LookupCase{"Cor_without_number", "Cor", ""}, LookupCase{"4_Cor", "4 Cor", ""}, LookupCase{"Psalm", "Psalm", ""},
        LookupCase{"Jn_with_period", "Jn.", ""}, LookupCase{"empty", "", ""}, LookupCase{"fullwidth_Jn", "Ｊn", ""}),
    quorel::testing::CaseName());

}  // namespace
}  // namespace quorel
