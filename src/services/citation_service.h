#pragma once

#include "database/database.h"

#include <QStringList>
#include <QVariantMap>

namespace quorel {

// Bibliographic records of cited sources.
class CitationService {
public:
    // The fields the service writes, in this order.
    static inline const QStringList FIELDS = {
        QStringLiteral("author"),
        QStringLiteral("work_title"),
        QStringLiteral("editor"),
        QStringLiteral("translator"),
        QStringLiteral("collection"),
        QStringLiteral("series"),
        QStringLiteral("volume"),
        QStringLiteral("publication_city"),
        QStringLiteral("publisher"),
        QStringLiteral("publication_year"),
        QStringLiteral("edition"),
        QStringLiteral("page_number"),
        QStringLiteral("section"),
        QStringLiteral("chapter"),
        QStringLiteral("book"),
        QStringLiteral("paragraph"),
        QStringLiteral("url"),
        QStringLiteral("access_date"),
        QStringLiteral("original_language_title"),
        QStringLiteral("notes"),
        QStringLiteral("isbn"),
        QStringLiteral("doi"),
    };

    explicit CitationService(Database& database) : db_(database) {}

    // Stores every field of FIELDS from the mapping (empty text when absent, values as given); other keys are
    // ignored. Throws InvalidInput "A work title is required." when work_title is blank.
    qint64 create(const QVariantMap& values);
    // All citations, newest first.
    Rows list() const;

private:
    Database& db_;
};

}  // namespace quorel
