#pragma once

#include "ui/pages/page.h"

namespace quorel {

// A page that shows one document in its own tab (not a registry page). The window finds a document's tab by
// this type and id.
class ReaderPage : public Page {
    Q_OBJECT

public:
    explicit ReaderPage(qint64 document_id, QWidget* parent = nullptr);

    qint64 document_id() const { return document_id_; }
    // Brings a page of the document (from 1) into view; a reader without pages ignores it.
    virtual void show_page(int /*page*/) {}

private:
    qint64 document_id_;
};

}  // namespace quorel
