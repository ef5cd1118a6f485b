#pragma once

#include "database/row.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>

namespace quorel {

// The rows of a records table: one stored record per row, the shown fields as columns. Holds the service's
// rows as they are, so refilling with thousands of records costs no per-cell objects.
class RecordsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Column 0's role holding the whole stored record (a QVariantMap of every column).
    static constexpr int RECORD_ROLE = Qt::UserRole + 1;

    RecordsTableModel(QStringList columns, QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Numbers by value, text by character codes, empty cells first; a negative column keeps the given order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void set_rows(Rows rows);
    const Row& row_at(int row) const { return rows_.at(row); }
    QVariantMap record(int row) const;
    // The row showing the record with that id, or -1.
    int row_of_id(const QVariant& id) const;

private:
    const QStringList columns_;
    const QStringList headers_;
    Rows rows_;
};

}  // namespace quorel
