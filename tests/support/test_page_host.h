#pragma once

#include "ui/pages/page_host.h"
#include "ui/tasks/task_runner.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorel::testing {

// A PageHost that records what a page asked of it, with a background runner of its own.
class TestPageHost : public PageHost {
public:
    struct SearchHit {
        QString entity_type;
        qint64 entity_id = 0;
        QString location;
    };

    void open_page(const QString& name, bool new_action) override {
        opened_pages.append(new_action ? name + QStringLiteral(" (new)") : name);
    }
    void refresh_page(const QString& name) override { refreshed_pages.append(name); }
    void refresh_pages() override { refreshed_pages.append(QStringLiteral("*")); }
    void open_document(qint64 document_id, int page) override { opened_documents.append({document_id, page}); }
    void open_search_result(const QString& entity_type, qint64 entity_id, const QString& location) override {
        opened_hits.append({entity_type, entity_id, location});
    }
    void close_readers() override { ++readers_closed; }
    void show_status(const QString& message) override { statuses.append(message); }
    void show_toast(const QString& message, const QString& tone) override {
        toasts.append(message + QStringLiteral(" [") + tone + QLatin1Char(']'));
    }
    void set_context(const ContextPayload& payload) override { contexts.append(payload); }
    void set_theme(const QString& theme) override { themes.append(theme); }
    TaskRunner& tasks() override { return runner; }

    QStringList opened_pages;
    QStringList refreshed_pages;
    QList<QPair<qint64, int>> opened_documents;
    QList<SearchHit> opened_hits;
    int readers_closed = 0;
    QStringList statuses;
    QStringList toasts;
    QList<ContextPayload> contexts;
    QStringList themes;
    TaskRunner runner;
};

}  // namespace quorel::testing
