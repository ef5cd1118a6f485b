#pragma once

#include "database/database.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace quorel {

// Key prefix of the app_meta rows that record installed packs.
inline const QString PACK_KEY_PREFIX = QStringLiteral("content_pack:");
// A resource key: 2 to 80 characters, the first a lowercase ASCII letter or digit, the rest also hyphens.
inline const QRegularExpression SLUG_PATTERN(
    QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{1,79}")));
// Fields a reading must carry, in the order they are checked.
inline const QStringList REQUIRED_READING_FIELDS = {"slug", "title", "url", "access_type", "license_note"};
// The reading_resources columns a reading fills, in this order.
inline const QStringList READING_FIELDS = {"slug", "author",      "title",        "edition_note",
                                           "url",  "access_type", "license_note", "topics"};
// The keys of a recording.
inline const QStringList AUDIO_FIELDS = {"title",    "url",         "duration",    "coverage_note",
                                         "narrator", "source_name", "access_type", "license_note"};

// The counts of one install.
struct PackResult {
    QString name;
    int added = 0;    // readings inserted
    int updated = 0;  // readings that already existed and were overwritten
    int audio = 0;    // recordings written
};

// One installed pack, as recorded in its app_meta row.
struct PackRecord {
    QString key;  // the app_meta key, PACK_KEY_PREFIX + the name in lower case with blanks as hyphens
    QString name;
    QString description;
    QString maintainer;
    QStringList slugs;  // the pack's readings in file order
};

// The app_meta key of a pack with this name.
QString pack_key(const QString& name);

// Checks a decoded pack; returns it unchanged when valid, else throws ContentPackError with the first fault.
const nlohmann::ordered_json& validate_pack(const nlohmann::ordered_json& payload);
// Reads, decodes and validates a pack file; throws ContentPackError.
nlohmann::ordered_json load_pack(const QString& path);

// Installs content packs into the shared reading list, lists them and removes them again.
class ContentPackService {
public:
    explicit ContentPackService(Database& database) : db_(database) {}

    // Loads and validates the pack, then writes its readings and recordings and its record in one transaction.
    PackResult install(const QString& path);
    // Every installed pack, ordered by key; records that are not valid JSON are skipped.
    QList<PackRecord> installed() const;
    // Deletes the pack's readings that no course uses and its record; returns the number of readings deleted.
    int remove(const QString& key);

private:
    Database& db_;
};

}  // namespace quorel
