#pragma once

#include "database/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quorel {

// One kind of structured record: its table, fields in form order, required fields in check order, and the
// fields that feed the index's title, author (empty: none), body and tags.
struct Collection {
    QString kind;
    QString table;
    QStringList required;
    QStringList fields;
    QString title_field;
    QString author_field;
    QString body_field;
    QString tags_field;
};

// The four kinds: "fathers", "council", "timeline", "map".
extern const QList<Collection> COLLECTIONS;

// The collection of a kind, or nullptr.
const Collection* find_collection(const QString& kind);

// What a file import did: records created and one "Row {n}: {message}" line per failed record.
struct RecordImportResult {
    int imported = 0;
    QStringList errors;
};

// Creates, updates, deletes, lists, imports and exports the records of one kind, keeping one search_index entry
// (entity type = the kind) per record.
class StructuredDataService {
public:
    // Throws InvalidInput "Unknown collection: {kind}".
    StructuredDataService(Database& database, const QString& kind);

    const QString& kind() const { return collection_->kind; }
    const QStringList& fields() const { return collection_->fields; }
    const Collection& collection() const { return *collection_; }

    // Keys that are not fields of the kind are ignored; absent fields are written as empty text.
    // Creates every record in one unit of work: all of them or, on the first failure, none.
    QList<qint64> create_all(const QList<QVariantMap>& records);
    qint64 create(const QVariantMap& values);
    void update(qint64 record_id, const QVariantMap& values);
    // The record and its index entry (`delete` is a C++ keyword).
    void delete_record(qint64 record_id);
    // All rows (timeline by start year, others newest first), or those whose title, body or tags field contains
    // the filter by LIKE (newest first).
    Rows list(const QString& filter = {}) const;
    // The stored record with that id (all columns), or nothing when there is none.
    std::optional<Row> get(qint64 record_id) const;
    // Imports a CSV or JSON file record by record; a reader failure is thrown, record failures are collected.
    RecordImportResult import_file(const QString& path);
    // Writes every record (in list() order, all columns) as a JSON array with two-space indentation.
    void export_json(const QString& path) const;

private:
    qint64 insert(Connection& connection, const QVariantMap& values) const;

    Database& db_;
    const Collection* collection_;
};

}  // namespace quorel
