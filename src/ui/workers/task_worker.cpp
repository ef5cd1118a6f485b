#include "ui/workers/task_worker.h"

#include "config/errors.h"
#include "config/logging.h"
#include "database/database_error.h"

#include <exception>

namespace quorel {

// Each subclass waits in its own destructor, while its work() still exists; by now this wait returns at once.
TaskWorker::~TaskWorker() { finish_before_destruction(); }

void TaskWorker::run() {
    try {
        const QString result = work();
        Q_EMIT succeeded(result);
    } catch (const InvalidInput& error) {
        Q_EMIT failed(error.message());
    } catch (const DatabaseError& error) {
        Log::write({LogLevel::Error, QStringLiteral("worker"), QStringLiteral("Database failure"), error.message()});
        Q_EMIT failed(error.message());
    } catch (const std::exception& error) {
        const QString message = QString::fromLocal8Bit(error.what());
        Log::write({LogLevel::Error, QStringLiteral("worker"), QStringLiteral("Unexpected failure"), message});
        Q_EMIT failed(message);
    } catch (...) {
        Q_EMIT failed(QStringLiteral("An unknown error occurred."));
    }
}

}  // namespace quorel
