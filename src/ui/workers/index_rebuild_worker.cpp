#include "ui/workers/index_rebuild_worker.h"

#include "services/search_service.h"

namespace quorel {

IndexRebuildWorker::IndexRebuildWorker(const SearchService& search, QObject* parent)
    : TaskWorker(parent), search_(search) {}

IndexRebuildWorker::~IndexRebuildWorker() { finish_before_destruction(); }

QString IndexRebuildWorker::work() {
    search_.rebuild_index();
    return {};
}

}  // namespace quorel
