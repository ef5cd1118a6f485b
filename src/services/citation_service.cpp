#include "services/citation_service.h"

#include "config/errors.h"

namespace quorel {

qint64 CitationService::create(const QVariantMap& values) {
    if (values.value(QStringLiteral("work_title")).toString().trimmed().isEmpty()) {
        throw InvalidInput(QStringLiteral("A work title is required."));
    }
    QVariantList parameters;
    parameters.reserve(FIELDS.size());
    for (const QString& field : FIELDS) {
        const QVariant value = values.value(field);
        parameters.append(value.isNull() ? QVariant(QString()) : value);
    }
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), FIELDS.size());
    return db_.execute(QStringLiteral("INSERT INTO citations (%1) VALUES (%2)")
                           .arg(FIELDS.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                       parameters);
}

Rows CitationService::list() const {
    return db_.query(QStringLiteral("SELECT * FROM citations ORDER BY created_at DESC, id DESC"));
}

}  // namespace quorel
