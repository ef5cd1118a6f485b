#pragma once

#include <QString>

namespace quorel {

// The folder of data files shipped beside the program ("resources" next to the executable; in a build tree,
// the build's resources folder).
QString resources_root();

}  // namespace quorel
