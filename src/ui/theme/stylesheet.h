#pragma once

#include <QString>

#include "ui/theme/palette.h"

namespace quorel {

// The whole application style sheet for a palette. Writes (once) the tinted icon files it refers to.
QString stylesheet(const Palette& p);

}  // namespace quorel
