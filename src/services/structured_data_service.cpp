#include "services/structured_data_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "services/dataset_reader.h"

#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cmath>

namespace quorel {

const QList<Collection> COLLECTIONS = {
    {QStringLiteral("fathers"),
     QStringLiteral("fathers_records"),
     {QStringLiteral("author"), QStringLiteral("work")},
     {QStringLiteral("author"), QStringLiteral("alternate_name"), QStringLiteral("date_range"),
      QStringLiteral("location"), QStringLiteral("historical_context"), QStringLiteral("work"),
      QStringLiteral("chapter"), QStringLiteral("section"), QStringLiteral("original_language"),
      QStringLiteral("english_translation"), QStringLiteral("source_edition"), QStringLiteral("theological_topics"),
      QStringLiteral("scripture_references"), QStringLiteral("authenticity_status"), QStringLiteral("scholarly_notes")},
     QStringLiteral("work"),
     QStringLiteral("author"),
     QStringLiteral("english_translation"),
     QStringLiteral("theological_topics")},
    {QStringLiteral("council"),
     QStringLiteral("councils"),
     {QStringLiteral("name")},
     {QStringLiteral("name"), QStringLiteral("alternate_names"), QStringLiteral("date_text"),
      QStringLiteral("location"), QStringLiteral("status"), QStringLiteral("major_participants"),
      QStringLiteral("historical_context"), QStringLiteral("doctrinal_controversy"), QStringLiteral("canons"),
      QStringLiteral("creed_definition"), QStringLiteral("reception_history"), QStringLiteral("source_documents"),
      QStringLiteral("bibliography"), QStringLiteral("scholarly_notes")},
     QStringLiteral("name"),
     QStringLiteral("major_participants"),
     QStringLiteral("historical_context"),
     QStringLiteral("status")},
    {QStringLiteral("timeline"),
     QStringLiteral("timeline_events"),
     {QStringLiteral("title")},
     {QStringLiteral("title"), QStringLiteral("start_year"), QStringLiteral("end_year"), QStringLiteral("approximate"),
      QStringLiteral("category"), QStringLiteral("description"), QStringLiteral("people"), QStringLiteral("location"),
      QStringLiteral("source"), QStringLiteral("notes")},
     QStringLiteral("title"),
     QStringLiteral("people"),
     QStringLiteral("description"),
     QStringLiteral("category")},
    {QStringLiteral("map"),
     QStringLiteral("map_places"),
     {QStringLiteral("name"), QStringLiteral("latitude"), QStringLiteral("longitude")},
     {QStringLiteral("name"), QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("category"),
      QStringLiteral("description"), QStringLiteral("source")},
     QStringLiteral("name"),
     QString(),
     QStringLiteral("description"),
     QStringLiteral("category")},
};

const Collection* find_collection(const QString& kind) {
    for (const Collection& collection : COLLECTIONS) {
        if (collection.kind == kind) {
            return &collection;
        }
    }
    return nullptr;
}

namespace {

using json = nlohmann::ordered_json;

QString as_text(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    return value.toString();
}

// Every field of the kind, with the numeric fields of timeline events and map places converted.
QVariantList normalise(const Collection& collection, const QVariantMap& values) {
    QVariantMap record;
    for (const QString& field : collection.fields) {
        record.insert(field, values.contains(field) ? values.value(field) : QVariant(QString()));
    }
    if (collection.kind == QStringLiteral("timeline")) {
        for (const QString& field : {QStringLiteral("start_year"), QStringLiteral("end_year")}) {
            const std::optional<qint64> year = to_integer(record.value(field), field, true);
            record.insert(field, year ? QVariant(static_cast<qlonglong>(*year)) : QVariant());
        }
        static const QStringList truthy = {QStringLiteral("1"), QStringLiteral("on"), QStringLiteral("yes"),
                                           QStringLiteral("true")};
        const QString flag = as_text(record.value(QStringLiteral("approximate"))).toLower();
        record.insert(QStringLiteral("approximate"), truthy.contains(flag) ? 1 : 0);
    } else if (collection.kind == QStringLiteral("map")) {
        const double latitude = to_float(record.value(QStringLiteral("latitude")), QStringLiteral("latitude"));
        const double longitude = to_float(record.value(QStringLiteral("longitude")), QStringLiteral("longitude"));
        // Written so that NaN fails as well.
        if (!(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0)) {
            throw InvalidInput(QStringLiteral("Latitude/longitude are outside valid ranges."));
        }
        record.insert(QStringLiteral("latitude"), latitude);
        record.insert(QStringLiteral("longitude"), longitude);
    }
    QVariantList ordered;
    ordered.reserve(collection.fields.size());
    for (const QString& field : collection.fields) {
        ordered.append(record.value(field));
    }
    return ordered;
}

void write_index_entry(Connection& connection, const Collection& collection, qint64 id, const QVariantList& values) {
    const auto field = [&](const QString& name) -> QString {
        const qsizetype position = collection.fields.indexOf(name);
        return position < 0 ? QString() : as_text(values.at(position));
    };
    QStringList body = {field(collection.body_field)};
    if (collection.kind == QStringLiteral("fathers")) {
        body << field(QStringLiteral("historical_context")) << field(QStringLiteral("scholarly_notes"))
             << field(QStringLiteral("scripture_references"));
    } else if (collection.kind == QStringLiteral("council")) {
        body << field(QStringLiteral("doctrinal_controversy")) << field(QStringLiteral("canons"))
             << field(QStringLiteral("creed_definition")) << field(QStringLiteral("reception_history"));
    }
    const QString location = collection.kind == QStringLiteral("map") ? QString() : field(QStringLiteral("location"));
    connection.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                                      "location) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {collection.kind, id, field(collection.title_field), field(collection.author_field),
                        body.join(u'\n'), field(collection.tags_field), location});
}

