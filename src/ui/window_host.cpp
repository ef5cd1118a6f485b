#include "ui/window_host.h"

#include "ui/main_window.h"
#include "ui/pages/page.h"
#include "ui/shell/context_panel.h"

#include <QStatusBar>

namespace quorel {

WindowHost::WindowHost(MainWindow& window) : PageHost(&window), window_(window) {
    connect(&window, &MainWindow::search_requested, this, &PageHost::search_requested);
    connect(&window, &MainWindow::theme_switched, this, &PageHost::theme_switched);
}

void WindowHost::open_page(const QString& name, bool new_action) { window_.open_page(name, new_action); }

void WindowHost::refresh_page(const QString& name) { window_.refresh_page(name); }

void WindowHost::refresh_pages() {
    for (const auto& [name, page] : window_.pages()) {
        page->refresh();
    }
}

void WindowHost::open_document(qint64 document_id, int page) { window_.open_document(document_id, page); }

void WindowHost::open_search_result(const QString& entity_type, qint64 entity_id, const QString& location) {
    window_.open_search_result(entity_type, entity_id, location);
}

void WindowHost::close_readers() { window_.close_readers(); }

void WindowHost::show_status(const QString& message) {
    if (message.isEmpty()) {
        window_.statusBar()->clearMessage();
    } else {
        window_.statusBar()->showMessage(QStringLiteral("  ") + message);
    }
}

void WindowHost::show_toast(const QString& message, const QString& tone) { window_.show_toast(message, tone); }

void WindowHost::set_context(const ContextPayload& payload) { window_.context->set_context(payload); }

void WindowHost::set_theme(const QString& theme) { window_.set_theme(theme); }

TaskRunner& WindowHost::tasks() { return window_.tasks(); }

}  // namespace quorel
