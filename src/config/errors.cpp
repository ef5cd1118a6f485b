#include "config/errors.h"

#include "database/database_error.h"

namespace quorel {

QString failure_sentence(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const InvalidInput& e) {
        return e.message();
    } catch (const DatabaseError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace quorel
