#pragma once

#include "ui/shell/context_payload.h"

#include <QString>
#include <QWidget>

namespace quorel {

// The protocol between a page and the window shell. The window connects the four signals of every page and
// calls the virtual methods; a page overrides only what it has.
//
// Three pages offer more, which the window finds by name (so declare them exactly so):
// - Search: signal `open_result(const QString& entity_type, qint64 entity_id, const QString& location)` and a
//   slot (or Q_INVOKABLE) `run_query(const QString& query)`;
// - Settings: signal `theme_changed(const QString& theme)` and optionally a slot `sync_theme(const QString&)`;
// - Import Center: signal `library_changed()` (the window then refreshes Library and Courses).
class Page : public QWidget {
    Q_OBJECT

public:
    explicit Page(QWidget* parent = nullptr);

    // Rebuilds what the page shows (and every colour baked into it). Called each time the page is opened and
    // for every page after a theme switch.
    virtual void refresh() {}

    // Emits `context_changed` for the current selection and returns true; a page without a context returns
    // false and the window clears the context panel.
    virtual bool emit_context() { return false; }

    // The page's "new" action (a new note, a new project, choosing files to import). Returns false when the
    // page has none.
    virtual bool new_action() { return false; }

Q_SIGNALS:
    void notify(const QString& message, const QString& tone);
    void context_changed(const quorel::ContextPayload& payload);
    void navigate(const QString& page_name);
    void open_document(qint64 document_id);
};

}  // namespace quorel
