#pragma once

#include "ui/theme/palette.h"

#include <QString>

class QApplication;

namespace quorel {

// Makes `theme` active, gives the application its base QPalette and then its style sheet; returns the active
// palette.
const Palette& apply(QApplication& application, const QString& theme);

// Start-up and every theme switch: sets the application font ("Segoe UI" 10 pt, full hinting) and applies
// `theme` when it is a known theme name, else "dark".
const Palette& apply_theme(QApplication& application, const QString& theme);

}  // namespace quorel
