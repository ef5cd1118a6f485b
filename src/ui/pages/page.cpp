#include "ui/pages/page.h"

namespace quorel {

Page::Page(QWidget* parent) : QWidget(parent) {}

}  // namespace quorel
