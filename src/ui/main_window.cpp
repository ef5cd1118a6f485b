#include "ui/main_window.h"

#include "app/services.h"
#include "config/app_info.h"
#include "config/app_paths.h"
#include "config/resources.h"
#include "config/settings_store.h"
#include "services/library_service.h"
#include "services/starter_library_service.h"
#include "ui/components/kit.h"
#include "ui/components/page_names.h"
#include "ui/components/search_field.h"
#include "ui/components/toast.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/shortcuts_dialog.h"
#include "ui/icons/icons.h"
#include "ui/pages/page.h"
#include "ui/pages/page_registry.h"
#include "ui/pages/reader_page.h"
#include "ui/palette_entries.h"
#include "ui/shell/context_panel.h"
#include "ui/shell/header_bar.h"
#include "ui/shell/workspace_splitter.h"
#include "ui/shortcut_bindings.h"
#include "ui/tasks/background_jobs.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"
#include "ui/window_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace quorel {

namespace {

QIcon tab_icon(const QString& name) { return icons::icon(name, quorel::palette().muted, 16); }

}  // namespace

MainWindow::MainWindow(Services& services_, QWidget* parent)
    : QMainWindow(parent), services(services_), paths(services_.paths), settings(services_.settings) {
    setWindowTitle(QString::fromLatin1(APP_NAME));
    resize(1500, 940);
    fit_to_screen();
    const QString icon_path = resources_root() + QStringLiteral("/icons/QuorelLibrary.ico");
    if (QFileInfo::exists(icon_path)) {
        setWindowIcon(QIcon(icon_path));
    }

    tasks_ = new TaskRunner(this);
    host_ = new WindowHost(*this);
    toasts_ = std::make_unique<ToastManager>(this);
    build_shell();
    bind_shortcuts(*this);
    build_status_bar();
    header->sync_theme_icon(settings.get_string("theme", QStringLiteral("dark")));
    jobs_->start_bundled_install();
    for (const QString& name : WorkspaceSplitter::tabs_to_open(settings, NAVIGATION)) {
        open_page(name);
    }
}

// Pages, readers and the task runner go with their parents; only the tab-change handler must not run on the way.
MainWindow::~MainWindow() { disconnect(tabs, nullptr, this, nullptr); }

// ---------------------------------------------------------------------------------------------------------
// Construction

Page* MainWindow::build_page(const PageEntry& entry) {
    Page* page = entry.create(services, *host_);
    if (page->objectName().isEmpty()) {
        page->setObjectName(entry.name);
    }
    // Owned by the window from the start, also while it has no tab; hidden until a tab shows it.
    page->setParent(this);
    page->hide();
    pages_.append({entry.name, page});
    connect_page(page);
    return page;
}

// Pages and readers alike toast, navigate, open documents and fill the context panel through the window. Only the
// page in front fills the panel: a hidden page refreshed with the others (a theme switch, a restore) keeps out.
void MainWindow::connect_page(Page* page) {
    connect(page, &Page::notify, this, &MainWindow::show_toast);
    connect(page, &Page::navigate, this, [this](const QString& target) { open_page(target); });
    connect(page, &Page::open_document, this, [this](qint64 document_id) { open_document(document_id); });
    connect(page, &Page::context_changed, this, [this, page](const ContextPayload& payload) {
        if (tabs->currentWidget() == page) {
            context->set_context(payload);
        }
    });
}

void MainWindow::build_shell() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header = new HeaderBar(central);
    layout->addWidget(header);

    splitter = new WorkspaceSplitter(settings, nav_groups(), central);
    sidebar = splitter->sidebar;
    tabs = splitter->tabs;
    context = splitter->context;
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    toasts_->host = central;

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

void MainWindow::build_status_bar() {
    statusBar()->addWidget(
        label(QStringLiteral("  Offline-first \u00B7 No telemetry \u00B7 Data: %1").arg(paths.root()),
              QStringLiteral("Faint")));
    auto* busy = label(QString(), QStringLiteral("Faint"));
    busy->setObjectName(QStringLiteral("StatusBusy"));
    statusBar()->addPermanentWidget(busy);
    connect(tasks_, &TaskRunner::busy_changed, busy,
            [busy](const QString& text) { busy->setText(text.isEmpty() ? QString() : text + QStringLiteral("  ")); });
    jobs_ = new BackgroundJobs(services, *tasks_, this);
    connect(jobs_, &BackgroundJobs::bundled_install_finished, this, [this](int imported) {
        if (imported > 0) {
            show_toast(QStringLiteral("%1 bundled public-domain text(s) were added to your Library.").arg(imported),
                       QStringLiteral("success"));
            refresh_page(page_names::LIBRARY);
            refresh_page(page_names::DASHBOARD);
        }
    });
}

// ---------------------------------------------------------------------------------------------------------
// Registry and tabs

Page* MainWindow::page(const QString& name) {
    if (Page* built = built_page(name)) {
        return built;
    }
    const PageEntry* entry = page_entry(name);
    return entry != nullptr ? build_page(*entry) : nullptr;
}

