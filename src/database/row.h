#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace quorel {

// One result row: values addressed by column name (or position), in the statement's column order.
// Rows of one result share their column list.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columns, QVariantList values);

    const QStringList& columns() const;
    const QVariantList& values() const { return values_; }
    int size() const { return static_cast<int>(values_.size()); }
    bool contains(const QString& column) const { return index_of(column) >= 0; }

    // The value of a column; an invalid QVariant when the column does not exist.
    QVariant operator[](const QString& column) const { return value(column); }
    QVariant operator[](int index) const { return values_.value(index); }
    QVariant value(const QString& column) const;

    // Typed getters. NULL reads as empty text / 0 / false.
    QString text(const QString& column) const;
    qint64 integer(const QString& column) const;
    double real(const QString& column) const;
    bool truth(const QString& column) const;
    bool is_null(const QString& column) const;

    // Every column and its value, by column name.
    QVariantMap to_map() const;
    // Replaces or appends a value (used by services that decorate rows).
    void set(const QString& column, const QVariant& value);

private:
    int index_of(const QString& column) const;

    std::shared_ptr<const QStringList> columns_;
    QVariantList values_;
};

using Rows = QList<Row>;

}  // namespace quorel
