#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMetaMethod>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "config/app_info.h"
#include "config/app_paths.h"
#include "config/resources.h"
#include "config/settings_store.h"
#include "database/database.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "services/project_service.h"
#include "services/search_service.h"
#include "services/starter_library_service.h"
#include "services/structured_data_service.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/components/toast.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/shortcuts_dialog.h"
#include "ui/icons/icons.h"
#include "ui/pages/page.h"
#include "ui/pages/placeholder_page.h"
#include "ui/pages/placeholder_reader.h"
#include "ui/shell/context_panel.h"
#include "ui/shell/header_bar.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"
#include "ui/workers/starter_content_worker.h"

namespace quorel {

namespace {

// Entity type of a search hit → the page that shows that kind of record.
const QHash<QString, QString>& search_result_pages() {
    static const QHash<QString, QString> pages{
        {QStringLiteral("note"), QStringLiteral("Notes")},
        {QStringLiteral("project"), QStringLiteral("Research Projects")},
        {QStringLiteral("course"), QStringLiteral("Courses")},
        {QStringLiteral("reading"), QStringLiteral("Courses")},
        {QStringLiteral("bible"), QStringLiteral("Bible")},
        {QStringLiteral("fathers"), QStringLiteral("Church Fathers")},
        {QStringLiteral("council"), QStringLiteral("Councils")},
        {QStringLiteral("timeline"), QStringLiteral("Timeline")},
        {QStringLiteral("map"), QStringLiteral("Maps")},
    };
    return pages;
}

bool has_method(const QObject* object, const char* signature) {
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

bool has_signal(const QObject* object, const char* signature) {
    return object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

QApplication& application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

}  // namespace

MainWindow::MainWindow(Database& database_, AppPaths& paths_, SettingsStore& settings_, QWidget* parent)
    : QMainWindow(parent), database(database_), paths(paths_), settings(settings_) {
    setWindowTitle(QString::fromLatin1(APP_NAME));
    resize(1500, 940);
    setMinimumSize(1000, 660);
    const QString icon_path = resources_root() + QStringLiteral("/icons/QuorelLibrary.ico");
    if (QFileInfo::exists(icon_path)) {
        setWindowIcon(QIcon(icon_path));
    }

    toasts = std::make_unique<ToastManager>(this);
    build_services();
    build_pages();
    build_shell();
    connect_pages();
    build_shortcuts();
    build_status_bar();
    header->sync_theme_icon(settings.get_string("theme", QStringLiteral("dark")));
    start_bundled_install();
    restore_tabs();
}

MainWindow::~MainWindow() {
    // The worker uses a service that goes with the window; it must not outlive it, nor be destroyed running.
    if (starter_worker_ != nullptr) {
        starter_worker_->stop(CLOSE_WAIT_MS);
        delete starter_worker_.data();
    }
    // Pages (and their own workers) use the services in their destructors: they go first, readers before the
    // registry, without tab-change handling on the way.
    tabs->blockSignals(true);
    for (int i = tabs->count() - 1; i >= 0; --i) {
        QWidget* widget = tabs->widget(i);
        if (page_name(widget).isEmpty()) {
            delete widget;
        }
    }
    for (const auto& [name, page] : pages_) {
        delete page;
    }
    pages_.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Construction

void MainWindow::build_services() {
    library_service = std::make_unique<LibraryService>(database, paths);
    note_service = std::make_unique<NoteService>(database);
    project_service = std::make_unique<ProjectService>(database);
    search_service = std::make_unique<SearchService>(database);
    curriculum_service = std::make_unique<CurriculumService>(database);
    fathers_service = std::make_unique<StructuredDataService>(database, QStringLiteral("fathers"));
    council_service = std::make_unique<StructuredDataService>(database, QStringLiteral("council"));
    timeline_service = std::make_unique<StructuredDataService>(database, QStringLiteral("timeline"));
    map_service = std::make_unique<StructuredDataService>(database, QStringLiteral("map"));
}

void MainWindow::add_page(const QString& name, Page* page) {
    if (page->objectName().isEmpty()) {
        page->setObjectName(name);
    }
    // Owned by the window from the start, also while it has no tab; hidden until a tab shows it.
    page->setParent(this);
    page->hide();
    pages_.append({name, page});
}

void MainWindow::build_pages() {
    // The registry, in build order. Each entry is replaced by its page class as
    // that page lands.
    add_page(QStringLiteral("Dashboard"), new PlaceholderPage(QStringLiteral("Dashboard")));
    add_page(QStringLiteral("Library"), new PlaceholderPage(QStringLiteral("Library")));
    add_page(QStringLiteral("Search"), new PlaceholderPage(QStringLiteral("Search")));
    add_page(QStringLiteral("Bible"), new PlaceholderPage(QStringLiteral("Bible")));
    add_page(QStringLiteral("Study Tools"), new PlaceholderPage(QStringLiteral("Study Tools")));
    add_page(QStringLiteral("Lexicon"), new PlaceholderPage(QStringLiteral("Lexicon")));
    add_page(QStringLiteral("Church Fathers"), new PlaceholderPage(QStringLiteral("Church Fathers")));
    add_page(QStringLiteral("Councils"), new PlaceholderPage(QStringLiteral("Councils")));
    add_page(QStringLiteral("Courses"), new PlaceholderPage(QStringLiteral("Courses")));
    add_page(QStringLiteral("Research Projects"), new PlaceholderPage(QStringLiteral("Research Projects")));
    add_page(QStringLiteral("Notes"), new PlaceholderPage(QStringLiteral("Notes")));
    add_page(QStringLiteral("Quotations"), new PlaceholderPage(QStringLiteral("Quotations")));
    add_page(QStringLiteral("Citations"), new PlaceholderPage(QStringLiteral("Citations")));
    add_page(QStringLiteral("Timeline"), new PlaceholderPage(QStringLiteral("Timeline")));
    add_page(QStringLiteral("Maps"), new PlaceholderPage(QStringLiteral("Maps")));
    add_page(QStringLiteral("AI Assistant"), new PlaceholderPage(QStringLiteral("AI Assistant")));
    add_page(QStringLiteral("Import Center"), new PlaceholderPage(QStringLiteral("Import Center")));
    add_page(QStringLiteral("Settings"), new PlaceholderPage(QStringLiteral("Settings")));
}

Page* MainWindow::create_reader(qint64 document_id) { return new PlaceholderReader(database, document_id, settings); }

void MainWindow::build_shell() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header = new HeaderBar(central);
    layout->addWidget(header);

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setHandleWidth(1);
    splitter->setChildrenCollapsible(false);
    sidebar = new NavigationSidebar(splitter);
    auto* workspace = new QFrame(splitter);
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
    context = new ContextPanel(splitter);
    splitter->addWidget(sidebar);
    splitter->addWidget(workspace);
    splitter->addWidget(context);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({static_cast<int>(settings.get_int("left_panel_width", 218)), 1000,
                        static_cast<int>(settings.get_int("right_panel_width", 300))});
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    context->setVisible(settings.get_bool("right_panel_visible", true));
    if (settings.get_bool("sidebar_collapsed", false)) {
        sidebar->set_collapsed(true);
    }
    toasts->host = central;

    connect(header, &HeaderBar::search_submitted, this, &MainWindow::run_global_search);
    connect(header, &HeaderBar::palette_requested, this, &MainWindow::open_command_palette);
    connect(header, &HeaderBar::toggle_sidebar, this, &MainWindow::toggle_sidebar);
    connect(header, &HeaderBar::toggle_context, this, &MainWindow::toggle_context_panel);
    connect(header, &HeaderBar::theme_toggled, this, &MainWindow::toggle_theme);
    connect(header, &HeaderBar::about_requested, this, &MainWindow::show_about);
    connect(sidebar, &NavigationSidebar::page_selected, this, [this](const QString& name) { open_page(name); });
    connect(tabs, &QTabWidget::tabCloseRequested, this, &MainWindow::close_tab);
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::on_current_tab_changed);
}

void MainWindow::connect_pages() {
    for (const auto& [name, page] : pages_) {
        connect(page, &Page::notify, this, &MainWindow::show_toast);
        connect(page, &Page::context_changed, context, &ContextPanel::set_context);
        connect(page, &Page::navigate, this, [this](const QString& target) { open_page(target); });
        connect(page, &Page::open_document, this, &MainWindow::open_document);
    }
    // Page-specific connections, made only when the page offers them.
    if (Page* search = page(QStringLiteral("Search"));
        search != nullptr && has_signal(search, "open_result(QString,qint64,QString)")) {
        connect(search, SIGNAL(open_result(QString, qint64, QString)), this,
                SLOT(on_open_result(QString, qint64, QString)));
    }
    if (Page* settings_page = page(QStringLiteral("Settings"));
        settings_page != nullptr && has_signal(settings_page, "theme_changed(QString)")) {
        connect(settings_page, SIGNAL(theme_changed(QString)), this, SLOT(on_theme_changed(QString)));
    }
    if (Page* import_center = page(QStringLiteral("Import Center"));
        import_center != nullptr && has_signal(import_center, "library_changed()")) {
        connect(import_center, SIGNAL(library_changed()), this, SLOT(on_library_changed()));
    }
}

void MainWindow::on_open_result(const QString& entity_type, qint64 entity_id, const QString& location) {
    open_search_result(entity_type, entity_id, location);
}

void MainWindow::on_theme_changed(const QString& theme) { set_theme(theme); }

void MainWindow::on_library_changed() {
    for (const QString& name : {QStringLiteral("Library"), QStringLiteral("Courses")}) {
        if (Page* target = page(name)) {
            target->refresh();
        }
    }
}

void MainWindow::build_shortcuts() {
    const auto bind = [this](const QList<QKeySequence>& keys, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        addAction(action);
    };
    bind({QKeySequence(QStringLiteral("Ctrl+N"))}, [this] { open_page(QStringLiteral("Notes"), true); });
    bind({QKeySequence(QStringLiteral("Ctrl+Shift+N"))},
         [this] { open_page(QStringLiteral("Research Projects"), true); });
    bind({QKeySequence(QStringLiteral("Ctrl+O"))}, [this] { open_page(QStringLiteral("Import Center"), true); });
    bind({QKeySequence(QStringLiteral("Ctrl+Shift+F"))}, [this] { focus_global_search(); });
    bind({QKeySequence(QStringLiteral("Ctrl+K"))}, [this] { open_command_palette(); });
    bind({QKeySequence(QStringLiteral("Ctrl+/"))}, [this] { show_shortcuts(); });
    bind({QKeySequence(QStringLiteral("Ctrl+Alt+L"))}, [this] { toggle_sidebar(); });
    bind({QKeySequence(QStringLiteral("Ctrl+Alt+R"))}, [this] { toggle_context_panel(); });
    bind({QKeySequence(QStringLiteral("Ctrl+Alt+T"))}, [this] { toggle_theme(); });
    bind({QKeySequence(QStringLiteral("Ctrl+W"))}, [this] { close_tab(tabs->currentIndex()); });
    bind({QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [this] { next_tab(); });
    // Shift+Tab arrives as Backtab on most platforms.
    bind({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_Backtab)},
         [this] { previous_tab(); });
}

void MainWindow::build_status_bar() {
    QStatusBar* bar = statusBar();
    bar->addWidget(label(QStringLiteral("  Offline-first \u00B7 No telemetry \u00B7 Data: %1").arg(paths.root()),
                         QStringLiteral("Faint")));
    install_status = label(QString(), QStringLiteral("Faint"));
    install_status->setObjectName(QStringLiteral("Faint"));
    bar->addPermanentWidget(install_status);
}

void MainWindow::start_bundled_install() {
    starter_ = std::make_unique<StarterLibraryService>(database, paths);
    if (!starter_->is_installed()) {
        return;
    }
    starter_worker_ = new StarterContentWorker(*starter_, this);
    connect(starter_worker_, &StarterContentWorker::progress, this, [this](int index, int total, const QString& title) {
        install_status->setText(install_status_text(index, total, title));
    });
    connect(starter_worker_, &StarterContentWorker::finished_installing, this, [this](int imported) {
        install_status->clear();
        if (imported > 0) {
            show_toast(QStringLiteral("%1 bundled public-domain text(s) were "
                                      "added to your Library.")
                           .arg(imported),
                       QStringLiteral("success"));
            for (const QString& name : {QStringLiteral("Library"), QStringLiteral("Dashboard")}) {
                if (Page* target = page(name)) {
                    target->refresh();
                }
            }
        }
        Q_EMIT bundled_install_finished(imported);
    });
    starter_worker_->start();
}

void MainWindow::restore_tabs() {
    if (settings.get_bool("restore_last_session", true)) {
        const ordered_json open = settings.get("open_tabs", ordered_json::array());
        if (open.is_array()) {
            for (const ordered_json& name : open) {
                if (name.is_string()) {
                    const QString page_name = QString::fromStdString(name.get<std::string>());
                    if (page(page_name) != nullptr) {
                        open_page(page_name);
                    }
                }
            }
        }
    }
    if (tabs->count() == 0) {
        open_page(settings.get_string("startup_page", QStringLiteral("Dashboard")));
    }
}

QString MainWindow::install_status_text(int index, int total, const QString& title) {
    const QString shown = title.size() > 60 ? title.left(57) + QStringLiteral("\u2026") : title;
    return QStringLiteral("Installing bundled library %1/%2: %3  ").arg(index).arg(total).arg(shown);
}

// ---------------------------------------------------------------------------------------------------------
// Registry

Page* MainWindow::page(const QString& name) const {
    for (const auto& [page_name, page] : pages_) {
        if (page_name == name) {
            return page;
        }
    }
    return nullptr;
}

QString MainWindow::page_name(const QWidget* widget) const {
    for (const auto& [name, page] : pages_) {
        if (page == widget) {
            return name;
        }
    }
    return {};
}

QWidget* MainWindow::reader(qint64 document_id) const {
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* widget = tabs->widget(i);
        const QVariant id = widget->property("documentId");
        if (id.isValid() && id.toLongLong() == document_id && page_name(widget).isEmpty()) {
            return widget;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Tabs

void MainWindow::open_page(const QString& name, bool new_action) {
    Page* target = page(name);
    if (target == nullptr) {
        return;
    }
    int index = tabs->indexOf(target);
    if (index < 0) {
        index = tabs->addTab(target, icons::icon(page_icon(name), quorel::palette().muted, 16), name);
    }
    tabs->setCurrentIndex(index);
    sidebar->set_active(name);
    target->refresh();
    if (new_action) {
        target->new_action();
    }
}

void MainWindow::open_document(qint64 document_id) {
    const auto row = database.one(QStringLiteral("SELECT title FROM documents WHERE id = ?"), {document_id});
    if (QWidget* existing = reader(document_id)) {
        tabs->setCurrentWidget(existing);
        return;
    }
    Page* viewer = create_reader(document_id);
    viewer->setProperty("documentId", document_id);
    connect(viewer, &Page::context_changed, context, &ContextPanel::set_context);
    connect(viewer, &Page::notify, this, &MainWindow::show_toast);
    const QString title = row ? row->text(QStringLiteral("title")) : QStringLiteral("Document");
    const int index = tabs->addTab(viewer, icons::icon(QStringLiteral("document"), quorel::palette().muted, 16), title);
    tabs->setCurrentIndex(index);
}

void MainWindow::on_current_tab_changed(int index) {
    QWidget* current = index >= 0 ? tabs->widget(index) : nullptr;
    sidebar->set_active(page_name(current));
    auto* current_page = qobject_cast<Page*>(current);
    if (current_page == nullptr || !current_page->emit_context()) {
        context->clear();
    }
}

void MainWindow::close_tab(int index) {
    if (index < 0 || index >= tabs->count()) {
        return;
    }
    QWidget* widget = tabs->widget(index);
    tabs->removeTab(index);
    if (page_name(widget).isEmpty()) {
        widget->deleteLater();
    }
}

void MainWindow::next_tab() {
    const int count = tabs->count();
    if (count > 0) {
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % count);
    }
}

void MainWindow::previous_tab() {
    const int count = tabs->count();
    if (count > 0) {
        tabs->setCurrentIndex((tabs->currentIndex() - 1 + count) % count);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Commands

void MainWindow::open_search_result(const QString& entity_type, qint64 entity_id, const QString& location) {
    (void)location;
    if (entity_type == QLatin1String("document")) {
        const auto chunk =
            database.one(QStringLiteral("SELECT document_id FROM document_chunks WHERE id = ?"), {entity_id});
        if (chunk) {
            open_document(chunk->integer(QStringLiteral("document_id")));
        }
        return;
    }
    const QString target = search_result_pages().value(entity_type);
    if (!target.isEmpty()) {
        open_page(target);
    }
}

void MainWindow::open_user_guide() {
    const auto guide = database.one(QStringLiteral("SELECT id FROM documents WHERE title = ? ORDER BY id LIMIT 1"),
                                    {USER_GUIDE_TITLE});
    if (guide) {
        open_document(guide->integer(QStringLiteral("id")));
    } else {
        show_toast(QStringLiteral("The user guide is still being installed \u2014 "
                                  "try again in a moment."),
                   QStringLiteral("info"));
    }
}

void MainWindow::show_toast(const QString& message, const QString& tone) { toasts->show(message, tone); }

void MainWindow::focus_global_search() {
    header->search->setFocus(Qt::ShortcutFocusReason);
    header->search->selectAll();
}

void MainWindow::run_global_search(const QString& query) {
    if (query.isEmpty()) {
        return;
    }
    open_page(QStringLiteral("Search"));
    if (Page* search = page(QStringLiteral("Search")); search != nullptr && has_method(search, "run_query(QString)")) {
        QMetaObject::invokeMethod(search, "run_query", Qt::DirectConnection, Q_ARG(QString, query));
    }
}

void MainWindow::toggle_sidebar() {
    sidebar->set_collapsed(!sidebar->collapsed);
    settings.set("sidebar_collapsed", sidebar->collapsed);
}

void MainWindow::toggle_context_panel() { context->setVisible(context->isHidden()); }

void MainWindow::toggle_theme() {
    set_theme(settings.get_string("theme", QStringLiteral("dark")) == QLatin1String("dark") ? QStringLiteral("light")
                                                                                            : QStringLiteral("dark"));
}

void MainWindow::set_theme(const QString& theme) {
    settings.set("theme", theme.toStdString());
    apply_theme(application(), theme);
    retint_icons(this);
    header->sync_theme_icon(theme);
    sidebar->refresh_icons(page_name(tabs->currentWidget()));
    context->clear();
    const QString muted = quorel::palette().muted;
    for (const auto& [name, target] : pages_) {
        const int index = tabs->indexOf(target);
        if (index >= 0) {
            tabs->setTabIcon(index, icons::icon(page_icon(name), muted, 16));
        }
        target->refresh();
    }
    // Reader tab icons are cheap to re-tint too (the reader's content keeps its colours until reopened).
    for (int i = 0; i < tabs->count(); ++i) {
        if (page_name(tabs->widget(i)).isEmpty()) {
            tabs->setTabIcon(i, icons::icon(QStringLiteral("document"), muted, 16));
        }
    }
    // A toast's colours are fixed when it is built: show the ones still up again in the new theme.
    QList<QPair<QString, QString>> shown;
    for (Toast* toast : toasts->active()) {
        if (!toast->isHidden()) {
            shown.append({toast->message(), toast->tone()});
        }
        toast->hide();
        toast->deleteLater();
    }
    for (const auto& [message, tone] : shown) {
        toasts->show(message, tone);
    }
    if (Page* settings_page = page(QStringLiteral("Settings"));
        settings_page != nullptr && has_method(settings_page, "sync_theme(QString)")) {
        QMetaObject::invokeMethod(settings_page, "sync_theme", Qt::DirectConnection, Q_ARG(QString, theme));
    }
}

void MainWindow::open_command_palette() {
    CommandPalette dialog(palette_entries(), this);
    const QRect frame = geometry();
    dialog.move(frame.center().x() - dialog.width() / 2, frame.top() + std::max(70, frame.height() / 8));
    dialog.exec();
}

void MainWindow::show_shortcuts() {
    ShortcutsDialog dialog(this);
    dialog.exec();
}

void MainWindow::show_about() {
    AboutDialog dialog(QString::fromLatin1(PACKAGE_VERSION), paths.root(), this);
    dialog.exec();
}

QList<PaletteEntry> MainWindow::palette_entries() {
    QList<PaletteEntry> entries;
    for (const QString& name : NAVIGATION) {
        entries.append({name, QStringLiteral("Page"), QStringLiteral("Navigate"), page_icon(name),
                        [this, name] { open_page(name); }});
    }
    const QString command = QStringLiteral("Command");
    entries.append({QStringLiteral("Open the user guide"), command, command, QStringLiteral("info"),
                    [this] { open_user_guide(); }});
    entries.append({QStringLiteral("New note"), command, command, QStringLiteral("notes"),
                    [this] { open_page(QStringLiteral("Notes"), true); }});
    entries.append({QStringLiteral("New research project"), command, command, QStringLiteral("projects"),
                    [this] { open_page(QStringLiteral("Research Projects"), true); }});
    entries.append({QStringLiteral("Import documents"), command, command, QStringLiteral("import"),
                    [this] { open_page(QStringLiteral("Import Center"), true); }});
    entries.append(
        {QStringLiteral("Switch theme"), command, command, QStringLiteral("sun"), [this] { toggle_theme(); }});
    entries.append({QStringLiteral("Keyboard shortcuts"), command, command, QStringLiteral("command"),
                    [this] { show_shortcuts(); }});
    entries.append({QStringLiteral("Toggle context panel"), command, command, QStringLiteral("panel-right"),
                    [this] { toggle_context_panel(); }});
    entries.append({QStringLiteral("Toggle sidebar"), command, command, QStringLiteral("panel-left"),
                    [this] { toggle_sidebar(); }});
    entries.append(
        {QStringLiteral("About Quorel Library"), command, command, QStringLiteral("info"), [this] { show_about(); }});
    entries.append({QStringLiteral("Support Quorel Library"), command, command, QStringLiteral("heart"),
                    [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(DONATE_URL))); }});

    for (const Row& document : database.query(QStringLiteral("SELECT id, title, author FROM documents ORDER BY "
                                                             "imported_at DESC, id DESC LIMIT 60"))) {
        const qint64 id = document.integer(QStringLiteral("id"));
        const QString author = document.text(QStringLiteral("author"));
        entries.append({document.text(QStringLiteral("title")), author.isEmpty() ? QStringLiteral("Document") : author,
                        QStringLiteral("Document"), QStringLiteral("document"), [this, id] { open_document(id); }});
    }
    for (const Row& note : database.query(QStringLiteral("SELECT title FROM notes ORDER BY "
                                                         "modified_at DESC, id DESC LIMIT 40"))) {
        entries.append({note.text(QStringLiteral("title")), QStringLiteral("Note"), QStringLiteral("Note"),
                        QStringLiteral("notes"), [this] { open_page(QStringLiteral("Notes")); }});
    }
    for (const Row& course : database.query(QStringLiteral("SELECT code, title FROM courses ORDER BY "
                                                           "sort_order, id LIMIT 40"))) {
        entries.append(
            {course.text(QStringLiteral("code")) + QStringLiteral(" \u00B7 ") + course.text(QStringLiteral("title")),
             QStringLiteral("Course"), QStringLiteral("Course"), QStringLiteral("courses"),
             [this] { open_page(QStringLiteral("Courses")); }});
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------------------
// Window events

StarterContentWorker* MainWindow::starter_worker() const { return starter_worker_.data(); }

void MainWindow::stop_starter_worker() {
    if (starter_worker_ != nullptr && starter_worker_->isRunning()) {
        starter_worker_->stop(CLOSE_WAIT_MS);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    stop_starter_worker();
    const int sidebar_width = sidebar->width();
    const int context_width = context->isHidden() ? 0 : context->width();
    ordered_json open_tabs = ordered_json::array();
    for (int i = 0; i < tabs->count(); ++i) {
        const QString name = page_name(tabs->widget(i));
        if (!name.isEmpty()) {
            open_tabs.push_back(name.toStdString());
        }
    }
    ordered_json layout = ordered_json::object();
    layout["left_panel_width"] = sidebar_width > 70 ? sidebar_width : 218;
    layout["right_panel_width"] = context_width > 70 ? context_width : 300;
    layout["right_panel_visible"] = !context->isHidden();
    layout["sidebar_collapsed"] = sidebar->collapsed;
    layout["open_tabs"] = open_tabs;
    settings.update(layout);
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    toasts->restack();
}

}  // namespace quorel
