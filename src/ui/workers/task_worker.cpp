#include "ui/workers/task_worker.h"

#include "config/errors.h"
#include "config/logging.h"
#include "database/database_error.h"

#include <exception>

namespace quorel {

// The last subclass destructor has run by now, but a subclass that holds references must wait in its own
// destructor; this one only covers a job started on the base alone.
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
