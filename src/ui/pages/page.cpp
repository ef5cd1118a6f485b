#include "ui/pages/page.h"

#include "config/errors.h"
#include "config/logging.h"
#include "database/database_error.h"

#include <exception>

namespace quorel {

Page::Page(QWidget* parent) : QWidget(parent) {}

bool Page::guard(const std::function<void()>& work, const QString& prefix, const QString& tone) {
    try {
        work();
        return true;
    } catch (const InvalidInput& error) {
        Q_EMIT notify(prefix + error.message(), tone);
    } catch (const DatabaseError& error) {
        Log::write({LogLevel::Error, QStringLiteral("page"), QStringLiteral("Database failure"), error.message()});
        Q_EMIT notify(prefix + QStringLiteral("The library database could not complete that: %1").arg(error.message()),
                      tone);
    } catch (const std::exception& error) {
        Log::write({LogLevel::Error, QStringLiteral("page"), QStringLiteral("Unexpected failure"),
                    QString::fromLocal8Bit(error.what())});
        Q_EMIT notify(prefix + QStringLiteral("Something went wrong: %1").arg(QString::fromLocal8Bit(error.what())),
                      tone);
    }
    return false;
}

}  // namespace quorel
