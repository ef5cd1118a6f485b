#pragma once

#include "ui/dialogs/command_palette.h"

#include <QList>

namespace quorel {

class MainWindow;

// The command palette's entries, in order: every page, the ten commands, the 60 most recently imported
// documents, the 40 most recently modified notes and the first 40 courses.
QList<PaletteEntry> palette_entries(MainWindow& window);

}  // namespace quorel
