#pragma once

#include <QString>

namespace quorel {

// A title or name as the program's sentences cite it, in curly double quotes.
inline QString quoted(const QString& text) { return QStringLiteral("\u201c%1\u201d").arg(text); }

}  // namespace quorel
