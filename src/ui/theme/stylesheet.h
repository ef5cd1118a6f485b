#pragma once

#include "ui/theme/palette.h"

#include <QString>

namespace quorel {

// The whole application style sheet for a palette. Writes (once) the tinted icon files it refers to.
QString stylesheet(const Palette& p);

}  // namespace quorel
