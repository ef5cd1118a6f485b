#include "database/row.h"

namespace quorel {

namespace {
const QStringList& empty_columns() {
    static const QStringList empty;
    return empty;
}
}  // namespace

Row::Row(std::shared_ptr<const QStringList> columns, QVariantList values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const QStringList& Row::columns() const { return columns_ ? *columns_ : empty_columns(); }

int Row::index_of(const QString& column) const { return columns_ ? static_cast<int>(columns_->indexOf(column)) : -1; }

QVariant Row::value(const QString& column) const {
    const int index = index_of(column);
    return index < 0 ? QVariant() : values_.at(index);
}

QString Row::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

qint64 Row::integer(const QString& column) const { return value(column).toLongLong(); }

double Row::real(const QString& column) const { return value(column).toDouble(); }

bool Row::truth(const QString& column) const { return value(column).toLongLong() != 0; }

bool Row::is_null(const QString& column) const { return value(column).isNull(); }

QVariantMap Row::to_map() const {
    QVariantMap map;
    for (int i = 0; i < size(); ++i) {
        map.insert(columns().at(i), values_.at(i));
    }
    return map;
}

void Row::set(const QString& column, const QVariant& value) {
    const int index = index_of(column);
    if (index >= 0) {
        values_[index] = value;
        return;
    }
    auto columns = std::make_shared<QStringList>(this->columns());
    columns->append(column);
    columns_ = std::move(columns);
    values_.append(value);
}

}  // namespace quorel
