#include "ui/tasks/task_runner.h"

#include "config/errors.h"
#include "config/logging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>

#include <atomic>
#include <exception>
#include <mutex>

namespace quorel {

namespace detail {

// Shared by a job's thread and its Task. `receiver` is the Task while it lives; the mutex makes "post to it"
// and "it is going away" exclusive, so nothing is ever posted to a deleted object.
struct TaskState {
    std::atomic_bool cancelled{false};
    std::mutex mutex;
    Task* receiver = nullptr;

    void post(std::function<void()> callback) {
        const std::lock_guard lock(mutex);
        if (receiver != nullptr) {
            QMetaObject::invokeMethod(receiver, std::move(callback), Qt::QueuedConnection);
        }
    }
};

}  // namespace detail

bool TaskControl::is_cancelled() const { return state_->cancelled.load(); }

std::function<bool()> TaskControl::cancelled_check() const {
    return [state = state_] { return state->cancelled.load(); };
}

void TaskControl::progress(const QString& text) const {
    detail::TaskState* state = state_.get();
    state_->post([state, text] {
        // Runs on the interface thread, in the Task's context: the receiver is alive.
        Task* task = state->receiver;
        task->progress_ = text;
        Q_EMIT task->progress_changed(text);
    });
}

void TaskControl::post(std::function<void()> callback) const { state_->post(std::move(callback)); }

Task::Task(TaskRunner* runner, QObject* owner, QString label, std::shared_ptr<detail::TaskState> state)
    : QObject(owner), runner_(runner), label_(std::move(label)), state_(std::move(state)) {
    state_->receiver = this;
}

Task::~Task() {
    detach();
    if (!runner_.isNull()) {
        runner_->forget(this);
    }
}

void Task::detach() {
    state_->cancelled.store(true);
    {
        const std::lock_guard lock(state_->mutex);
        state_->receiver = nullptr;
    }
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void Task::cancel() { state_->cancelled.store(true); }

bool Task::is_cancelled() const { return state_->cancelled.load(); }

TaskRunner::TaskRunner(QObject* parent) : QObject(parent) { ordered_.setMaxThreadCount(1); }

TaskRunner::~TaskRunner() {
    for (Task* task : tasks_) {
        task->cancel();
    }
    pool_.waitForDone();
    ordered_.waitForDone();
    // Tasks live on with their owners; nothing of theirs is delivered any more.
    for (Task* task : std::as_const(tasks_)) {
        task->detach();
        task->runner_ = nullptr;
    }
}

Task* TaskRunner::launch(QObject* owner, const QString& label, Body body, FailureCallback on_failure,
                         QThreadPool& pool) {
    auto state = std::make_shared<detail::TaskState>();
    auto* task = new Task(this, owner, label, state);
    tasks_.append(task);
    connect(task, &Task::progress_changed, this, &TaskRunner::update_busy);
    update_busy();

    pool.start([state, body = std::move(body), on_failure = std::move(on_failure)]() mutable {
        TaskControl control(state);
        std::function<void()> deliver;
        try {
            std::function<void()> finish = body(control);
            deliver = [finish = std::move(finish)] { finish(); };
        } catch (...) {
            const QString sentence = failure_sentence(std::current_exception());
            deliver = [sentence, on_failure = std::move(on_failure)] {
                if (on_failure) {
                    on_failure(sentence);
                } else {
                    Log::write({LogLevel::Warning, QStringLiteral("tasks"), QStringLiteral("A task failed"), sentence});
                }
            };
        }
        detail::TaskState* raw = state.get();
        // Runs in the task's context, so the task is alive; its runner may not be.
        state->post([raw, deliver = std::move(deliver)] {
            Task* task = raw->receiver;
            if (!task->runner_.isNull()) {
                task->runner_->forget(task);
            }
            const QPointer<Task> alive(task);
            deliver();
            if (!alive.isNull()) {
                Q_EMIT task->finished();
                task->deleteLater();
            }
        });
    });
    return task;
}

void TaskRunner::forget(Task* task) {
    tasks_.removeAll(task);
    update_busy();
}

bool TaskRunner::shutdown(int timeout_ms) {
    for (Task* task : tasks()) {
        task->cancel();
    }
    const QDeadlineTimer deadline(timeout_ms);
    const bool pool_done = pool_.waitForDone(static_cast<int>(deadline.remainingTime()));
    const bool ordered_done = ordered_.waitForDone(static_cast<int>(deadline.remainingTime()));
    return pool_done && ordered_done;
}

bool TaskRunner::is_idle() const {
    return tasks().isEmpty() && pool_.activeThreadCount() == 0 && ordered_.activeThreadCount() == 0;
}

QList<Task*> TaskRunner::tasks() const { return tasks_; }

QString TaskRunner::busy_text() const { return busy_; }

void TaskRunner::update_busy() {
    QString text;
    for (auto it = tasks_.crbegin(); it != tasks_.crend(); ++it) {
        if (!(*it)->label().isEmpty()) {
            text = (*it)->progress_text().isEmpty() ? (*it)->label() : (*it)->progress_text();
            break;
        }
    }
    if (text != busy_) {
        busy_ = text;
        Q_EMIT busy_changed(busy_);
    }
}

}  // namespace quorel
