#pragma once

#include "config/database_error.h"
#include "config/errors.h"

#include <QString>

namespace quorel::testing {

// The finished sentence of the failure `call` raises for the user, or "<no failure>" when it returns normally.
// A database failure reads "database: {message}", so that a test tells it from a user-facing one.
template <typename Call>
QString failure_of(Call&& call) {
    try {
        call();
    } catch (const InvalidInput& error) {
        return error.message();
    } catch (const DatabaseError& error) {
        return QStringLiteral("database: ") + error.message();
    }
    return QStringLiteral("<no failure>");
}

}  // namespace quorel::testing
