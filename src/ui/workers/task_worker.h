#pragma once

#include "ui/workers/worker.h"

#include <QString>

namespace quorel {

// One long job without intermediate progress (a backup, a restore, an index rebuild, the starter install or
// removal). Subclasses do the work in `work()`, which returns the text reported on success; any failure
// becomes `failed` with the failure's own message, so nothing escapes the thread.
class TaskWorker : public Worker {
    Q_OBJECT

public:
    using Worker::Worker;
    ~TaskWorker() override;

Q_SIGNALS:
    void succeeded(const QString& result);
    void failed(const QString& message);

protected:
    virtual QString work() = 0;
    void run() final;
};

}  // namespace quorel
