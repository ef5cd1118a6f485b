#include "ui/shortcut_bindings.h"

#include "ui/components/page_names.h"
#include "ui/main_window.h"
#include "ui/shell/shortcuts.h"

#include <QAction>
#include <QTabWidget>

namespace quorel {

void bind_shortcuts(MainWindow& window) {
    using page_names::IMPORT_CENTER, page_names::NOTES, page_names::RESEARCH_PROJECTS;
    const auto run = [&window](ShortcutCommand command) {
        switch (command) {
            case ShortcutCommand::CommandPalette:
                return window.open_command_palette();
            case ShortcutCommand::FocusSearch:
                return window.focus_global_search();
            case ShortcutCommand::NewNote:
                return window.open_page(NOTES, true);
            case ShortcutCommand::NewProject:
                return window.open_page(RESEARCH_PROJECTS, true);
            case ShortcutCommand::ImportDocuments:
                return window.open_page(IMPORT_CENTER, true);
            case ShortcutCommand::CloseTab:
                return window.close_current_tab();
            case ShortcutCommand::NextTab:
                return window.next_tab();
            case ShortcutCommand::PreviousTab:
                return window.previous_tab();
            case ShortcutCommand::ToggleSidebar:
                return window.toggle_sidebar();
            case ShortcutCommand::ToggleContext:
                return window.toggle_context_panel();
            case ShortcutCommand::ToggleTheme:
                return window.toggle_theme();
            case ShortcutCommand::ShowShortcuts:
                return window.show_shortcuts();
        }
    };
    for (const Shortcut& shortcut : SHORTCUTS) {
        auto* action = new QAction(shortcut.description, &window);
        action->setShortcut(shortcut.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, &window, [run, command = shortcut.command] { run(command); });
        window.addAction(action);
    }
}

}  // namespace quorel
