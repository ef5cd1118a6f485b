#pragma once

#include <QString>

#include <optional>

namespace quorel {

// How well `query` matches `text` for the command palette: lower is better, absent when it does not match.
// A contiguous match scores its position (a prefix scores -60); otherwise the query's characters are found
// in order, starting from 120 with +6 per gap and -3 per word start.
std::optional<int> fuzzy_score(const QString& query, const QString& text);

}  // namespace quorel
