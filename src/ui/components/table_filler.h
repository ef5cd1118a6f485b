#pragma once

#include <QPointer>
#include <QTableView>

namespace quorel {

// Scope guard around a table refill: turns sorting off on entry and restores it on exit (which re-sorts once
// by the user's current column), so rows filled cell by cell stay whole.
class TableFiller {
public:
    explicit TableFiller(QTableView* table);
    ~TableFiller();
    TableFiller(const TableFiller&) = delete;
    TableFiller& operator=(const TableFiller&) = delete;

private:
    QPointer<QTableView> table_;
    bool sorting_;
};

}  // namespace quorel