void delete_index_entry(Connection& connection, const Collection& collection, qint64 id) {
    connection.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = ? AND entity_id = ?"),
                       {collection.kind, id});
}

json variant_to_json(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return nullptr;
    }
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        default:
            return value.toString().toStdString();
    }
}

}  // namespace

StructuredDataService::StructuredDataService(Database& database, const QString& kind)
    : db_(database), collection_(find_collection(kind)) {
    if (!collection_) {
        throw InvalidInput(QStringLiteral("Unknown collection: %1").arg(kind));
    }
}

qint64 StructuredDataService::insert(Connection& connection, const QVariantMap& values) const {
    QStringList missing;
    for (const QString& field : collection_->required) {
        if (as_text(values.value(field)).trimmed().isEmpty()) {
            missing.append(field);
        }
    }
    if (!missing.isEmpty()) {
        throw InvalidInput(QStringLiteral("Required field(s): %1").arg(missing.join(QStringLiteral(", "))));
    }
    const QVariantList record = normalise(*collection_, values);
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), collection_->fields.size());
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(collection_->table, collection_->fields.join(QStringLiteral(", ")),
                                 placeholders.join(QStringLiteral(", ")));
    const qint64 id = connection.execute(sql, record);
    write_index_entry(connection, *collection_, id, record);
    return id;
}

qint64 StructuredDataService::create(const QVariantMap& values) {
    return db_.connect([&](Connection& connection) { return insert(connection, values); });
}

QList<qint64> StructuredDataService::create_all(const QList<QVariantMap>& records) {
    return db_.connect([&](Connection& connection) {
        QList<qint64> ids;
        ids.reserve(records.size());
        for (const QVariantMap& record : records) {
            ids.append(insert(connection, record));
        }
        return ids;
    });
}

void StructuredDataService::update(qint64 record_id, const QVariantMap& values) {
    const QVariantList record = normalise(*collection_, values);
    QStringList assignments;
    for (const QString& field : collection_->fields) {
        assignments.append(field + QStringLiteral(" = ?"));
    }
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(collection_->table, assignments.join(QStringLiteral(", ")));
    QVariantList parameters = record;
    parameters.append(record_id);
    db_.connect([&](Connection& connection) {
        connection.execute(sql, parameters);
        const bool found = connection.changes() > 0;
        delete_index_entry(connection, *collection_, record_id);
        // No index entry for a record that does not exist.
        if (found) {
            write_index_entry(connection, *collection_, record_id, record);
        }
    });
}

void StructuredDataService::delete_record(qint64 record_id) {
    db_.connect([&](Connection& connection) {
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(collection_->table), {record_id});
        delete_index_entry(connection, *collection_, record_id);
    });
}

Rows StructuredDataService::list(const QString& filter) const {
    const QString& table = collection_->table;
    if (filter.trimmed().isEmpty()) {
        if (collection_->kind == QStringLiteral("timeline")) {
            // SQLite sorts nulls first in ascending order: events without a start year lead.
            return db_.query(QStringLiteral("SELECT * FROM %1 ORDER BY start_year ASC, id ASC").arg(table));
        }
        return db_.query(QStringLiteral("SELECT * FROM %1 ORDER BY id DESC").arg(table));
    }
    const QString pattern = u'%' + filter + u'%';
    return db_.query(QStringLiteral("SELECT * FROM %1 WHERE %2 LIKE ? OR %3 LIKE ? OR %4 LIKE ? ORDER BY id DESC")
                         .arg(table, collection_->title_field, collection_->body_field, collection_->tags_field),
                     {pattern, pattern, pattern});
}

std::optional<Row> StructuredDataService::get(qint64 record_id) const {
    return db_.one(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(collection_->table), {record_id});
}

RecordImportResult StructuredDataService::import_file(const QString& path) {
    const QList<DatasetRecord> records = rows_from_file(path);
    RecordImportResult result;
    int number = 0;
    for (const DatasetRecord& record : records) {
        ++number;
        try {
            create(record);
            ++result.imported;
        } catch (const InvalidInput& error) {
            result.errors.append(QStringLiteral("Row %1: %2").arg(number).arg(error.message()));
        } catch (const DatabaseError& error) {
            result.errors.append(QStringLiteral("Row %1: %2").arg(number).arg(error.message()));
        }
    }
    return result;
}

void StructuredDataService::export_json(const QString& path) const {
    json document = json::array();
    for (const Row& row : list()) {
        json object = json::object();
        for (int i = 0; i < row.size(); ++i) {
            object[row.columns().at(i).toStdString()] = variant_to_json(row[i]);
        }
        document.push_back(std::move(object));
    }
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    // Written under a temporary name and moved over the target, so a failed export leaves the old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        throw InvalidInput(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    }
}

}  // namespace quorel
