#include "services/curriculum_service.h"

#include "config/errors.h"
#include "config/stored_json.h"
#include "database/connection.h"
#include "services/curriculum_catalog.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorel {

namespace {

using json = nlohmann::ordered_json;

const QString APOSTOLIC_FATHERS_TITLE = QStringLiteral("The Writings of the Apostolic Fathers");
const QString APOSTOLIC_FATHERS_SLUG = QStringLiteral("apostolic-fathers");
const QString COURSE_INDEX_TAGS = QStringLiteral("course, syllabus, historical theology");

// The audio count and first recording of a resource aliased `rr`, shared by several queries.
const QString AUDIO_COUNT_SQL =
    QStringLiteral("(SELECT COUNT(*) FROM reading_audio_resources a WHERE a.reading_resource_id = rr.id)");
const QString AUDIO_URL_SQL = QStringLiteral(
    "(SELECT a.url FROM reading_audio_resources a WHERE a.reading_resource_id = rr.id "
    "ORDER BY a.sort_order, a.id LIMIT 1)");

QList<qint64> id_list(const json& value) {
    QList<qint64> ids;
    if (value.is_array()) {
        for (const json& item : value) {
            if (item.is_number_integer()) {
                ids.append(item.get<qint64>());
            }
        }
    }
    return ids;
}

json to_json_array(const QList<qint64>& ids) {
    json array = json::array();
    for (qint64 id : ids) {
        array.push_back(id);
    }
    return array;
}

// The stored manifest; a value that is not a readable JSON object reads as an empty one.
json parse_manifest(const QString& text) {
    std::optional<json> value = parse_stored_json<json>(text.toStdString());
    return value && value->is_object() ? std::move(*value) : json::object();
}

CurriculumManifest manifest_from(const json& value) {
    CurriculumManifest manifest;
    if (value.contains("resources")) {
        manifest.resources = id_list(value["resources"]);
    }
    if (value.contains("courses")) {
        manifest.courses = id_list(value["courses"]);
    }
    return manifest;
}

QString dump(const json& value) { return QString::fromStdString(value.dump()); }

void insert_reading_index(Connection& c, qint64 id, const ReadingResource& r) {
    c.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                             "VALUES ('reading', ?, ?, ?, ?, ?, ?)"),
              {id, r.title, r.author, r.edition_note + QLatin1Char(' ') + r.license_note, r.topics, r.access_type});
}

void insert_course_index(Connection& c, qint64 id, const Course& course) {
    c.execute(
        QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                       "VALUES ('course', ?, ?, '', ?, ?, ?)"),
        {id, course.code + QStringLiteral(" — ") + course.title,
         course.description + QLatin1Char(' ') + course.learning_outcomes + QLatin1Char(' ') + course.final_project,
         COURSE_INDEX_TAGS, course.term});
}

bool valid_week_date(int year, int week, int day) {
    if (week < 1 || day < 1 || day > 7) {
        return false;
    }
    // A year has 53 ISO weeks exactly when 28 December falls in week 53.
    const int weeks_in_year = QDate(year, 12, 28).weekNumber();
    return week <= weeks_in_year;
}

}  // namespace

bool CurriculumService::is_valid_due_date(const QString& trimmed) {
    if (trimmed.isEmpty()) {
        return true;
    }
    // Calendar dates (extended and basic form) and week dates, with or without the weekday.
    static const QRegularExpression calendar(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})(-?)([0-9]{2})\\2([0-9]{2})")));
    static const QRegularExpression week(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})(-?)W([0-9]{2})(?:\\2([0-9]))?")));
    if (const auto m = calendar.match(trimmed); m.hasMatch()) {
        const int year = m.captured(1).toInt();
        return year >= 1 && QDate(year, m.captured(3).toInt(), m.captured(4).toInt()).isValid();
    }
    if (const auto m = week.match(trimmed); m.hasMatch()) {
        const int year = m.captured(1).toInt();
        const int day = m.captured(4).isEmpty() ? 1 : m.captured(4).toInt();
        return year >= 1 && valid_week_date(year, m.captured(3).toInt(), day);
    }
    return false;
}

bool CurriculumService::is_installed() const {
    return db_.one(QStringLiteral("SELECT 1 FROM app_meta WHERE key = ?"), {CURRICULUM_KEY}).has_value();
}

