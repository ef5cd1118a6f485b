#include "ui/pages/records/records_table_model.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quorel {

namespace {

bool is_number(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}

bool is_null(const QVariant& value) { return !value.isValid() || value.isNull(); }

// Strict weak order: empty first, then numbers by value, then text.
bool less(const QVariant& a, const QVariant& b) {
    if (is_null(a) || is_null(b)) {
        return is_null(a) && !is_null(b);
    }
    if (is_number(a) && is_number(b)) {
        return a.toDouble() < b.toDouble();
    }
    if (is_number(a) != is_number(b)) {
        return is_number(a);
    }
    return a.toString() < b.toString();
}

}  // namespace

RecordsTableModel::RecordsTableModel(QStringList columns, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), headers_(std::move(headers)) {}

int RecordsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const QVariant value = rows_.at(index.row()).value(columns_.at(index.column()));
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Numbers stay numbers (a year sorts and shows as one); null shows as an empty cell.
            return is_null(value) ? QVariant(QString()) : (is_number(value) ? value : QVariant(value.toString()));
        case Qt::ToolTipRole:
            return is_null(value) ? QString() : value.toString();
        case RECORD_ROLE:
            return index.column() == 0 ? QVariant(record(index.row())) : QVariant();
        default:
            return {};
    }
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
        return headers_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RecordsTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columns_.size() || rows_.size() < 2) {
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QString& field = columns_.at(column);
    std::vector<int> permutation(static_cast<std::size_t>(rows_.size()));
    std::iota(permutation.begin(), permutation.end(), 0);
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const QVariant left = rows_.at(a).value(field);
        const QVariant right = rows_.at(b).value(field);
        return order == Qt::AscendingOrder ? less(left, right) : less(right, left);
    });
    Rows sorted;
    sorted.reserve(rows_.size());
    std::vector<int> new_position(permutation.size());
    for (std::size_t i = 0; i < permutation.size(); ++i) {
        sorted.append(rows_.at(permutation[i]));
        new_position[static_cast<std::size_t>(permutation[i])] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        to.append(this->index(new_position[static_cast<std::size_t>(index.row())], index.column()));
    }
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordsTableModel::set_rows(Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QVariantMap RecordsTableModel::record(int row) const { return rows_.at(row).to_map(); }

int RecordsTableModel::row_of_id(const QVariant& id) const {
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_.at(r).value(QStringLiteral("id")) == id) {
            return r;
        }
    }
    return -1;
}

}  // namespace quorel
