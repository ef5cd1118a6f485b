#pragma once

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "ui/dialogs/command_palette.h"
#include "ui/shell/navigation_sidebar.h"

class QLabel;
class QSplitter;
class QTabWidget;

namespace quorel {

class AppPaths;
class ContextPanel;
class CurriculumService;
class Database;
class HeaderBar;
class LibraryService;
class NoteService;
class Page;
class ProjectService;
class SearchService;
class SettingsStore;
class StarterContentWorker;
class StarterLibraryService;
class StructuredDataService;
class ToastManager;

// The page names in navigation order (NAV_GROUPS flattened).
inline const QStringList NAVIGATION = [] {
    QStringList names;
    for (const NavGroup& group : NAV_GROUPS) {
        for (const NavEntry& entry : group.entries) {
            names.append(entry.page);
        }
    }
    return names;
}();

// The program's one top-level window: the page registry in tabs, the header, sidebar and context panel, the
// global shortcuts, theme switching, the command palette and the background installation of bundled texts.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int CLOSE_WAIT_MS = 15000;

    MainWindow(Database& database, AppPaths& paths, SettingsStore& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens (or focuses) the page's tab, refreshes the page and, with `new_action`, runs its "new" action.
    void open_page(const QString& name, bool new_action = false);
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

    Database& database;
    AppPaths& paths;
    SettingsStore& settings;

    // The services shared between pages, over the one database. They outlive every page (see the destructor).
    std::unique_ptr<LibraryService> library_service;
    std::unique_ptr<NoteService> note_service;
    std::unique_ptr<ProjectService> project_service;
    std::unique_ptr<SearchService> search_service;
    std::unique_ptr<CurriculumService> curriculum_service;
    std::unique_ptr<StructuredDataService> fathers_service;
    std::unique_ptr<StructuredDataService> council_service;
    std::unique_ptr<StructuredDataService> timeline_service;
    std::unique_ptr<StructuredDataService> map_service;

    // The page registry, in registry order.
    const QList<QPair<QString, Page*>>& pages() const { return pages_; }
    Page* page(const QString& name) const;
    // The registry name of a page widget, empty for anything else (a reader, nothing).
    QString page_name(const QWidget* widget) const;
    // The reader tab widget of a document, or null.
    QWidget* reader(qint64 document_id) const;

    QTabWidget* tabs = nullptr;
    HeaderBar* header = nullptr;
    NavigationSidebar* sidebar = nullptr;
    ContextPanel* context = nullptr;
    QSplitter* splitter = nullptr;
    std::unique_ptr<ToastManager> toasts;
    QLabel* install_status = nullptr;

    // The bundled-document worker while it exists (null when none was started or it has been deleted).
    StarterContentWorker* starter_worker() const;

Q_SIGNALS:
    // The bundled-document run has ended (after the status text, toast and refreshes).
    void bundled_install_finished(int imported);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    // Targets of the page-specific signals, connected by name when a page offers them.
    void on_open_result(const QString& entity_type, qint64 entity_id, const QString& location);
    void on_theme_changed(const QString& theme);
    void on_library_changed();

private:
    void build_services();
    void build_pages();
    void add_page(const QString& name, Page* page);
    void build_shell();
    void connect_pages();
    void build_shortcuts();
    void build_status_bar();
    void start_bundled_install();
    void restore_tabs();
    void on_current_tab_changed(int index);
    void stop_starter_worker();
    Page* create_reader(qint64 document_id);

    QList<QPair<QString, Page*>> pages_;
    std::unique_ptr<StarterLibraryService> starter_;
    QPointer<StarterContentWorker> starter_worker_;
};

}  // namespace quorel
