#include "services/content_pack_service.h"

#include "config/errors.h"
#include "config/json_error.h"
#include "config/quoted.h"
#include "config/stored_json.h"
#include "database/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <string>

namespace quorel {

namespace {

using json = nlohmann::ordered_json;

// Deeper values are refused while parsing: turning them into text (and copying them) recurses once per level,
// so a pack nested a hundred thousand levels deep would overflow the stack.
constexpr int MAX_JSON_DEPTH = 1000;

const QString DEFAULT_AUDIO_SOURCE = QStringLiteral("LibriVox");
const QString DEFAULT_AUDIO_ACCESS = QStringLiteral("Free streaming and download");

// A pack value read as trimmed text: absent or null is empty, a number its decimal text, true/false their names,
// and an array or object its compact JSON.
QString text_of(const json& value) {
    std::string text;
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return QString();
        case json::value_t::string:
            text = value.get_ref<const std::string&>();
            break;
        case json::value_t::boolean:
            text = value.get<bool>() ? "true" : "false";
            break;
        default:
            text = value.dump();
            break;
    }
    return QString::fromStdString(text).trimmed();
}

QString member_text(const json& object, const char* key) {
    if (!object.is_object()) {
        return QString();
    }
    const auto found = object.find(key);
    return found == object.end() ? QString() : text_of(*found);
}

QString member_text(const json& object, const QString& key) { return member_text(object, key.toUtf8().constData()); }

bool is_web_address(const QString& url) {
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

// Absent, null, false, 0, empty text and an empty object all mean "no recordings".
bool is_empty_like(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return true;
        case json::value_t::boolean:
            return !value.get<bool>();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return value.get<double>() == 0.0;
        case json::value_t::string:
            return value.get_ref<const std::string&>().empty();
        case json::value_t::object:
        case json::value_t::array:
            return value.empty();
        default:
            return false;
    }
}

// The recordings of a validated reading (an empty-like value lists none).
json recordings_of(const json& reading) {
    const auto found = reading.find("audio");
    if (found == reading.end() || !found->is_array()) {
        return json::array();
    }
    return *found;
}

[[noreturn]] void fail(const QString& message) { throw ContentPackError(message); }

}  // namespace

QString pack_key(const QString& name) {
    return PACK_KEY_PREFIX + name.trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

const nlohmann::ordered_json& validate_pack(const nlohmann::ordered_json& payload) {
    if (!payload.is_object()) {
        fail(QStringLiteral("A content pack must be a JSON object."));
    }
    if (member_text(payload, "name").isEmpty()) {
        fail(QStringLiteral("The pack is missing a name."));
    }
    const auto readings = payload.find("readings");
    if (readings == payload.end() || !readings->is_array() || readings->empty()) {
        fail(QStringLiteral("The pack contains no readings."));
    }
    int index = 0;
    for (const json& reading : *readings) {
        ++index;
        if (!reading.is_object()) {
            fail(QStringLiteral("Reading %1 is not a JSON object.").arg(index));
        }
        for (const QString& field : REQUIRED_READING_FIELDS) {
            if (member_text(reading, field).isEmpty()) {
                fail(QStringLiteral("Reading %1 is missing %2.").arg(index).arg(quoted(field)));
            }
        }
        const QString slug = member_text(reading, "slug");
        if (!SLUG_PATTERN.match(slug).hasMatch()) {
            fail(QStringLiteral("Reading %1 has an invalid slug %2. Use lowercase letters, digits, and hyphens.")
                     .arg(index)
                     .arg(quoted(slug)));
        }
        if (!is_web_address(member_text(reading, "url"))) {
            fail(QStringLiteral("Reading %1 must link to an http(s) address.").arg(quoted(slug)));
        }
        const auto audio = reading.find("audio");
        if (audio == reading.end() || is_empty_like(*audio)) {
            continue;
        }
        if (!audio->is_array()) {
            fail(QStringLiteral("Reading %1 has a malformed audio list.").arg(quoted(slug)));
        }
        for (const json& recording : *audio) {
            if (!recording.is_object() || !is_web_address(member_text(recording, "url"))) {
                fail(QStringLiteral("Reading %1 has a recording without a URL.").arg(quoted(slug)));
            }
        }
    }
    return payload;
}

nlohmann::ordered_json load_pack(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        fail(QStringLiteral("That file could not be read: %1").arg(QStringLiteral("It is a folder.")));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("That file could not be read: %1.").arg(file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(QStringLiteral("That file could not be read: %1.").arg(file.errorString()));
    }
    // The decoder would skip a byte-order mark silently; a pack must be plain UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        fail(QStringLiteral("That file is not valid JSON: %1")
                 .arg(QStringLiteral("Unexpected UTF-8 byte-order mark at the start of the file.")));
    }
    json payload;
    bool too_deep = false;
    try {
        payload = json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                              [&](int depth, json::parse_event_t, json&) {
                                  too_deep = too_deep || depth > MAX_JSON_DEPTH;
                                  return !too_deep;
                              });
    } catch (const json::exception& error) {
        fail(QStringLiteral("That file is not valid JSON: %1").arg(json_error_sentence(error.what())));
    }
    if (too_deep) {
        fail(QStringLiteral("That file is not valid JSON: it is nested more than %1 levels deep.").arg(MAX_JSON_DEPTH));
    }
    validate_pack(payload);
    return payload;
}

