#pragma once

#include <QString>
#include <QStringView>

namespace quorel {

// SQLite's default LIKE, for filtering rows already in memory exactly as the query would: letters A to Z match
// without regard to case (no other letters fold), "%" matches any run of characters and "_" any one character
// (a code point). Fold both sides once with like_fold, then test with like_contains.
QString like_fold(const QString& text);

// True when `text LIKE '%' || pattern || '%'` holds; both arguments already folded.
bool like_contains(QStringView folded_text, QStringView folded_pattern);

}  // namespace quorel
