#include "services/quotation_service.h"

#include "config/errors.h"

namespace quorel {

qint64 QuotationService::create(const QString& text, const QuotationOptions& options) {
    const QString clean_text = text.trimmed();
    if (clean_text.isEmpty()) {
        throw InvalidInput(QStringLiteral("Quotation text is required."));
    }
    if (!TYPES.contains(options.quotation_type) || !STATUSES.contains(options.status)) {
        throw InvalidInput(QStringLiteral("Invalid quotation type or verification status."));
    }
    return db_.execute(QStringLiteral("INSERT INTO quotations (quotation_type, exact_text, author, work, page_section, "
                                      "document_id, verification_status, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {options.quotation_type, clean_text, options.author, options.work, options.page_section,
                        options.document_id ? QVariant(static_cast<qlonglong>(*options.document_id)) : QVariant(),
                        options.status, options.notes});
}

Rows QuotationService::list() const {
    return db_.query(QStringLiteral("SELECT * FROM quotations ORDER BY captured_at DESC, id DESC"));
}

}  // namespace quorel
