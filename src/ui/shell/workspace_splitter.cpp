#include "ui/shell/workspace_splitter.h"

#include "config/settings_store.h"
#include "ui/components/page_names.h"
#include "ui/shell/context_panel.h"
#include "ui/shell/navigation_sidebar.h"

#include <QFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

namespace {
constexpr int SIDEBAR = 0;
constexpr int WORKSPACE = 1;
constexpr int CONTEXT = 2;
}  // namespace

WorkspaceSplitter::WorkspaceSplitter(const SettingsStore& settings, const QList<NavGroup>& groups, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(1);
    setChildrenCollapsible(false);
    sidebar = new NavigationSidebar(groups, this);
    auto* workspace = new QFrame(this);
    workspace->setObjectName(QStringLiteral("Workspace"));
    auto* workspace_layout = new QVBoxLayout(workspace);
    workspace_layout->setContentsMargins(0, 0, 0, 0);
    workspace_layout->setSpacing(0);
    tabs = new QTabWidget(workspace);
    tabs->setObjectName(QStringLiteral("Tabs"));
    tabs->setTabsClosable(true);
    tabs->setMovable(true);
    tabs->setDocumentMode(true);
    tabs->setElideMode(Qt::ElideRight);
    tabs->setIconSize(QSize(16, 16));
    workspace_layout->addWidget(tabs);
    context = new ContextPanel(this);
    addWidget(sidebar);
    addWidget(workspace);
    addWidget(context);
    setStretchFactor(SIDEBAR, 0);
    setStretchFactor(WORKSPACE, 1);
    setStretchFactor(CONTEXT, 0);

    const int sidebar_width = static_cast<int>(settings.get_int("left_panel_width", SIDEBAR_FALLBACK_WIDTH));
    context_width_ = std::max(context->minimumWidth(),
                              static_cast<int>(settings.get_int("right_panel_width", CONTEXT_FALLBACK_WIDTH)));
    setSizes({sidebar_width, 1000, context_width_});
    context->setVisible(settings.get_bool("right_panel_visible", true));
    if (settings.get_bool("sidebar_collapsed", false)) {
        sidebar->set_collapsed(true);
    }
}

bool WorkspaceSplitter::context_visible() const { return !context->isHidden(); }

void WorkspaceSplitter::set_context_visible(bool visible) {
    if (visible == context_visible()) {
        return;
    }
    if (!visible) {
        context_width_ = std::max(context->minimumWidth(), sizes().value(CONTEXT));
        context->hide();
        return;
    }
    context->show();
    give_width(CONTEXT, context_width_);
}

// Sets one panel's width and takes the difference from (or gives it to) the workspace.
void WorkspaceSplitter::give_width(int index, int width) {
    QList<int> current = sizes();
    if (current.size() != 3) {
        return;
    }
    const int delta = width - current[index];
    current[index] = width;
    current[WORKSPACE] = std::max(0, current[WORKSPACE] - delta);
    setSizes(current);
}

nlohmann::ordered_json WorkspaceSplitter::layout_settings(const QStringList& open_pages) const {
    const int sidebar_width = sidebar->width();
    const int context_width = context_visible() ? context->width() : context_width_;
    nlohmann::ordered_json layout = nlohmann::ordered_json::object();
    layout["left_panel_width"] = sidebar_width > 70 ? sidebar_width : SIDEBAR_FALLBACK_WIDTH;
    layout["right_panel_width"] = context_width > 70 ? context_width : CONTEXT_FALLBACK_WIDTH;
    layout["right_panel_visible"] = context_visible();
    layout["sidebar_collapsed"] = sidebar->collapsed;
    layout["open_tabs"] = nlohmann::ordered_json::array();
    for (const QString& name : open_pages) {
        layout["open_tabs"].push_back(name.toStdString());
    }
    return layout;
}

QStringList WorkspaceSplitter::tabs_to_open(const SettingsStore& settings, const QStringList& pages) {
    QStringList names;
    if (settings.get_bool("restore_last_session", true)) {
        const nlohmann::ordered_json open = settings.get("open_tabs", nlohmann::ordered_json::array());
        for (const nlohmann::ordered_json& value : open.is_array() ? open : nlohmann::ordered_json::array()) {
            const QString name = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
            if (pages.contains(name)) {
                names.append(name);
            }
        }
    }
    if (names.isEmpty()) {
        names.append(settings.get_string("startup_page", page_names::DASHBOARD));
    }
    return names;
}

}  // namespace quorel
