#pragma once

#include <QSet>
#include <QString>

namespace quorel {

// The fields edited in a multi-line box; every other field gets a one-line field (`approximate` a check box).
inline const QSet<QString> LONG_FIELDS{
    QStringLiteral("notes"),
    QStringLiteral("canons"),
    QStringLiteral("source"),
    QStringLiteral("description"),
    QStringLiteral("bibliography"),
    QStringLiteral("scholarly_notes"),
    QStringLiteral("creed_definition"),
    QStringLiteral("source_documents"),
    QStringLiteral("reception_history"),
    QStringLiteral("historical_context"),
    QStringLiteral("english_translation"),
    QStringLiteral("doctrinal_controversy"),
};

// A field name as a label: underscores become blanks and each word is capitalised ("date_range" → "Date Range").
QString field_label(const QString& field);

}  // namespace quorel
