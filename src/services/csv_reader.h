#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

// Splits CSV text into rows of cells: comma separator, double-quote quoting (a doubled quote is a literal quote),
// quoted cells may hold commas and line breaks; LF, CR LF and CR end a row. A physically empty line yields no row.
// Throws InvalidInput when a quoted cell is still open at the end of the text.
QList<QStringList> parse_csv(const QString& text);

}  // namespace quorel
