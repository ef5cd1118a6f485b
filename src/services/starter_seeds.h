#pragma once

#include "database/database.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quorel {

// The seed records of the starter collection, as constant data in the program.
namespace starter_seeds {

// The council city of 325 and 787, as the seed records name it.
inline const QString NICAEA = QStringLiteral("Nicaea");

// One mapping of field name to value per record, in seeding order (the fields of the record's kind).
QList<QVariantMap> fathers_records();   // 16 records of kind "fathers"
QList<QVariantMap> council_records();   // 14 records of kind "council"
QList<QVariantMap> timeline_records();  // 44 records of kind "timeline"
QList<QVariantMap> map_records();       // 25 records of kind "map"

// The welcome note's Markdown body.
QString welcome_note_body();

}  // namespace starter_seeds

// What the welcome workspace seeding created: one id in each list.
struct ResearchSeedIds {
    QList<qint64> notes;
    QList<qint64> projects;
    QList<qint64> citations;
    QList<qint64> quotations;
};

// Each seeder creates new rows on every call (each structured record in its own transaction, through
// StructuredDataService::create) and returns the ids in seeding order.
QList<qint64> seed_fathers(Database& database);
QList<qint64> seed_councils(Database& database);
QList<qint64> seed_timeline(Database& database);
QList<qint64> seed_maps(Database& database);
// The pinned welcome note, the example project (both with their index rows), a citation and a quotation, in one
// transaction. Without a document id the citation and the quotation are stored unlinked.
ResearchSeedIds seed_research(Database& database, std::optional<qint64> document_id);

}  // namespace quorel
