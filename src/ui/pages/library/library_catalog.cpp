#include "ui/pages/library/library_catalog.h"

#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/like_match.h"
#include "services/text_recognition_service.h"

#include <QHash>

namespace quorel {

namespace {

QString or_default(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

LibraryCatalog::LibraryCatalog(const LibraryService& library, const CurriculumService& curriculum)
    : library_(library), curriculum_(curriculum) {}

void LibraryCatalog::reload() {
    const Rows summaries = library_.document_summaries();
    QList<CachedDocument> documents;
    documents.reserve(summaries.size());
    for (const Row& row : summaries) {
        CachedDocument document;
        document.missing = row.truth(QStringLiteral("missing"));
        document.ocr = row.truth(QStringLiteral("ocr_suspected"));
        const bool recognised = TextRecognitionService::has_recognised_tag(row.text(QStringLiteral("tags")));
        LibraryEntry& entry = document.entry;
        entry.target.kind = LibraryTarget::Kind::Document;
        entry.target.id = row.integer(QStringLiteral("id"));
        QString access = QStringLiteral("Missing file");
        if (!document.missing) {
            // Like the OCR hint, the recognised badge takes the reading status's place.
            access = document.ocr ? QStringLiteral("OCR suggested")
                     : recognised ? RECOGNISED_BADGE
                                  : or_default(row.text(QStringLiteral("reading_status")), QStringLiteral("Unread"));
        }
        if (!document.missing && !document.ocr && recognised) {
            entry.access_tone = QStringLiteral("success");
        }
        entry.cells = {row.text(QStringLiteral("title")),
                       row.text(QStringLiteral("author")),
                       row.text(QStringLiteral("document_type")),
                       row.text(QStringLiteral("collection_name")),
                       access,
                       row.text(QStringLiteral("source_path"))};
        document.title = like_fold(entry.cells[LibraryTableModel::TITLE]);
        document.author = like_fold(entry.cells[LibraryTableModel::AUTHOR]);
        document.tags = like_fold(row.text(QStringLiteral("tags")));
        documents.append(std::move(document));
    }
    documents_ = std::move(documents);
}

CatalogView LibraryCatalog::view(const QString& query, const QString& scope) const {
    const QString pattern = like_fold(query);
    QList<const CachedDocument*> documents;
    documents.reserve(documents_.size());
    for (const CachedDocument& document : documents_) {
        if (query.isEmpty() || like_contains(document.title, pattern) || like_contains(document.author, pattern) ||
            like_contains(document.tags, pattern)) {
            documents.append(&document);
        }
    }
    const Rows catalog = curriculum_.catalog(query);

    QHash<qint64, const Row*> reading_of_document;
    QList<const Row*> editions;
    for (const Row& reading : catalog) {
        if (reading.is_null(QStringLiteral("document_id"))) {
            editions.append(&reading);
        } else {
            reading_of_document.insert(reading.integer(QStringLiteral("document_id")), &reading);
        }
    }

    const bool with_documents = scope != SCOPES[2];
    const bool with_editions = scope == SCOPES[0] || scope == SCOPES[2] || scope == SCOPES[3];
    const bool audio_only = scope == SCOPES[3];
    const bool attention_only = scope == SCOPES[4];

    CatalogView view;
    view.entries.reserve(documents.size() + editions.size());
    if (with_documents) {
        for (const CachedDocument* document : documents) {
            const Row* reading = reading_of_document.value(document->entry.target.id, nullptr);
            const bool has_audio = reading != nullptr && reading->integer(QStringLiteral("audio_count")) > 0;
            if ((audio_only && !has_audio) || (attention_only && !document->missing && !document->ocr)) {
                continue;
            }
            LibraryEntry entry = document->entry;
            if (reading != nullptr) {
                entry.target.reading_id = reading->integer(QStringLiteral("id"));
                entry.target.audio_url = reading->text(QStringLiteral("audio_url"));
            }
            if (has_audio) {
                entry.cells[LibraryTableModel::TYPE] += QStringLiteral(" + audio");
            }
            view.entries.append(std::move(entry));
            ++view.documents;
            view.with_audio += has_audio ? 1 : 0;
        }
    }
    if (with_editions) {
        for (const Row* reading : editions) {
            const bool has_audio = reading->integer(QStringLiteral("audio_count")) > 0;
            if (audio_only && !has_audio) {
                continue;
            }
            LibraryEntry entry;
            entry.target.kind = LibraryTarget::Kind::Reading;
            entry.target.id = reading->integer(QStringLiteral("id"));
            entry.target.slug = reading->text(QStringLiteral("slug"));
            entry.target.url = reading->text(QStringLiteral("url"));
            entry.target.audio_url = reading->text(QStringLiteral("audio_url"));
            entry.cells = {reading->text(QStringLiteral("title")),
                           reading->text(QStringLiteral("author")),
                           has_audio ? QStringLiteral("Linked book + audio") : QStringLiteral("Linked book"),
                           QStringLiteral("Course reading list"),
                           reading->text(QStringLiteral("access_type")),
                           entry.target.url};
            view.entries.append(std::move(entry));
            ++view.editions;
            view.with_audio += has_audio ? 1 : 0;
        }
    }
    return view;
}

}  // namespace quorel
