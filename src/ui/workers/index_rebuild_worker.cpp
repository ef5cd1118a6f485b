#include "ui/workers/index_rebuild_worker.h"

#include "database/database.h"

namespace quorel {

IndexRebuildWorker::IndexRebuildWorker(const Database& database, QObject* parent)
    : TaskWorker(parent), database_(database) {}

IndexRebuildWorker::~IndexRebuildWorker() { finish_before_destruction(); }

QString IndexRebuildWorker::work() {
    database_.rebuild_search_index();
    return {};
}

}  // namespace quorel
