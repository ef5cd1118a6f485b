#pragma once

#include "ui/pages/reader_page.h"

#include <QString>

class QTextBrowser;

namespace quorel {

class Database;
class SettingsStore;

// A stand-in for the document reader: the document's title and its chunks as plain text, so that reader tabs
// open, focus and close. The full reader replaces it.
class PlaceholderReader : public ReaderPage {
    Q_OBJECT

public:
    PlaceholderReader(Database& database, qint64 document_id, SettingsStore& settings, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool emit_context() override;

private:
    Database& database_;
    QString title_;
    QString author_;
    int chunk_count_ = 0;
};

}  // namespace quorel
