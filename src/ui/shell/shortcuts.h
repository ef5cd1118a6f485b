#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace quorel {

// What a window-wide shortcut does; the main window maps each to its operation.
enum class ShortcutCommand {
    CommandPalette,
    FocusSearch,
    NewNote,
    NewProject,
    ImportDocuments,
    CloseTab,
    NextTab,
    PreviousTab,
    ToggleSidebar,
    ToggleContext,
    ToggleTheme,
    ShowShortcuts,
};

struct Shortcut {
    ShortcutCommand command;
    QKeySequence keys;
    QString description;
};

// The window's shortcuts, in the order the shortcuts dialog lists them. The one list: the window binds these keys
// and the dialog shows them. One key sequence each: Qt reports a key matched by two sequences of one action as
// an ambiguous overload and runs nothing (Ctrl+Shift+Tab arriving as Backtab is matched by Qt itself).
inline const QList<Shortcut> SHORTCUTS{
    {ShortcutCommand::CommandPalette, QKeySequence(QStringLiteral("Ctrl+K")),
     QStringLiteral("Open the command palette")},
    {ShortcutCommand::FocusSearch, QKeySequence(QStringLiteral("Ctrl+Shift+F")), QStringLiteral("Focus global search")},
    {ShortcutCommand::NewNote, QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("New note")},
    {ShortcutCommand::NewProject, QKeySequence(QStringLiteral("Ctrl+Shift+N")), QStringLiteral("New research project")},
    {ShortcutCommand::ImportDocuments, QKeySequence(QStringLiteral("Ctrl+O")), QStringLiteral("Import documents")},
    {ShortcutCommand::CloseTab, QKeySequence(QStringLiteral("Ctrl+W")), QStringLiteral("Close the current tab")},
    {ShortcutCommand::NextTab, QKeySequence(Qt::CTRL | Qt::Key_Tab), QStringLiteral("Next tab")},
    {ShortcutCommand::PreviousTab, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QStringLiteral("Previous tab")},
    {ShortcutCommand::ToggleSidebar, QKeySequence(QStringLiteral("Ctrl+Alt+L")), QStringLiteral("Toggle the sidebar")},
    {ShortcutCommand::ToggleContext, QKeySequence(QStringLiteral("Ctrl+Alt+R")),
     QStringLiteral("Toggle the context panel")},
    {ShortcutCommand::ToggleTheme, QKeySequence(QStringLiteral("Ctrl+Alt+T")),
     QStringLiteral("Switch between dark and light")},
    {ShortcutCommand::ShowShortcuts, QKeySequence(QStringLiteral("Ctrl+/")), QStringLiteral("Show this list")},
};

}  // namespace quorel
