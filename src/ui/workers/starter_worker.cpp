#include "ui/workers/starter_worker.h"

#include "services/starter_library_service.h"

namespace quorel {

StarterWorker::StarterWorker(StarterLibraryService& starter, Mode mode, QObject* parent)
    : TaskWorker(parent), starter_(starter), mode_(mode) {}

StarterWorker::~StarterWorker() { finish_before_destruction(); }

QString StarterWorker::work() {
    if (mode_ == Mode::Install) {
        starter_.install();
    } else {
        starter_.remove();
    }
    return {};
}

}  // namespace quorel
