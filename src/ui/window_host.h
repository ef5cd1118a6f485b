#pragma once

#include "ui/pages/page_host.h"

namespace quorel {

class MainWindow;

// The window as its pages see it: each call forwards to the window.
class WindowHost : public PageHost {
public:
    explicit WindowHost(MainWindow& window);

    void open_page(const QString& name, bool new_action) override;
    void refresh_page(const QString& name) override;
    void refresh_pages() override;
    void open_document(qint64 document_id, int page) override;
    void open_search_result(const QString& entity_type, qint64 entity_id, const QString& location) override;
    void close_readers() override;
    void show_status(const QString& message) override;
    void show_toast(const QString& message, const QString& tone) override;
    void set_context(const ContextPayload& payload) override;
    void set_theme(const QString& theme) override;
    TaskRunner& tasks() override;

private:
    MainWindow& window_;
};

}  // namespace quorel