CurriculumManifest CurriculumService::install() {
    return db_.connect([&](Connection& c) {
        if (const auto existing = c.one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {CURRICULUM_KEY})) {
            CurriculumManifest manifest = manifest_from(parse_manifest(existing->text("value")));
            sync_audio_resources(c);
            return manifest;
        }

        QVariant document_id;
        if (const auto document = c.one(QStringLiteral("SELECT id FROM documents WHERE title = ? ORDER BY id LIMIT 1"),
                                        {APOSTOLIC_FATHERS_TITLE})) {
            document_id = document->value("id");
        }

        CurriculumManifest manifest;
        QHash<QString, qint64> resource_ids;
        for (const ReadingResource& r : RESOURCES) {
            const QVariant link = r.slug == APOSTOLIC_FATHERS_SLUG ? document_id : QVariant();
            // A content pack may have added this slug while the curriculum was absent: the courses use that row,
            // which stays the pack's (not in the manifest) so that removing the curriculum leaves it.
            if (const auto found = c.one(QStringLiteral("SELECT id FROM reading_resources WHERE slug = ?"), {r.slug})) {
                const qint64 id = found->integer("id");
                if (!link.isNull()) {
                    c.execute(QStringLiteral("UPDATE reading_resources SET document_id = ? "
                                             "WHERE id = ? AND document_id IS NULL"),
                              {link, id});
                }
                resource_ids.insert(r.slug, id);
                continue;
            }
            const qint64 id = c.execute(
                QStringLiteral("INSERT INTO reading_resources (slug, author, title, edition_note, url, access_type, "
                               "license_note, topics, document_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.slug, r.author, r.title, r.edition_note, r.url, r.access_type, r.license_note, r.topics, link});
            resource_ids.insert(r.slug, id);
            manifest.resources.append(id);
            insert_reading_index(c, id, r);
        }

        Statement& insert_unit =
            c.prepare(QStringLiteral("INSERT INTO course_units (course_id, week_number, title, objectives, assignment) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        Statement& insert_reading =
            c.prepare(QStringLiteral("INSERT INTO course_readings (unit_id, resource_id, reading_assignment, required, "
                                     "sort_order, completed) VALUES (?, ?, ?, ?, ?, 0)"));
        for (const Course& course : COURSES) {
            const qint64 course_id = c.execute(
                QStringLiteral("INSERT INTO courses (code, title, description, level, term, credits, estimated_hours, "
                               "learning_outcomes, final_project, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {course.code, course.title, course.description, course.level, course.term, course.credits,
                 course.estimated_hours, course.learning_outcomes, course.final_project, course.sort_order});
            manifest.courses.append(course_id);
            insert_course_index(c, course_id, course);
            for (const CourseUnit& unit : course.units) {
                insert_unit.bind({course_id, unit.week, unit.title, unit.objectives, unit.assignment});
                const qint64 unit_id = insert_unit.run();
                for (int position = 0; position < unit.readings.size(); ++position) {
                    const UnitReading& reading = unit.readings[position];
                    insert_reading.bind({unit_id, resource_ids.value(reading.slug), reading.reading_assignment,
                                         reading.required ? 1 : 0, position});
                    insert_reading.run();
                }
            }
        }

        json value = json::object();
        value["resources"] = to_json_array(manifest.resources);
        value["courses"] = to_json_array(manifest.courses);
        value["recordings"] = json::array();
        c.execute(QStringLiteral("INSERT INTO app_meta (key, value) VALUES (?, ?)"), {CURRICULUM_KEY, dump(value)});
        sync_audio_resources(c);
        return manifest;
    });
}

void CurriculumService::sync_audio_resources(Connection& c) const {
    const auto row = c.one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {CURRICULUM_KEY});
    if (!row) {
        return;
    }
    json manifest = parse_manifest(row->text("value"));
    // The manifest lists the recording rows the catalogue wrote, so that content-pack recordings (which share the
    // table) are never taken for catalogue ones. Manifests written before it kept that list have none.
    const bool has_list = manifest.contains("recordings") && manifest["recordings"].is_array();
    const QList<qint64> previous = has_list ? id_list(manifest["recordings"]) : QList<qint64>();

    Statement& upsert = c.prepare(QStringLiteral(
        "INSERT INTO reading_audio_resources (reading_resource_id, title, url, duration, coverage_note, narrator, "
        "source_name, access_type, license_note, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (reading_resource_id, url) DO UPDATE SET title = excluded.title, duration = excluded.duration, "
        "coverage_note = excluded.coverage_note, narrator = excluded.narrator, source_name = excluded.source_name, "
        "access_type = excluded.access_type, license_note = excluded.license_note, sort_order = excluded.sort_order "
        "WHERE title IS NOT excluded.title OR duration IS NOT excluded.duration "
        "OR coverage_note IS NOT excluded.coverage_note OR narrator IS NOT excluded.narrator "
        "OR source_name IS NOT excluded.source_name OR access_type IS NOT excluded.access_type "
        "OR license_note IS NOT excluded.license_note OR sort_order IS NOT excluded.sort_order"));
    Statement& find =
        c.prepare(QStringLiteral("SELECT id FROM reading_audio_resources WHERE reading_resource_id = ? AND url = ?"));

    QList<qint64> current;
    QList<qint64> catalogue_resources;
    for (const ResourceRecordings& entry : AUDIO_RESOURCES) {
        const auto resource = c.one(QStringLiteral("SELECT id FROM reading_resources WHERE slug = ?"), {entry.slug});
        if (!resource) {
            continue;
        }
        const qint64 resource_id = resource->integer("id");
        catalogue_resources.append(resource_id);
        for (int position = 0; position < entry.recordings.size(); ++position) {
            const AudioRecording& a = entry.recordings[position];
            upsert.bind({resource_id, a.title, a.url, a.duration, a.coverage_note, a.narrator, LIBRIVOX_SOURCE_NAME,
                         LIBRIVOX_ACCESS_TYPE, LIBRIVOX_LICENSE, position});
            upsert.run();
            find.bind({resource_id, a.url});
            const Rows found = find.all();
            if (!found.isEmpty()) {
                current.append(found.first().integer("id"));
            }
        }
    }

    const QSet<qint64> keep(current.begin(), current.end());
    if (has_list) {
        for (qint64 id : previous) {
            if (!keep.contains(id)) {
                c.execute(QStringLiteral("DELETE FROM reading_audio_resources WHERE id = ?"), {id});
            }
        }
    } else {
        // Without a list, the catalogue's own rows are those carrying its fixed source, label and licence.
        for (qint64 resource_id : catalogue_resources) {
            const Rows rows = c.query(QStringLiteral("SELECT id FROM reading_audio_resources WHERE "
                                                     "reading_resource_id = ? AND source_name = ? AND access_type = ? "
                                                     "AND license_note = ?"),
                                      {resource_id, LIBRIVOX_SOURCE_NAME, LIBRIVOX_ACCESS_TYPE, LIBRIVOX_LICENSE});
            for (const Row& r : rows) {
                if (!keep.contains(r.integer("id"))) {
                    c.execute(QStringLiteral("DELETE FROM reading_audio_resources WHERE id = ?"), {r.integer("id")});
                }
            }
        }
    }

    if (!has_list || previous != current) {
        manifest["recordings"] = to_json_array(current);
        c.execute(QStringLiteral("UPDATE app_meta SET value = ?, updated_at = CURRENT_TIMESTAMP WHERE key = ?"),
                  {dump(manifest), CURRICULUM_KEY});
    }
}

void CurriculumService::remove() {
    db_.connect([&](Connection& c) {
        const auto row = c.one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {CURRICULUM_KEY});
        if (!row) {
            return;
        }
        const json value = parse_manifest(row->text("value"));
        const CurriculumManifest manifest = manifest_from(value);
        for (qint64 id : manifest.courses) {
            c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'course' AND entity_id = ?"), {id});
            c.execute(QStringLiteral("DELETE FROM courses WHERE id = ?"), {id});
        }
        for (qint64 id : manifest.resources) {
            c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'reading' AND entity_id = ?"), {id});
            c.execute(QStringLiteral("DELETE FROM reading_resources WHERE id = ?"), {id});
        }
        // Catalogue recordings on resources that stay (rows a content pack owns) go with the curriculum too.
        if (value.contains("recordings")) {
            for (qint64 id : id_list(value["recordings"])) {
                c.execute(QStringLiteral("DELETE FROM reading_audio_resources WHERE id = ?"), {id});
            }
        }
        c.execute(QStringLiteral("DELETE FROM app_meta WHERE key = ?"), {CURRICULUM_KEY});
    });
}

Rows CurriculumService::list_courses() const {
    return db_.query(
        QStringLiteral("SELECT c.*, COUNT(r.id) AS reading_count, COALESCE(SUM(r.completed), 0) AS completed_count "
                       "FROM courses c LEFT JOIN course_units u ON u.course_id = c.id "
                       "LEFT JOIN course_readings r ON r.unit_id = u.id "
                       "GROUP BY c.id ORDER BY c.sort_order, c.code"));
}

std::optional<Row> CurriculumService::course(qint64 course_id) const {
    return db_.one(QStringLiteral("SELECT * FROM courses WHERE id = ?"), {course_id});
}

Rows CurriculumService::agenda(qint64 course_id) const {
    return db_.query(
        QStringLiteral(
            "SELECT r.id AS course_reading_id, r.reading_assignment, r.required, r.completed, u.id AS unit_id, "
            "u.week_number, u.title AS unit_title, u.objectives, u.assignment AS unit_assignment, "
            "rr.id AS resource_id, rr.author, rr.title AS reading_title, rr.edition_note, rr.url, rr.access_type, "
            "rr.license_note, rr.topics, rr.document_id, %1 AS audio_count, %2 AS audio_url "
            "FROM course_units u JOIN course_readings r ON r.unit_id = u.id "
            "JOIN reading_resources rr ON rr.id = r.resource_id "
            "WHERE u.course_id = ? ORDER BY u.week_number, r.sort_order, r.id")
            .arg(AUDIO_COUNT_SQL, AUDIO_URL_SQL),
        {course_id});
}

Rows CurriculumService::catalog(const QString& query) const {
    const QString trimmed = query.trimmed();
    QString sql = QStringLiteral("SELECT rr.*, %1 AS audio_count, %2 AS audio_url FROM reading_resources rr ")
                      .arg(AUDIO_COUNT_SQL, AUDIO_URL_SQL);
    QVariantList parameters;
    if (!trimmed.isEmpty()) {
        const QString pattern = QLatin1Char('%') + trimmed + QLatin1Char('%');
        sql += QStringLiteral(
            "WHERE rr.title LIKE ? OR rr.author LIKE ? OR rr.topics LIKE ? OR rr.access_type LIKE ? "
            "OR EXISTS (SELECT 1 FROM reading_audio_resources a WHERE a.reading_resource_id = rr.id "
            "AND (a.title LIKE ? OR a.coverage_note LIKE ? OR a.narrator LIKE ?)) ");
        for (int i = 0; i < 7; ++i) {
            parameters.append(pattern);
        }
    }
    sql += QStringLiteral("ORDER BY rr.author, rr.title");
    return db_.query(sql, parameters);
}

std::optional<ResourceDetail> CurriculumService::resource_detail(qint64 resource_id) const {
    return db_.connect([&](Connection& c) -> std::optional<ResourceDetail> {
        const auto resource = c.one(QStringLiteral("SELECT * FROM reading_resources WHERE id = ?"), {resource_id});
        if (!resource) {
            return std::nullopt;
        }
        ResourceDetail detail;
        detail.resource = *resource;
        detail.audio_resources =
            c.query(QStringLiteral("SELECT * FROM reading_audio_resources WHERE reading_resource_id = ? "
                                   "ORDER BY sort_order, id"),
                    {resource_id});
        detail.course_uses =
            c.query(QStringLiteral("SELECT c.code, c.title AS course_title, u.week_number, u.title AS unit_title, "
                                   "r.reading_assignment, r.required FROM course_readings r "
                                   "JOIN course_units u ON u.id = r.unit_id JOIN courses c ON c.id = u.course_id "
                                   "WHERE r.resource_id = ? "
                                   "GROUP BY c.code, c.title, u.week_number, u.title, r.reading_assignment, r.required "
                                   "ORDER BY MIN(c.sort_order), u.week_number"),
                    {resource_id});
        return detail;
    });
}

Rows CurriculumService::audio_resources(qint64 resource_id) const {
    return db_.query(
        QStringLiteral("SELECT * FROM reading_audio_resources WHERE reading_resource_id = ? ORDER BY sort_order, id"),
        {resource_id});
}

Rows CurriculumService::units(qint64 course_id) const {
    return db_.query(QStringLiteral("SELECT u.*, s.id AS submission_id, COALESCE(s.response, '') AS response, "
                                    "COALESCE(s.status, 'Not started') AS submission_status, "
                                    "COALESCE(s.due_date, '') AS due_date, "
                                    "COALESCE(s.self_assessment, '') AS self_assessment, "
                                    "COALESCE(s.modified_at, '') AS submission_modified_at "
                                    "FROM course_units u LEFT JOIN course_submissions s ON s.unit_id = u.id "
                                    "WHERE u.course_id = ? ORDER BY u.week_number"),
                     {course_id});
}

qint64 CurriculumService::save_submission(qint64 unit_id, const QString& response, const QString& status,
                                          const QString& due_date, const QString& self_assessment) {
    if (!SUBMISSION_STATUSES.contains(status)) {
        throw InvalidInput(QStringLiteral("Invalid assignment status."));
    }
    const QString due = due_date.trimmed();
    if (!is_valid_due_date(due)) {
        throw InvalidInput(QStringLiteral("Due date must use YYYY-MM-DD format."));
    }
    return db_.connect([&](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO course_submissions (unit_id, response, status, due_date, "
                                 "self_assessment, modified_at) VALUES (?, ?, ?, ?, ?, CURRENT_TIMESTAMP) "
                                 "ON CONFLICT (unit_id) DO UPDATE SET response = excluded.response, "
                                 "status = excluded.status, due_date = excluded.due_date, "
                                 "self_assessment = excluded.self_assessment, modified_at = CURRENT_TIMESTAMP"),
                  {unit_id, response, status, due, self_assessment});
        return c.one(QStringLiteral("SELECT id FROM course_submissions WHERE unit_id = ?"), {unit_id})->integer("id");
    });
}

