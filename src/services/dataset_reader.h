#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace quorel {

// One record of a dataset: column name to value. CSV cells are text (null for the columns a short line lacks);
// JSON values become null, bool, qlonglong, double or QString (nested arrays and objects as their JSON text).
using DatasetRecord = QVariantMap;

// Reads a ".csv" (header row, then one record per row) or ".json" (a list of objects, directly or under
// "records", "verses" or "items") dataset file. Throws InvalidInput for a wrong extension, a JSON top level of the
// wrong shape, unreadable files and text that is not UTF-8.
QList<DatasetRecord> rows_from_file(const QString& path);

// The whole file as UTF-8 text without a leading byte-order mark; throws InvalidInput when the file cannot be
// read or is not valid UTF-8.
QString read_utf8_file(const QString& path);

// A whole number from an integer, a JSON number (integer part) or text holding a decimal integer (sign and
// surrounding blanks allowed). With `optional`, null or empty text gives nullopt. Otherwise throws InvalidInput
// "{field} must be an integer.".
std::optional<qint64> to_integer(const QVariant& value, const QString& field, bool optional = false);

// A number from a number or text holding a decimal number; throws InvalidInput "{field} must be a number.".
double to_float(const QVariant& value, const QString& field);

}  // namespace quorel
