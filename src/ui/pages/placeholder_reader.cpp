#include "ui/pages/placeholder_reader.h"

#include "config/settings_store.h"
#include "database/database.h"
#include "ui/pages/page_helpers.h"

#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quorel {

PlaceholderReader::PlaceholderReader(Database& database, qint64 document_id, SettingsStore& settings, QWidget* parent)
    : ReaderPage(document_id, parent), database_(database) {
    (void)settings;
    setObjectName(QStringLiteral("PlaceholderReader"));
    const auto document =
        database_.one(QStringLiteral("SELECT title, author FROM documents WHERE id = ?"), {document_id});
    title_ = document ? document->text(QStringLiteral("title")) : QStringLiteral("Document");
    author_ = document ? document->text(QStringLiteral("author")) : QString();

    QStringList paragraphs;
    for (const Row& chunk : database_.query(
             QStringLiteral("SELECT chunk_text FROM document_chunks WHERE document_id = ? ORDER BY chunk_order"),
             {document_id})) {
        paragraphs.append(chunk.text(QStringLiteral("chunk_text")));
    }
    chunk_count_ = static_cast<int>(paragraphs.size());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(12);
    layout->addLayout(title_block(title_, author_));
    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("Reader"));
    text->setPlainText(paragraphs.join(QStringLiteral("\n\n")));
    layout->addWidget(text, 1);
}

bool PlaceholderReader::emit_context() {
    ContextPayload payload;
    payload.title = title_;
    payload.subtitle = author_;
    payload.facts = {{QStringLiteral("Passages"), chunk_count_}};
    Q_EMIT context_changed(payload);
    return true;
}

}  // namespace quorel
