#pragma once

#include "ui/pages/library/library_table_model.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

class CurriculumService;
class LibraryService;

// The rows a Library view shows, with the counts its status line gives.
struct CatalogView {
    QList<LibraryEntry> entries;
    qint64 documents = 0;
    qint64 editions = 0;
    qint64 with_audio = 0;
};

// What the Library table lists: every document as of the last reload (a filter keystroke filters these instead
// of reading them again), then the linked course editions, narrowed by a filter and a scope.
class LibraryCatalog {
public:
    static inline const QStringList SCOPES{QStringLiteral("Everything"), QStringLiteral("Local documents"),
                                           QStringLiteral("Linked editions"), QStringLiteral("With audio"),
                                           QStringLiteral("Needs attention")};
    // The Access badge of a document whose text was recognised.
    static inline const QString RECOGNISED_BADGE = QStringLiteral("Text recognised");

    LibraryCatalog(const LibraryService& library, const CurriculumService& curriculum);

    // Reads every document again.
    void reload();
    void clear() { documents_.clear(); }
    // The documents list_documents(query) gives, then the editions the catalogue gives for `query`, as `scope`
    // (one of SCOPES) keeps them.
    CatalogView view(const QString& query, const QString& scope) const;

private:
    // A document's row as the table shows it (before the catalogue adds its recordings), with the fields the
    // filter reads already folded.
    struct CachedDocument {
        LibraryEntry entry;
        bool missing = false;
        bool ocr = false;
        QString title;
        QString author;
        QString tags;
    };

    const LibraryService& library_;
    const CurriculumService& curriculum_;
    QList<CachedDocument> documents_;
};

}  // namespace quorel
