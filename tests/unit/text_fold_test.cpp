#include "services/text_fold.h"

#include "support/case_name.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using quorel::fold;

struct FoldCase {
    const char* name;
    const char* input;
    const char* folded;
};

class Fold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Fold, DropsCaseAccentsBreathingsAndPoints) {
    EXPECT_EQ(fold(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().folded));
}

INSTANTIATE_TEST_SUITE_P(Texts, Fold,
                         ::testing::Values(FoldCase{"greek_capital_with_breathing", "Ἀγάπη", "αγαπη"},
                                           FoldCase{"greek_with_breathing", "ἀγάπη", "αγαπη"},
                                           FoldCase{"greek_final_sigma", "Λόγος", "λογοσ"},
                                           FoldCase{"latin_capital", "Homoousios", "homoousios"},
                                           FoldCase{"latin_accent", "Théologie", "theologie"},
                                           FoldCase{"hebrew_points", "רֵאשִׁית", "ראשית"},
                                           FoldCase{"hebrew_without_points", "ראשית", "ראשית"},
                                           FoldCase{"greek_capitals", "ΘΕΟΤΟΚΟΣ", "θεοτοκοσ"},
                                           FoldCase{"greek_accent", "Θεοτόκος", "θεοτοκοσ"}, FoldCase{"empty", "", ""}),
                         quorel::testing::CaseName());
