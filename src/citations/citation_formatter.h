#pragma once

#include "database/row.h"

#include <QString>
#include <QVariantMap>

namespace quorel {

// Formats one citation record (field name to value) in six styles. Titles are wrapped in single asterisks
// (Markdown emphasis). Only what the record holds is used; nothing is looked up or guessed, and it never fails.
class CitationFormatter {
public:
    // True when author, work_title and publication_year are all non-empty.
    static bool is_complete(const QVariantMap& record);
    static QString chicago_note(const QVariantMap& record);
    static QString chicago_author_date(const QVariantMap& record);
    static QString mla(const QVariantMap& record);
    static QString apa(const QVariantMap& record);
    static QString sbl(const QVariantMap& record);
    static QString bibtex(const QVariantMap& record);

    // A citations row as a record for the operations above.
    static QVariantMap record(const Row& row);
};

}  // namespace quorel
