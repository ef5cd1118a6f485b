#pragma once

#include <QString>

namespace quorel {

// The JSON library's description of a failure without its tag ("[json.exception.parse_error.101] "), as a
// sentence for the user.
QString json_error_sentence(const char* what);

}  // namespace quorel
