#pragma once

#include "ui/shell/context_panel.h"
#include "ui/shell/header_bar.h"
#include "ui/shell/navigation_sidebar.h"

#include <QTabWidget>
#include <QWidget>

namespace quorel::testing {

// The main window's shell widgets, found by their object names (null when missing).
inline QTabWidget* tabs_of(const QWidget& window) { return window.findChild<QTabWidget*>(QStringLiteral("Tabs")); }
inline HeaderBar* header_of(const QWidget& window) { return window.findChild<HeaderBar*>(QStringLiteral("HeaderBar")); }
inline NavigationSidebar* sidebar_of(const QWidget& window) {
    return window.findChild<NavigationSidebar*>(QStringLiteral("Sidebar"));
}
inline ContextPanel* context_of(const QWidget& window) {
    return window.findChild<ContextPanel*>(QStringLiteral("ContextPanel"));
}

}  // namespace quorel::testing
