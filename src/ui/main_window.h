#pragma once

#include "ui/dialogs/command_palette.h"
#include "ui/pages/page_registry.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QSize>
#include <QString>

#include <memory>

class QTabWidget;

namespace quorel {

class AppPaths;
class BackgroundJobs;
class ContextPanel;
class HeaderBar;
class Page;
struct PageEntry;
class PageHost;
class TaskRunner;
class ReaderPage;
class Services;
class SettingsStore;
class ToastManager;
class WorkspaceSplitter;

// The page names in navigation order (nav_groups() flattened).
inline const QStringList NAVIGATION = navigation();

// The program's one top-level window: the page registry in tabs, the header, sidebar and context panel, the
// global shortcuts, theme switching, the command palette and the background installation of bundled texts.
// The services it is given outlive it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int CLOSE_WAIT_MS = 15000;
    // The window's minimum where the screen has room for it.
    static constexpr QSize MINIMUM_SIZE{1000, 660};

    explicit MainWindow(Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens (or focuses) the page's tab, building the page on its first open and refreshing it on later ones, and
    // with `new_action` runs its "new" action.
    void open_page(const QString& name, bool new_action = false);
    // Refreshes one registry page (no tab change) when it has been built; a page not yet built reads everything
    // when it is; unknown names are ignored.
    void refresh_page(const QString& name);
    // Opens (or focuses) the reader tab of a document; a `page` from 1 brings that page into view.
    void open_document(qint64 document_id, int page = 0);
    // A document hit gives the document id and its page (as text) in `location`; a record hit opens its page.
    void open_search_result(const QString& entity_type, qint64 entity_id, const QString& location = {});
    // Closes every reader tab.
    void close_readers();
    void open_user_guide();
    void open_command_palette();
    void show_shortcuts();
    void show_about();
    void show_toast(const QString& message, const QString& tone = QStringLiteral("info"));
    void focus_global_search();
    void run_global_search(const QString& query);
    void toggle_sidebar();
    void toggle_context_panel();
    void toggle_theme();
    void set_theme(const QString& theme);
    void close_tab(int index);
    void next_tab();
    void previous_tab();
    QList<PaletteEntry> palette_entries();

    Services& services;
    AppPaths& paths;
    SettingsStore& settings;

    // The pages built so far, in the order they were built. A page is built the first time it is asked for
    // (opened, mostly) and then lives as long as the window.
    const QList<QPair<QString, Page*>>& pages() const { return pages_; }
    // The page of a registry name, built now when it has not been; null for a name the registry lacks.
    Page* page(const QString& name);
    // The page of a registry name when it has been built, else null.
    Page* built_page(const QString& name) const;
    // The registry name of a page widget, empty for anything else (a reader, nothing).
    QString page_name(const QWidget* widget) const;
    // The reader tab of a document, or null.
    ReaderPage* reader(qint64 document_id) const;

    // The toasts shown over the window.
    ToastManager& toasts() const { return *toasts_; }
    // Closes the tab in front.
    void close_current_tab();

    // The bundled-text import (started at construction) and the scheduled backup (start-up starts it once the
    // window is shown).
    BackgroundJobs& jobs() const { return *jobs_; }
    // The one background helper: every page's long work and the window's own; its busy text is in the status bar.
    TaskRunner& tasks() const { return *tasks_; }
    // What the pages see of the window.
    PageHost& host() const { return *host_; }
    // True when a job was still running when the close bound ran out: the process must end without waiting for
    // it (start-up then exits at once).
    bool workers_abandoned() const { return workers_abandoned_; }

Q_SIGNALS:
    // A global search was asked for; the Search page runs it.
    void search_requested(const QString& query);
    // The theme was switched (after every page has been refreshed).
    void theme_switched(const QString& theme);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The shell's widgets; tests find them by object name ("Tabs", "HeaderBar", "Sidebar", "ContextPanel").
    QTabWidget* tabs = nullptr;
    HeaderBar* header = nullptr;
    NavigationSidebar* sidebar = nullptr;
    ContextPanel* context = nullptr;
    WorkspaceSplitter* splitter = nullptr;
    std::unique_ptr<ToastManager> toasts_;

    // The window as its pages see it reaches the context panel.
    friend class WindowHost;

    Page* build_page(const PageEntry& entry);
    void connect_page(Page* page);
    void build_shell();
    void build_status_bar();
    void on_current_tab_changed(int index);

    QList<QPair<QString, Page*>> pages_;
    void fit_to_screen();

    TaskRunner* tasks_ = nullptr;
    PageHost* host_ = nullptr;
    BackgroundJobs* jobs_ = nullptr;
    bool workers_abandoned_ = false;
    bool screen_connected_ = false;
};

}  // namespace quorel
