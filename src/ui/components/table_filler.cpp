#include "ui/components/table_filler.h"

namespace quorel {

TableFiller::TableFiller(QTableView* table) : table_(table), sorting_(table != nullptr && table->isSortingEnabled()) {
    if (table_) {
        table_->setSortingEnabled(false);
    }
}

TableFiller::~TableFiller() {
    if (table_) {
        table_->setSortingEnabled(sorting_);
    }
}

}  // namespace quorel
