#pragma once

#include "ui/workers/task_worker.h"

namespace quorel {

class SearchService;

// Empties and refills the whole search index off the interface thread.
class IndexRebuildWorker : public TaskWorker {
    Q_OBJECT

public:
    explicit IndexRebuildWorker(const SearchService& search, QObject* parent = nullptr);
    ~IndexRebuildWorker() override;

protected:
    QString work() override;

private:
    const SearchService& search_;
};

}  // namespace quorel
