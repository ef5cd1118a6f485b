#include "ui/pages/page_host.h"

namespace quorel {

PageHost::~PageHost() = default;

}  // namespace quorel
