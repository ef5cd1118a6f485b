#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>

namespace quorel {

// What a Library row stands for: a local document or a linked edition (a reading resource without a document).
struct LibraryTarget {
    enum class Kind { Document, Reading };
    Kind kind = Kind::Document;
    qint64 id = 0;          // the document id, or the reading resource id
    qint64 reading_id = 0;  // a document's matched reading resource (0 when none)
    QString slug;           // a linked edition's slug
    QString url;            // a linked edition's address
    QString audio_url;      // the first recording's address, empty when none
};

struct LibraryEntry {
    LibraryTarget target;
    std::array<QString, 6> cells;  // Title, Author, Type, Collection, Access, Source
    QString access_tone;           // the Access badge's tone; empty: the one its text suggests
};

// The Library table: documents and linked editions as plain values, so that a refresh over thousands of
// documents is one reset instead of thousands of item allocations. Sorting keeps the fill order as its base, and
// column -1 restores it.
class LibraryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TITLE, AUTHOR, TYPE, COLLECTION, ACCESS, SOURCE, COLUMN_COUNT };

    explicit LibraryTableModel(QObject* parent = nullptr);

    void set_entries(QList<LibraryEntry> entries);
    // The entry shown at `row`, or null outside the table.
    const LibraryEntry* entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void apply_sort();

    QList<LibraryEntry> entries_;  // fill order
    QList<int> order_;             // shown row → index into entries_
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

}  // namespace quorel
