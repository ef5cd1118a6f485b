#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

namespace quorel {

// The keyboard shortcuts reference (Ctrl+/).
class ShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    // (keys, description), in the order shown: the same twelve shortcuts the main window binds.
    static inline const QList<QPair<QString, QString>> SHORTCUTS{
        {QStringLiteral("Ctrl+K"), QStringLiteral("Open the command palette")},
        {QStringLiteral("Ctrl+Shift+F"), QStringLiteral("Focus global search")},
        {QStringLiteral("Ctrl+N"), QStringLiteral("New note")},
        {QStringLiteral("Ctrl+Shift+N"), QStringLiteral("New research project")},
        {QStringLiteral("Ctrl+O"), QStringLiteral("Import documents")},
        {QStringLiteral("Ctrl+W"), QStringLiteral("Close the current tab")},
        {QStringLiteral("Ctrl+Tab"), QStringLiteral("Next tab")},
        {QStringLiteral("Ctrl+Shift+Tab"), QStringLiteral("Previous tab")},
        {QStringLiteral("Ctrl+Alt+L"), QStringLiteral("Toggle the sidebar")},
        {QStringLiteral("Ctrl+Alt+R"), QStringLiteral("Toggle the context panel")},
        {QStringLiteral("Ctrl+Alt+T"), QStringLiteral("Switch between dark and light")},
        {QStringLiteral("Ctrl+/"), QStringLiteral("Show this list")},
    };

    explicit ShortcutsDialog(QWidget* parent = nullptr);
};

}  // namespace quorel
