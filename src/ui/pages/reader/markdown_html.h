#pragma once

#include <QString>

namespace quorel {

// Markdown (CommonMark with tables, strikethrough and task lists) as an HTML fragment. Raw HTML in the source is
// shown as text, so an imported file cannot inject markup into the reader.
QString markdown_html(const QString& markdown);

}  // namespace quorel
