#pragma once

#include "ui/components/context_payload.h"

#include <QObject>
#include <QString>

namespace quorel {

class TaskRunner;

// What a page (and its factory in the registry) may ask of the window around it, and nothing more: open a page
// or a reader, refresh pages, close the readers, show a status line or a toast, fill the context panel, run
// long work in the background. The window implements it; page tests use a recording one.
class PageHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PageHost() override;

    // Opens (or focuses) a registry page; with `new_action` runs its "new" action.
    virtual void open_page(const QString& name, bool new_action = false) = 0;
    // Refreshes a registry page when it has been built (a page not yet built reads everything when it is).
    virtual void refresh_page(const QString& name) = 0;
    // Refreshes every page built so far.
    virtual void refresh_pages() = 0;
    // Opens (or focuses) the reader of a document; a `page` from 1 opens it there, 0 at its start.
    virtual void open_document(qint64 document_id, int page = 0) = 0;
    // Opens what a search hit points at: `entity_id` and `location` as the hit gives them.
    virtual void open_search_result(const QString& entity_type, qint64 entity_id, const QString& location) = 0;
    // Closes every reader tab (their documents may be gone, or an id may name another document now).
    virtual void close_readers() = 0;
    // A line in the status bar; empty clears it.
    virtual void show_status(const QString& message) = 0;
    virtual void show_toast(const QString& message, const QString& tone) = 0;
    virtual void set_context(const ContextPayload& payload) = 0;
    // Applies and stores a theme ("light" or "dark").
    virtual void set_theme(const QString& theme) = 0;
    // The window's one background helper.
    virtual TaskRunner& tasks() = 0;

Q_SIGNALS:
    // A global search was asked for; the Search page runs it.
    void search_requested(const QString& query);
    // The theme was switched (after every page has been refreshed).
    void theme_switched(const QString& theme);
};

}  // namespace quorel
