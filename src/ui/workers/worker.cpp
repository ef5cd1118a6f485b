#include "ui/workers/worker.h"

namespace quorel {

bool Worker::stop(int timeout_ms) {
    cancel();
    if (!isRunning()) {
        return true;
    }
    return wait(QDeadlineTimer(timeout_ms));
}

void Worker::finish_before_destruction() {
    cancel();
    wait();
}

}  // namespace quorel
