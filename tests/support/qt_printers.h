#pragma once

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
// Lets GoogleTest print QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
