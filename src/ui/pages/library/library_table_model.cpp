#include "ui/pages/library/library_table_model.h"

#include "ui/components/badge_delegate.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace quorel {

namespace {

const std::array<QString, LibraryTableModel::COLUMN_COUNT> HEADERS{
    QStringLiteral("Title"),      QStringLiteral("Author"), QStringLiteral("Type"),
    QStringLiteral("Collection"), QStringLiteral("Access"), QStringLiteral("Source")};

}  // namespace

LibraryTableModel::LibraryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LibraryTableModel::set_entries(QList<LibraryEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), 0);
    apply_sort();
    endResetModel();
}

const LibraryEntry* LibraryTableModel::entry(int row) const {
    if (row < 0 || row >= order_.size()) {
        return nullptr;
    }
    return &entries_[order_[row]];
}

int LibraryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int LibraryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant LibraryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= COLUMN_COUNT) {
        return {};
    }
    const LibraryEntry* shown = entry(index.row());
    if (shown == nullptr) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return shown->cells[static_cast<size_t>(index.column())];
    }
    if (role == BadgeDelegate::TONE_ROLE && index.column() == ACCESS && !shown->access_tone.isEmpty()) {
        return shown->access_tone;
    }
    return {};
}

QVariant LibraryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < COLUMN_COUNT) {
        return HEADERS[static_cast<size_t>(section)];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LibraryTableModel::sort(int column, Qt::SortOrder order) {
    sort_column_ = column >= 0 && column < COLUMN_COUNT ? column : -1;
    sort_order_ = order;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> previous_entries;
    previous_entries.reserve(before.size());
    for (const QModelIndex& index : before) {
        previous_entries.append(order_.value(index.row(), -1));
    }
    std::iota(order_.begin(), order_.end(), 0);
    apply_sort();
    QList<int> position(order_.size());
    for (int row = 0; row < order_.size(); ++row) {
        position[order_[row]] = row;
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int entry_index = previous_entries[i];
        after.append(entry_index < 0 ? QModelIndex() : index(position[entry_index], before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LibraryTableModel::apply_sort() {
    if (sort_column_ < 0) {
        return;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const auto column = static_cast<size_t>(sort_column_);
    const bool ascending = sort_order_ == Qt::AscendingOrder;
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int compared = collator.compare(entries_[a].cells[column], entries_[b].cells[column]);
        return ascending ? compared < 0 : compared > 0;
    });
}

}  // namespace quorel
