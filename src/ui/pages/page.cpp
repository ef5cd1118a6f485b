#include "ui/pages/page.h"

#include "config/database_error.h"
#include "config/errors.h"

#include <exception>

namespace quorel {

Page::Page(QWidget* parent) : QWidget(parent) {}

bool Page::guard(const std::function<void()>& work, const QString& prefix, const QString& tone) {
    // The sentence (and the log line of an unexpected failure) comes from failure_sentence; the page only says
    // what kind of failure the user is looking at.
    try {
        work();
        return true;
    } catch (const InvalidInput&) {
        Q_EMIT notify(prefix + failure_sentence(std::current_exception()), tone);
    } catch (const DatabaseError&) {
        Q_EMIT notify(prefix + QStringLiteral("The library database could not complete that: %1")
                                   .arg(failure_sentence(std::current_exception())),
                      tone);
    } catch (...) {
        Q_EMIT notify(
            prefix + QStringLiteral("Something went wrong: %1").arg(failure_sentence(std::current_exception())), tone);
    }
    return false;
}

}  // namespace quorel
