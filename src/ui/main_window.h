#pragma once

#include "ui/dialogs/command_palette.h"
#include "ui/shell/navigation_sidebar.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QSize>
#include <QString>

#include <memory>

class QLabel;
class QTabWidget;

namespace quorel {

class AppPaths;
class BackgroundJobs;
class ContextPanel;
class Database;
class HeaderBar;
class Page;
class ReaderPage;
class ScheduledBackupWorker;
class Services;
class SettingsStore;
class StarterContentWorker;
class ToastManager;
class WorkspaceSplitter;

// The page names in navigation order (NAV_GROUPS flattened).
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

    // Opens (or focuses) the page's tab, refreshes the page and, with `new_action`, runs its "new" action.
    void open_page(const QString& name, bool new_action = false);
    // Refreshes one registry page (no tab change); unknown names are ignored.
    void refresh_page(const QString& name);
    // Opens (or focuses) the reader tab of a document.
    void open_document(qint64 document_id);
    void open_search_result(const QString& entity_type, qint64 entity_id, const QString& location = {});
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

    // "Installing bundled library {index}/{total}: {title}  " with long titles cut to 57 characters and "…".
    static QString install_status_text(int index, int total, const QString& title);

    Services& services;
    Database& database;
    AppPaths& paths;
    SettingsStore& settings;

    // The page registry, in registry order.
    const QList<QPair<QString, Page*>>& pages() const { return pages_; }
    Page* page(const QString& name) const;
    // The registry name of a page widget, empty for anything else (a reader, nothing).
    QString page_name(const QWidget* widget) const;
    // The reader tab of a document, or null.
    ReaderPage* reader(qint64 document_id) const;

    QTabWidget* tabs = nullptr;
    HeaderBar* header = nullptr;
    NavigationSidebar* sidebar = nullptr;
    ContextPanel* context = nullptr;
    WorkspaceSplitter* splitter = nullptr;
    std::unique_ptr<ToastManager> toasts;
    QLabel* install_status = nullptr;

    // The bundled-document worker while it exists (null when none was started or it has been deleted).
    StarterContentWorker* starter_worker() const;

    // Starts the scheduled backup on a worker (when one is due it is made; see BackupService::run_scheduled),
    // with its progress in the status bar. Start-up calls this once the window is shown.
    void start_scheduled_backup(const QString& frequency, int retention, bool include_managed_documents);
    ScheduledBackupWorker* backup_worker() const;
    QLabel* backup_status = nullptr;
    // True when a worker was still running when the close bound ran out: the process must end without
    // destroying it (start-up then exits at once).
    bool workers_abandoned() const { return workers_abandoned_; }

Q_SIGNALS:
    // The bundled-document run has ended (after the status text, toast and refreshes).
    void bundled_install_finished(int imported);
    // The scheduled backup has ended; `archive` is empty when none was made.
    void scheduled_backup_finished(const QString& archive);
    // A global search was asked for; the Search page runs it.
    void search_requested(const QString& query);
    // The theme was switched (after every page has been refreshed).
    void theme_switched(const QString& theme);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_pages();
    void build_shell();
    void build_status_bar();
    void restore_tabs();
    void on_current_tab_changed(int index);

    QList<QPair<QString, Page*>> pages_;
    void fit_to_screen();

    BackgroundJobs* jobs_ = nullptr;
    bool workers_abandoned_ = false;
    bool screen_connected_ = false;
};

}  // namespace quorel
