#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorel {

// Key of the app_meta row that holds the curriculum's install manifest; its presence means "installed".
inline const QString CURRICULUM_KEY = QStringLiteral("historical_theology_curriculum_v1");

// The only statuses an assignment submission may have, in the order the status chooser shows them.
inline const QStringList SUBMISSION_STATUSES = {
    QStringLiteral("Not started"),
    QStringLiteral("Drafting"),
    QStringLiteral("Ready for review"),
    QStringLiteral("Complete"),
};

// Licence note, source name and access label written into every catalogue recording row.
inline const QString LIBRIVOX_LICENSE = QStringLiteral(
    "LibriVox identifies its recordings as public domain in the United States. Users outside the United States "
    "should verify local copyright status.");
inline const QString LIBRIVOX_SOURCE_NAME = QStringLiteral("LibriVox");
inline const QString LIBRIVOX_ACCESS_TYPE = QStringLiteral("Free streaming and download");

// One edition of one work, or one collection, that units point to (a reading_resources row).
struct ReadingResource {
    QString slug;
    QString author;
    QString title;
    QString edition_note;
    QString url;
    QString access_type;
    QString license_note;
    QString topics;
};

// One public-domain recording of (part of) a resource. Its position in the slug's list is its sort order.
struct AudioRecording {
    QString title;
    QString url;
    QString duration;
    QString coverage_note;
    QString narrator;
};

// The recordings of one resource, in sort order.
struct ResourceRecordings {
    QString slug;
    QList<AudioRecording> recordings;
};

// One reading of a unit: which resource, what to read, required (true) or supplemental (false).
struct UnitReading {
    QString slug;
    QString reading_assignment;
    bool required = true;
};

// One week of a course.
struct CourseUnit {
    int week = 0;
    QString title;
    QString objectives;
    QString assignment;
    QList<UnitReading> readings;
};

struct Course {
    QString code;
    QString title;
    QString description;
    QString level;
    QString term;
    int credits = 3;
    QString estimated_hours;
    QString learning_outcomes;  // one outcome per line, separated by "\n"
    QString final_project;
    int sort_order = 0;
    QList<CourseUnit> units;
};

// Builds a unit from its week, title, objectives and assignment, followed by any number of readings.
template <typename... Readings>
CourseUnit make_unit(int week, QString title, QString objectives, QString assignment, Readings&&... readings) {
    CourseUnit unit{week, std::move(title), std::move(objectives), std::move(assignment), {}};
    (unit.readings.append(UnitReading(std::forward<Readings>(readings))), ...);
    return unit;
}

// The catalogue: constant data built into the program. Resources and courses are in catalogue order
// (the order of insertion); the recordings mapping is keyed by resource slug in catalogue order.
extern const QList<ReadingResource> RESOURCES;
extern const QList<Course> COURSES;
extern const QList<ResourceRecordings> AUDIO_RESOURCES;

// The catalogue resource with this slug, or nullptr.
const ReadingResource* catalog_resource(const QString& slug);
// The catalogue recordings of a resource (empty when it has none).
QList<AudioRecording> catalog_recordings(const QString& slug);

}  // namespace quorel
