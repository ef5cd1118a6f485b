#include "services/text_fold.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using quorel::fold;

struct FoldCase {
    const char* input;
    const char* folded;
};

class Fold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Fold, DropsCaseAccentsBreathingsAndPoints) {
    EXPECT_EQ(fold(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().folded));
}

INSTANTIATE_TEST_SUITE_P(Texts, Fold,
                         ::testing::Values(FoldCase{"Ἀγάπη", "αγαπη"}, FoldCase{"ἀγάπη", "αγαπη"},
                                           FoldCase{"Λόγος", "λογοσ"}, FoldCase{"Homoousios", "homoousios"},
                                           FoldCase{"Théologie", "theologie"}, FoldCase{"רֵאשִׁית", "ראשית"},
                                           FoldCase{"ראשית", "ראשית"}, FoldCase{"ΘΕΟΤΟΚΟΣ", "θεοτοκοσ"},
                                           FoldCase{"Θεοτόκος", "θεοτοκοσ"}, FoldCase{"", ""}));
