#pragma once

#include "ui/components/context_payload.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace quorel {

// The protocol between a page and the window shell. The window connects the four signals of every page and
// calls the virtual methods; a page overrides only what it has. Page-specific signals and slots (the Search
// page's `open_result` and `run_query`, the Settings page's `theme_changed` and `sync_theme`, the Import
// Center's `library_changed`) are connected with their types by the page registry.
class Page : public QWidget {
    Q_OBJECT

public:
    explicit Page(QWidget* parent = nullptr);

    // Rebuilds what the page shows (and every colour baked into it). A page shows current data once constructed
    // (the window builds a page when it is first opened and does not refresh it then); the window calls this each
    // time the page is opened again and for every built page after a theme switch. A page whose constructor
    // calls it declares it final, since no subclass's version would run there.
    virtual void refresh() {}

    // Emits `context_changed` for the current selection and returns true; a page without a context returns
    // false and the window clears the context panel.
    virtual bool emit_context() { return false; }

    // The page's "new" action (a new note, a new project, choosing files to import). Returns false when the
    // page has none.
    virtual bool new_action() { return false; }

    // Runs `work` and turns any failure into a toast instead of letting it reach the event loop: an InvalidInput
    // shows its sentence (after `prefix`, as in "Search query error: "), a database failure or anything else a
    // generic sentence. Returns true when `work` finished.
    bool guard(const std::function<void()>& work, const QString& prefix = {},
               const QString& tone = QStringLiteral("danger"));

Q_SIGNALS:
    void notify(const QString& message, const QString& tone);
    void context_changed(const quorel::ContextPayload& payload);
    void navigate(const QString& page_name);
    void open_document(qint64 document_id);
};

}  // namespace quorel
