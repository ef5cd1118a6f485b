#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorel {

class TaskRunner;

namespace detail {
struct TaskState;
}

// What a job sees of its task, on the job's thread: whether it has been asked to stop, and a way to tell the
// interface how far it is or to hand it intermediate results. Cancelling is cooperative: a job checks
// is_cancelled() (or hands cancelled_check() to the core) between its steps.
class TaskControl {
public:
    bool is_cancelled() const;
    // The form the core's long operations take.
    std::function<bool()> cancelled_check() const;
    // Shows `text` as the task's progress line (the page's and the status bar's).
    void progress(const QString& text) const;
    // Runs `callback` on the interface thread, after everything posted before it and before the task's result,
    // unless the task's owner is gone by then.
    void post(std::function<void()> callback) const;

private:
    friend class TaskRunner;
    explicit TaskControl(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState> state_;
};

// One job of the runner, as the interface thread sees it. A child of the owner the job was started for: when the
// owner goes, the task is cancelled and nothing more reaches the owner (the job itself ends at its next check).
// Deletes itself once its result has been delivered.
class Task : public QObject {
    Q_OBJECT

public:
    ~Task() override;

    void cancel();
    bool is_cancelled() const;
    const QString& label() const { return label_; }
    // The last progress line, or empty before the first.
    const QString& progress_text() const { return progress_; }

Q_SIGNALS:
    void progress_changed(const QString& text);
    // After the result or failure callback has run.
    void finished();

private:
    friend class TaskControl;
    friend class TaskRunner;
    Task(TaskRunner* runner, QObject* owner, QString label, std::shared_ptr<detail::TaskState> state);
    // Nothing more is delivered to the task (its runner is going away).
    void detach();

    QPointer<TaskRunner> runner_;
    QString label_;
    QString progress_;
    std::shared_ptr<detail::TaskState> state_;
};

// The one way to run long work off the interface thread (imports, scans, backups, restores, rebuilds,
// recognition, model requests): a job is a function of a TaskControl, run on the runner's thread pool; its
// result, or the sentence of its failure (failure_sentence), arrives on the interface thread. Jobs must reach
// only services and copies of data, never widgets. Writes whose order matters go through start_in_order.
class TaskRunner : public QObject {
    Q_OBJECT

public:
    using FailureCallback = std::function<void(const QString& sentence)>;

    explicit TaskRunner(QObject* parent = nullptr);
    // Cancels what still runs and waits for it.
    ~TaskRunner() override;

    // Runs `job(TaskControl&)` on the pool. Its value is passed to `on_result` (called without an argument for a
    // job returning nothing); a failure's sentence to `on_failure` (or the log, without one). Neither runs once
    // `owner` is gone. `label` is the busy text while the job runs; empty for work the status bar need not show.
    template <typename Job, typename OnResult>
    Task* start(QObject* owner, const QString& label, Job job, OnResult on_result,
                const FailureCallback& on_failure = {}) {
        return launch(owner, label, wrap(std::move(job), std::move(on_result)), on_failure, pool_);
    }
    // The same, on one queue that runs its jobs one after the other in the order they were started.
    template <typename Job, typename OnResult>
    Task* start_in_order(QObject* owner, const QString& label, Job job, OnResult on_result,
                         const FailureCallback& on_failure = {}) {
        return launch(owner, label, wrap(std::move(job), std::move(on_result)), on_failure, ordered_);
    }

    // Cancels every task and waits for all of them together; false when one still ran after `timeout_ms`.
    bool shutdown(int timeout_ms);
    // True when no job is queued or running.
    bool is_idle() const;
    // The tasks whose result has not been delivered yet, oldest first.
    QList<Task*> tasks() const;
    // The newest task's progress line (its label before the first), or empty when no task with a label runs.
    QString busy_text() const;

Q_SIGNALS:
    void busy_changed(const QString& text);

private:
    friend class Task;
    // What a job hands back on its thread: the call that delivers its value on the interface thread.
    using Body = std::function<std::function<void()>(TaskControl&)>;

    template <typename Job, typename OnResult>
    static Body wrap(Job job, OnResult on_result) {
        return [job = std::move(job),
                on_result = std::move(on_result)](TaskControl& control) mutable -> std::function<void()> {
            using Result = std::invoke_result_t<Job&, TaskControl&>;
            if constexpr (std::is_void_v<Result>) {
                job(control);
                return [on_result = std::move(on_result)]() mutable { on_result(); };
            } else {
                auto result = std::make_shared<Result>(job(control));
                return [on_result = std::move(on_result), result]() mutable { on_result(std::move(*result)); };
            }
        };
    }

    Task* launch(QObject* owner, const QString& label, Body body, FailureCallback on_failure, QThreadPool& pool);
    void forget(Task* task);
    void update_busy();

    QThreadPool pool_;
    QThreadPool ordered_;
    QList<Task*> tasks_;
    QString busy_;
};

}  // namespace quorel
