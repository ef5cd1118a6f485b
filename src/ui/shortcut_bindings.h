#pragma once

namespace quorel {

class MainWindow;

// Adds one window-wide action per entry of SHORTCUTS, each running its command on `window`.
void bind_shortcuts(MainWindow& window);

}  // namespace quorel
