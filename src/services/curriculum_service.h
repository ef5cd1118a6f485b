#pragma once

#include "database/database.h"
#include "database/row.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorel {

class Connection;

// What an install created: the ids of the resource rows and of the course rows, in catalogue order.
// Stored as JSON in the app_meta row CURRICULUM_KEY ({"resources": [...], "courses": [...]}, plus the
// "recordings" the start-up refresh wrote, so that it can tell them from recordings of content packs).
struct CurriculumManifest {
    QList<qint64> resources;
    QList<qint64> courses;

    bool operator==(const CurriculumManifest&) const = default;
};

// A reading resource with its recordings and every course reading that names it.
struct ResourceDetail {
    Row resource;          // every reading_resources column
    Rows audio_resources;  // its reading_audio_resources rows, by sort order then id
    Rows course_uses;      // code, course_title, week_number, unit_title, reading_assignment, required
};

// Counts for the dashboard.
struct StudentSummary {
    qint64 courses = 0;
    qint64 readings = 0;
    qint64 readings_complete = 0;
    qint64 assignments = 0;
    qint64 assignments_complete = 0;
    qint64 courses_started = 0;
};

// Installs the built-in curriculum catalogue, removes it, and answers the interface's questions about
// courses, readings, recordings, submissions and progress. Every operation is one unit of work.
class CurriculumService {
public:
    explicit CurriculumService(Database& database) : db_(database) {}

    // Installs the catalogue once (one transaction); on an installed curriculum only refreshes the
    // catalogue's recordings. Returns the manifest.
    CurriculumManifest install();
    // Deletes exactly the rows the install created (courses with their units, readings and submissions;
    // resources with their recordings). Nothing when not installed.
    void remove();
    bool is_installed() const;

    // Every course with reading_count and completed_count, by sort order then code.
    Rows list_courses() const;
    std::optional<Row> course(qint64 course_id) const;
    // One row per reading of the course's units, by week, reading sort order, id.
    Rows agenda(qint64 course_id) const;
    // Every reading resource with audio_count and audio_url (null when none); filtered by the trimmed query.
    Rows catalog(const QString& query = QString()) const;
    std::optional<ResourceDetail> resource_detail(qint64 resource_id) const;
    Rows audio_resources(qint64 resource_id) const;
    // Every unit of the course with its submission (status "Not started" and empty texts when none).
    Rows units(qint64 course_id) const;
    // Creates or overwrites the unit's submission; returns its id. Throws InvalidInput for a status outside
    // SUBMISSION_STATUSES or a due date that is not an ISO 8601 calendar or week date.
    qint64 save_submission(qint64 unit_id, const QString& response, const QString& status,
                           const QString& due_date = QString(), const QString& self_assessment = QString());
    StudentSummary student_summary() const;
    // The first unfinished reading of each course, in course order; at most `limit` rows.
    Rows next_readings(int limit = 8) const;
    void set_completed(qint64 course_reading_id, bool completed);
    // (complete, total) readings of the course.
    std::pair<qint64, qint64> progress(qint64 course_id) const;

    // True when the text is empty or a complete ISO 8601 date: YYYY-MM-DD, YYYYMMDD, YYYY-Www-D or YYYYWwwD.
    static bool is_valid_due_date(const QString& trimmed);

private:
    // Brings the catalogue's recordings up to date inside the given unit of work.
    void sync_audio_resources(Connection& connection) const;

    Database& db_;
};

}  // namespace quorel
