#pragma once

#include <QThread>

#include <atomic>

namespace quorel {

// A long job on its own thread. The cancel flag is the only state shared with the interface thread; results
// travel through queued signals.
class Worker : public QThread {
    Q_OBJECT

public:
    static constexpr int STOP_TIMEOUT_MS = 15000;

    using QThread::QThread;

    // Asks the job to stop at its next check; returns at once. The flag never goes back to false.
    void cancel() { cancelled_.store(true); }
    bool is_cancelled() const { return cancelled_.load(); }

    // Cancels and waits at most `timeout_ms`; true when the thread has ended.
    bool stop(int timeout_ms = STOP_TIMEOUT_MS);

    // For an owner going away: `worker` (may be null) reports nothing more to `receiver`, finishes the item in
    // progress and is deleted.
    static void discard(Worker* worker, QObject* receiver);

protected:
    // For destructors of subclasses: the object must outlive its thread, so a running job is cancelled and
    // waited for without a limit (it ends after the item in progress).
    void finish_before_destruction();

private:
    std::atomic_bool cancelled_{false};
};

}  // namespace quorel