PackResult ContentPackService::install(const QString& path) {
    const json pack = load_pack(path);
    PackResult result;
    result.name = member_text(pack, "name");

    db_.connect([&](Connection& c) {
        json slugs = json::array();
        for (const json& reading : pack.at("readings")) {
            QVariantList values;
            for (const QString& field : READING_FIELDS) {
                values << member_text(reading, field);
            }
            const QString slug = values[0].toString();
            const QString author = values[1].toString();
            const QString title = values[2].toString();
            const QString edition_note = values[3].toString();
            const QString access_type = values[5].toString();
            const QString license_note = values[6].toString();
            const QString topics = values[7].toString();

            qint64 resource_id = 0;
            if (const auto existing =
                    c.one(QStringLiteral("SELECT id FROM reading_resources WHERE slug = ?"), {slug})) {
                resource_id = existing->integer("id");
                c.execute(QStringLiteral("UPDATE reading_resources SET author = ?, title = ?, edition_note = ?, "
                                         "url = ?, access_type = ?, license_note = ?, topics = ? WHERE id = ?"),
                          {author, title, edition_note, values[4], access_type, license_note, topics, resource_id});
                c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'reading' AND entity_id = ?"),
                          {resource_id});
                ++result.updated;
            } else {
                resource_id =
                    c.execute(QStringLiteral("INSERT INTO reading_resources (slug, author, title, edition_note, url, "
                                             "access_type, license_note, topics) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              values);
                ++result.added;
            }
            slugs.push_back(slug.toStdString());
            c.execute(
                QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                               "location) VALUES ('reading', ?, ?, ?, ?, ?, ?)"),
                {resource_id, title, author, edition_note + QLatin1Char(' ') + license_note, topics, access_type});

            int number = 0;
            for (const json& recording : recordings_of(reading)) {
                ++number;
                QHash<QString, QString> audio;
                for (const QString& field : AUDIO_FIELDS) {
                    audio.insert(field, member_text(recording, field));
                }
                const auto or_default = [&](const QString& field, const QString& fallback) {
                    const QString value = audio.value(field);
                    return value.isEmpty() ? fallback : value;
                };
                c.execute(QStringLiteral(
                              "INSERT INTO reading_audio_resources (reading_resource_id, title, url, duration, "
                              "coverage_note, narrator, source_name, access_type, license_note, sort_order) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (reading_resource_id, url) DO UPDATE "
                              "SET title = excluded.title, duration = excluded.duration, "
                              "coverage_note = excluded.coverage_note, narrator = excluded.narrator, "
                              "source_name = excluded.source_name, access_type = excluded.access_type, "
                              "license_note = excluded.license_note, sort_order = excluded.sort_order"),
                          {resource_id, or_default("title", title), audio.value("url"), audio.value("duration"),
                           audio.value("coverage_note"), audio.value("narrator"),
                           or_default("source_name", DEFAULT_AUDIO_SOURCE),
                           or_default("access_type", DEFAULT_AUDIO_ACCESS), audio.value("license_note"), number});
                ++result.audio;
            }
        }

        json record = json::object();
        record["name"] = result.name.toStdString();
        record["description"] = member_text(pack, "description").toStdString();
        record["maintainer"] = member_text(pack, "maintainer").toStdString();
        record["slugs"] = slugs;
        c.execute(QStringLiteral("INSERT INTO app_meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE "
                                 "SET value = excluded.value, updated_at = CURRENT_TIMESTAMP"),
                  {pack_key(result.name), QString::fromStdString(record.dump())});
    });
    return result;
}

QList<PackRecord> ContentPackService::installed() const {
    const Rows rows =
        db_.query(QStringLiteral("SELECT key, value FROM app_meta WHERE substr(key, 1, ?) = ? ORDER BY key"),
                  {PACK_KEY_PREFIX.size(), PACK_KEY_PREFIX});
    QList<PackRecord> packs;
    for (const Row& row : rows) {
        // An unreadable record is left out like a missing one.
        const json value = parse_stored_json<json>(row.text("value").toStdString()).value_or(json());
        if (!value.is_object()) {
            continue;
        }
        PackRecord record;
        record.key = row.text("key");
        record.name = member_text(value, "name");
        record.description = member_text(value, "description");
        record.maintainer = member_text(value, "maintainer");
        const auto slugs = value.find("slugs");
        if (slugs != value.end() && slugs->is_array()) {
            for (const json& slug : *slugs) {
                record.slugs << text_of(slug);
            }
        }
        packs << record;
    }
    return packs;
}

int ContentPackService::remove(const QString& key) {
    return db_.connect([&](Connection& c) {
        const auto row = c.one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {key});
        if (!row) {
            return 0;
        }
        QStringList slugs;
        const json value = parse_stored_json<json>(row->text("value").toStdString()).value_or(json());
        if (value.is_object() && value.contains("slugs") && value["slugs"].is_array()) {
            for (const json& slug : value["slugs"]) {
                slugs << text_of(slug);
            }
        }
        int removed = 0;
        for (const QString& slug : slugs) {
            const auto resource =
                c.one(QStringLiteral("SELECT id FROM reading_resources rr WHERE slug = ? AND NOT EXISTS "
                                     "(SELECT 1 FROM course_readings r WHERE r.resource_id = rr.id)"),
                      {slug});
            if (!resource) {
                continue;
            }
            const qint64 id = resource->integer("id");
            c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'reading' AND entity_id = ?"), {id});
            c.execute(QStringLiteral("DELETE FROM reading_resources WHERE id = ?"), {id});
            ++removed;
        }
        c.execute(QStringLiteral("DELETE FROM app_meta WHERE key = ?"), {key});
        return removed;
    });
}

}  // namespace quorel
