// Hand-written because no library in the stack reads RFC 4180 CSV (quoted cells with commas, quotes, line breaks).
#include "services/csv_reader.h"

#include "config/errors.h"

namespace quorel {

QList<QStringList> parse_csv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;       // inside a quoted section of the current cell
    bool row_started = false;  // the current row has at least one character or separator

    const auto end_row = [&] {
        if (row_started) {
            row.append(cell);
            rows.append(row);
        }
        row.clear();
        cell.clear();
        row_started = false;
    };

    qsizetype line = 1;        // physical line of the text at `i`
    qsizetype quote_line = 0;  // where the open quoted section began
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || (c == u'\n' && !(i > 0 && text.at(i - 1) == u'\r'))) {
            ++line;
        }
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < length && text.at(i + 1) == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
            continue;
        }
        if (c == u'"') {
            // A quote opens quoting only at the start of a cell; elsewhere it is an ordinary character.
            if (cell.isEmpty()) {
                quoted = true;
                quote_line = line;
            } else {
                cell.append(c);
            }
            row_started = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
            row_started = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n') {
                ++i;
            }
            end_row();
        } else {
            cell.append(c);
            row_started = true;
        }
    }
    if (quoted) {
        // Taking the rest of the file as one cell would merge every later row into it.
        throw InvalidInput(
            QStringLiteral("The CSV file has a quoted cell opened on line %1 that is never closed.").arg(quote_line));
    }
    end_row();
    return rows;
}

}  // namespace quorel
