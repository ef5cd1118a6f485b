#include "config/errors.h"

#include "config/database_error.h"
#include "config/logging.h"

namespace quorel {

namespace {

void log_unexpected(const QString& message, const QString& detail) {
    Log::write({LogLevel::Error, QStringLiteral("errors"), message, detail});
}

}  // namespace

QString failure_sentence(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined: a caller that has no failure gets the sentence for an unknown one.
    if (!error) {
        log_unexpected(QStringLiteral("Unexpected failure"), QStringLiteral("no exception was given"));
        return UNKNOWN_FAILURE;
    }
    try {
        std::rethrow_exception(error);
    } catch (const InvalidInput& e) {
        return e.message();
    } catch (const DatabaseError& e) {
        log_unexpected(QStringLiteral("Database failure"), e.message());
        return e.message();
    } catch (const std::exception& e) {
        // The program's own texts reach what() through toStdString(), i.e. as UTF-8.
        const QString description = QString::fromUtf8(e.what()).trimmed();
        log_unexpected(QStringLiteral("Unexpected failure"), description);
        return description.isEmpty() ? UNKNOWN_FAILURE : description;
    } catch (...) {
        log_unexpected(QStringLiteral("Unexpected failure"), QStringLiteral("an exception of no standard type"));
        return UNKNOWN_FAILURE;
    }
}

}  // namespace quorel