StudentSummary CurriculumService::student_summary() const {
    const auto row = db_.one(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM courses) AS courses, "
        "(SELECT COUNT(*) FROM course_readings) AS readings, "
        "(SELECT COUNT(*) FROM course_readings WHERE completed = 1) AS readings_complete, "
        "(SELECT COUNT(*) FROM course_units) AS assignments, "
        "(SELECT COUNT(*) FROM course_submissions WHERE status = 'Complete') AS assignments_complete, "
        "(SELECT COUNT(DISTINCT course_id) FROM ("
        "  SELECT u.course_id FROM course_readings r JOIN course_units u ON u.id = r.unit_id WHERE r.completed = 1 "
        "  UNION SELECT u.course_id FROM course_submissions s JOIN course_units u ON u.id = s.unit_id "
        "  WHERE s.status <> 'Not started' OR s.response <> '')) AS courses_started"));
    StudentSummary summary;
    if (row) {
        summary.courses = row->integer("courses");
        summary.readings = row->integer("readings");
        summary.readings_complete = row->integer("readings_complete");
        summary.assignments = row->integer("assignments");
        summary.assignments_complete = row->integer("assignments_complete");
        summary.courses_started = row->integer("courses_started");
    }
    return summary;
}

Rows CurriculumService::next_readings(int limit) const {
    return db_.query(
        QStringLiteral("SELECT * FROM ("
                       "SELECT c.id AS course_id, c.code, c.title AS course_title, c.sort_order, u.week_number, "
                       "u.title AS unit_title, r.id AS course_reading_id, r.reading_assignment, "
                       "rr.title AS reading_title, rr.author, rr.access_type, rr.url, %1 AS audio_count, "
                       "ROW_NUMBER() OVER (PARTITION BY c.id ORDER BY u.week_number, r.sort_order, r.id) AS rn "
                       "FROM course_readings r JOIN course_units u ON u.id = r.unit_id "
                       "JOIN courses c ON c.id = u.course_id JOIN reading_resources rr ON rr.id = r.resource_id "
                       "WHERE r.completed = 0) WHERE rn = 1 ORDER BY sort_order, code LIMIT ?")
            .arg(AUDIO_COUNT_SQL),
        {std::max(0, limit)});
}

void CurriculumService::set_completed(qint64 course_reading_id, bool completed) {
    db_.execute(QStringLiteral("UPDATE course_readings SET completed = ? WHERE id = ?"),
                {completed ? 1 : 0, course_reading_id});
}

std::pair<qint64, qint64> CurriculumService::progress(qint64 course_id) const {
    const auto row =
        db_.one(QStringLiteral("SELECT COALESCE(SUM(r.completed), 0) AS complete, COUNT(r.id) AS total "
                               "FROM course_readings r JOIN course_units u ON u.id = r.unit_id WHERE u.course_id = ?"),
                {course_id});
    return row ? std::pair<qint64, qint64>{row->integer("complete"), row->integer("total")}
               : std::pair<qint64, qint64>{0, 0};
}

}  // namespace quorel
