#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorel {

// The optional values of a new quotation; set the members that differ from the defaults.
struct QuotationOptions {
    QString quotation_type = QStringLiteral("Exact quotation");
    QString author;
    QString work;
    QString page_section;
    std::optional<qint64> document_id;
    QString status = QStringLiteral("Unverified");
    QString notes;
};

// Captured source wording, marked by its kind and by how far it has been verified.
class QuotationService {
public:
    // Quotation types in form order; the first is the default.
    static inline const QStringList TYPES = {
        QStringLiteral("Exact quotation"),
        QStringLiteral("Paraphrase"),
        QStringLiteral("Summary"),
        QStringLiteral("AI-generated wording"),
    };
    // Verification statuses in form order; the first is the default.
    static inline const QStringList STATUSES = {
        QStringLiteral("Unverified"),           QStringLiteral("Verified in source"),
        QStringLiteral("Needs context review"), QStringLiteral("Secondary citation only"),
        QStringLiteral("Citation incomplete"),
    };

    explicit QuotationService(Database& database) : db_(database) {}

    qint64 create(const QString& text, const QuotationOptions& options = {});
    // All quotations, most recently captured first.
    Rows list() const;

private:
    Database& db_;
};

}  // namespace quorel
