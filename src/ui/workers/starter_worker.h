#pragma once

#include "ui/workers/task_worker.h"

namespace quorel {

class StarterLibraryService;

// Installs (or repairs) or removes the starter collection off the interface thread.
class StarterWorker : public TaskWorker {
    Q_OBJECT

public:
    enum class Mode { Install, Remove };

    StarterWorker(StarterLibraryService& starter, Mode mode, QObject* parent = nullptr);
    ~StarterWorker() override;

protected:
    QString work() override;

private:
    StarterLibraryService& starter_;
    const Mode mode_;
};

}  // namespace quorel
