#include "config/database_error.h"

#include <sqlite3.h>

namespace quorel {

bool DatabaseError::is_busy() const {
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool DatabaseError::is_constraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

bool DatabaseError::is_generic() const { return (code_ & 0xff) == SQLITE_ERROR; }

}  // namespace quorel
