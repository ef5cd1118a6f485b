#pragma once

#include <QSplitter>
#include <QStringList>

#include <nlohmann/json.hpp>

class QTabWidget;

namespace quorel {

class ContextPanel;
class NavigationSidebar;
struct NavGroup;
class SettingsStore;

// The window's horizontal splitter: the navigation sidebar, the workspace with the page tabs and the context
// panel. Only the workspace stretches; the panels keep their widths when the window grows, and the context
// panel keeps its width while hidden (shown again, it comes back at that width).
class WorkspaceSplitter : public QSplitter {
    Q_OBJECT

public:
    static constexpr int SIDEBAR_FALLBACK_WIDTH = 218;
    static constexpr int CONTEXT_FALLBACK_WIDTH = 300;

    // Restores `left_panel_width`, `right_panel_width`, `right_panel_visible` and `sidebar_collapsed`; the
    // sidebar shows `groups`.
    WorkspaceSplitter(const SettingsStore& settings, const QList<NavGroup>& groups, QWidget* parent = nullptr);

    void set_context_visible(bool visible);
    bool context_visible() const;

    // The layout keys to save at close, with `open_tabs` (the pages in the tab bar).
    nlohmann::ordered_json layout_settings(const QStringList& open_pages) const;

    // The pages to open at start: the saved `open_tabs` that are among `pages` (in order, with
    // `restore_last_session`); when none is, the `startup_page` (one that is no page opens nothing).
    static QStringList tabs_to_open(const SettingsStore& settings, const QStringList& pages);

    NavigationSidebar* sidebar = nullptr;
    QTabWidget* tabs = nullptr;
    ContextPanel* context = nullptr;

private:
    void give_width(int index, int width);

    int context_width_ = CONTEXT_FALLBACK_WIDTH;
};

}  // namespace quorel
