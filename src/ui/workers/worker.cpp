#include "ui/workers/worker.h"

namespace quorel {

bool Worker::stop(int timeout_ms) {
    cancel();
    if (!isRunning()) {
        return true;
    }
    return wait(QDeadlineTimer(timeout_ms));
}

void Worker::discard(Worker* worker, QObject* receiver) {
    if (worker == nullptr) {
        return;
    }
    worker->disconnect(receiver);
    worker->stop(-1);
    delete worker;
}

void Worker::finish_before_destruction() {
    cancel();
    wait();
}

}  // namespace quorel
