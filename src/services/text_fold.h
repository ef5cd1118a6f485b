#pragma once

#include <QString>

namespace quorel {

// Accent-blind matching text: lower case, canonical decomposition, combining marks dropped. "Ἀγάπη" and "αγαπη"
// fold alike, and so do pointed and unpointed Hebrew; final sigma folds to σ ("ΘΕΟΤΟΚΟΣ" finds "Θεοτόκος").
QString fold(const QString& text);

}  // namespace quorel
