#include "services/dataset_reader.h"

#include "config/errors.h"
#include "config/json_error.h"
#include "services/csv_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace quorel {

namespace {

using json = nlohmann::ordered_json;

const QString JSON_SHAPE_MESSAGE = QStringLiteral("JSON must contain a list of record objects.");

// Deeper values are refused while parsing: turning them into text (and copying them) recurses once per level,
// so an input nested a hundred thousand levels deep would overflow the stack.
constexpr int MAX_JSON_DEPTH = 1000;

QVariant json_to_variant(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return QVariant();
        case json::value_t::boolean:
            return QVariant(value.get<bool>());
        case json::value_t::number_integer:
            return QVariant(static_cast<qlonglong>(value.get<std::int64_t>()));
        case json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max())) {
                return QVariant(static_cast<double>(number));
            }
            return QVariant(static_cast<qlonglong>(number));
        }
        case json::value_t::number_float:
            return QVariant(value.get<double>());
        case json::value_t::string:
            return QVariant(QString::fromStdString(value.get<std::string>()));
        default:
            // Nested arrays and objects are kept as their JSON text.
            return QVariant(QString::fromStdString(value.dump()));
    }
}

QList<DatasetRecord> csv_records(const QString& text) {
    const QList<QStringList> rows = parse_csv(text);
    QList<DatasetRecord> records;
    if (rows.isEmpty()) {
        return records;
    }
    const QStringList& header = rows.first();
    records.reserve(rows.size() - 1);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        DatasetRecord record;
        for (qsizetype c = 0; c < header.size(); ++c) {
            // A short line leaves the remaining columns null; cells beyond the header are dropped.
            record.insert(header.at(c), c < cells.size() ? QVariant(cells.at(c)) : QVariant());
        }
        records.append(record);
    }
    return records;
}

QList<DatasetRecord> json_records(const QString& text) {
    json document;
    bool too_deep = false;
    try {
        const std::string bytes = text.toStdString();
        document = json::parse(bytes, [&](int depth, json::parse_event_t, json&) {
            too_deep = too_deep || depth > MAX_JSON_DEPTH;
            return !too_deep;
        });
    } catch (const json::exception& error) {
        // A syntax error, or a number too large for a double (out_of_range).
        throw InvalidInput(
            QStringLiteral("The JSON dataset could not be read: %1").arg(json_error_sentence(error.what())));
    }
    if (too_deep) {
        throw InvalidInput(QStringLiteral("The JSON dataset could not be read: it is nested more than %1 levels deep.")
                               .arg(MAX_JSON_DEPTH));
    }
    const json* list = &document;
    json empty = json::array();
    if (document.is_object()) {
        list = &empty;
        for (const char* key : {"records", "verses", "items"}) {
            if (document.contains(key)) {
                list = &document[key];
                break;
            }
        }
    }
    if (!list->is_array()) {
        throw InvalidInput(JSON_SHAPE_MESSAGE);
    }
    QList<DatasetRecord> records;
    records.reserve(static_cast<qsizetype>(list->size()));
    for (const json& item : *list) {
        if (!item.is_object()) {
            throw InvalidInput(JSON_SHAPE_MESSAGE);
        }
        DatasetRecord record;
        for (auto it = item.begin(); it != item.end(); ++it) {
            record.insert(QString::fromStdString(it.key()), json_to_variant(it.value()));
        }
        records.append(record);
    }
    return records;
}

bool is_blank_or_null(const QVariant& value) {
    return value.isNull() || !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

bool is_integer_type(int type) {
    switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString read_utf8_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw InvalidInput(
            QStringLiteral("Could not read %1: %2.").arg(QFileInfo(path).fileName(), file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw InvalidInput(QStringLiteral("%1 is not valid UTF-8 text.").arg(QFileInfo(path).fileName()));
    }
    return text;
}

QList<DatasetRecord> rows_from_file(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QStringLiteral("csv") && suffix != QStringLiteral("json")) {
        throw InvalidInput(QStringLiteral("Dataset files must be CSV or JSON."));
    }
    const QString text = read_utf8_file(path);
    return suffix == QStringLiteral("csv") ? csv_records(text) : json_records(text);
}

std::optional<qint64> to_integer(const QVariant& value, const QString& field, bool optional) {
    if (optional && is_blank_or_null(value)) {
        return std::nullopt;
    }
    const InvalidInput failure(QStringLiteral("%1 must be an integer.").arg(field));
    if (!value.isValid() || value.isNull()) {
        throw failure;
    }
    // JSON true and false are not numbers, whatever C++ makes of them.
    const int type = value.typeId();
    if (is_integer_type(type)) {
        if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
            if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
                throw failure;
            }
        }
        return value.toLongLong();
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double number = std::trunc(value.toDouble());
        // The integer part of a JSON number; NaN, infinities and numbers beyond 64 bits have none that fits.
        if (!std::isfinite(number) || number < -9.2233720368547758e18 || number >= 9.2233720368547758e18) {
            throw failure;
        }
        return static_cast<qint64>(number);
    }
    if (type == QMetaType::QString) {
        static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?[0-9]+)\\s*$"),
                                                QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch match = pattern.match(value.toString());
        if (match.hasMatch()) {
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            if (ok) {
                return number;
            }
        }
    }
    throw failure;
}

double to_float(const QVariant& value, const QString& field) {
    const InvalidInput failure(QStringLiteral("%1 must be a number.").arg(field));
    if (!value.isValid() || value.isNull()) {
        throw failure;
    }
    const int type = value.typeId();
    if (is_integer_type(type) || type == QMetaType::Double || type == QMetaType::Float) {
        return value.toDouble();
    }
    if (type == QMetaType::QString) {
        static const QRegularExpression pattern(
            QStringLiteral("^\\s*([+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|nan|inf|infinity))\\s*$"),
            QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(value.toString());
        if (match.hasMatch()) {
            QString number = match.captured(1).toLower();
            const bool negative = number.startsWith(u'-');
            if (number.startsWith(u'+') || negative) {
                number.remove(0, 1);
            }
            if (number == QStringLiteral("nan")) {
                return std::numeric_limits<double>::quiet_NaN();
            }
            if (number == QStringLiteral("inf") || number == QStringLiteral("infinity")) {
                return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            }
            bool ok = false;
            const double parsed = number.toDouble(&ok);
            if (ok) {
                return negative ? -parsed : parsed;
            }
        }
    }
    throw failure;
}

}  // namespace quorel