Page* MainWindow::built_page(const QString& name) const {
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

ReaderPage* MainWindow::reader(qint64 document_id) const {
    for (int i = 0; i < tabs->count(); ++i) {
        auto* viewer = qobject_cast<ReaderPage*>(tabs->widget(i));
        if (viewer != nullptr && viewer->document_id() == document_id) {
            return viewer;
        }
    }
    return nullptr;
}

void MainWindow::open_page(const QString& name, bool new_action) {
    // A page built by this call has read everything at construction; one opened again is refreshed.
    const bool built_before = built_page(name) != nullptr;
    Page* target = page(name);
    if (target == nullptr) {
        return;
    }
    int index = tabs->indexOf(target);
    if (index < 0) {
        index = tabs->addTab(target, tab_icon(page_icon(name)), name);
    }
    tabs->setCurrentIndex(index);
    sidebar->set_active(name);
    if (built_before) {
        target->refresh();
    }
    if (new_action) {
        target->new_action();
    }
}

void MainWindow::refresh_page(const QString& name) {
    if (Page* target = built_page(name)) {
        target->refresh();
    }
}

void MainWindow::open_document(qint64 document_id, int page) {
    ReaderPage* viewer = reader(document_id);
    if (viewer != nullptr) {
        tabs->setCurrentWidget(viewer);
    } else {
        const auto row = services.library().document(document_id);
        viewer = create_reader(services, document_id);
        connect_page(viewer);
        const QString title = row ? row->text(QStringLiteral("title")) : QStringLiteral("Document");
        tabs->setCurrentIndex(tabs->addTab(viewer, tab_icon(QStringLiteral("document")), title));
    }
    if (page > 0) {
        viewer->show_page(page);
    }
}

void MainWindow::close_readers() {
    for (int i = tabs->count() - 1; i >= 0; --i) {
        if (qobject_cast<ReaderPage*>(tabs->widget(i)) != nullptr) {
            close_tab(i);
        }
    }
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

void MainWindow::close_current_tab() { close_tab(tabs->currentIndex()); }

void MainWindow::next_tab() {
    if (const int count = tabs->count(); count > 0) {
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % count);
    }
}

void MainWindow::previous_tab() {
    if (const int count = tabs->count(); count > 0) {
        tabs->setCurrentIndex((tabs->currentIndex() - 1 + count) % count);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Commands

// A document hit opens the document's reader at the hit's page (its start when the text has no pages); a hit
// for a document removed since the search opens nothing. A record opens its page.
void MainWindow::open_search_result(const QString& entity_type, qint64 entity_id, const QString& location) {
    if (entity_type == QLatin1String("document")) {
        if (services.library().document(entity_id)) {
            open_document(entity_id, location.toInt());
        }
        return;
    }
    if (const QString target = page_for_entity(entity_type); !target.isEmpty()) {
        open_page(target);
    }
}

void MainWindow::open_user_guide() {
    if (const auto guide = services.library().find_by_title(USER_GUIDE_TITLE)) {
        open_document(*guide);
    } else {
        show_toast(QStringLiteral("The user guide is still being installed \u2014 try again in a moment."),
                   QStringLiteral("info"));
    }
}

void MainWindow::show_toast(const QString& message, const QString& tone) { toasts_->show(message, tone); }

void MainWindow::focus_global_search() {
    header->search->setFocus(Qt::ShortcutFocusReason);
    header->search->selectAll();
}

void MainWindow::run_global_search(const QString& query) {
    if (query.isEmpty()) {
        return;
    }
    open_page(page_names::SEARCH);
    Q_EMIT search_requested(query);
}

void MainWindow::toggle_sidebar() {
    sidebar->set_collapsed(!sidebar->collapsed);
    settings.set("sidebar_collapsed", sidebar->collapsed);
}

void MainWindow::toggle_context_panel() { splitter->set_context_visible(!splitter->context_visible()); }

void MainWindow::toggle_theme() {
    const bool dark = settings.get_string("theme", QStringLiteral("dark")) == QLatin1String("dark");
    set_theme(dark ? QStringLiteral("light") : QStringLiteral("dark"));
}

void MainWindow::set_theme(const QString& theme) {
    settings.set("theme", theme.toStdString());
    apply_theme(*qApp, theme);
    retint_icons(this);
    header->sync_theme_icon(theme);
    sidebar->refresh_icons(page_name(tabs->currentWidget()));
    context->clear();
    for (const auto& [name, target] : pages_) {
        target->refresh();
    }
    // Every tab's icon is re-tinted (a reader's content keeps its colours until reopened).
    for (int i = 0; i < tabs->count(); ++i) {
        const QString name = page_name(tabs->widget(i));
        tabs->setTabIcon(i, tab_icon(name.isEmpty() ? QStringLiteral("document") : page_icon(name)));
    }
    toasts_->rebuild();
    Q_EMIT theme_switched(theme);
}

QList<PaletteEntry> MainWindow::palette_entries() { return quorel::palette_entries(*this); }

void MainWindow::open_command_palette() { CommandPalette(palette_entries(), this).exec(); }

void MainWindow::show_shortcuts() { ShortcutsDialog(this).exec(); }

void MainWindow::show_about() { AboutDialog(QString::fromLatin1(PACKAGE_VERSION), paths.root(), this).exec(); }

// ---------------------------------------------------------------------------------------------------------
// Window events

void MainWindow::closeEvent(QCloseEvent* event) {
    workers_abandoned_ = !tasks_->shutdown(CLOSE_WAIT_MS) || workers_abandoned_;
    QStringList open_pages;
    for (int i = 0; i < tabs->count(); ++i) {
        if (const QString name = page_name(tabs->widget(i)); !name.isEmpty()) {
            open_pages.append(name);
        }
    }
    settings.update(splitter->layout_settings(open_pages));
    event->accept();
}

void MainWindow::fit_to_screen() {
    // The minimum never exceeds the screen (a large scale factor leaves few device-independent pixels).
    const QSize available = screen() != nullptr ? screen()->availableSize() : MINIMUM_SIZE;
    setMinimumSize(MINIMUM_SIZE.boundedTo(available));
}

void MainWindow::showEvent(QShowEvent* event) {
    fit_to_screen();
    if (windowHandle() != nullptr && !screen_connected_) {
        screen_connected_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { fit_to_screen(); });
    }
    QMainWindow::showEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    toasts_->restack();
}

}  // namespace quorel
