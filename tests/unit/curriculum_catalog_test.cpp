#include "services/curriculum_catalog.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace quorel;

namespace {

int reading_count(bool required_only) {
    int n = 0;
    for (const Course& course : COURSES) {
        for (const CourseUnit& unit : course.units) {
            for (const UnitReading& reading : unit.readings) {
                n += (!required_only || reading.required) ? 1 : 0;
            }
        }
    }
    return n;
}

const Course& course_by_code(const QString& code) {
    for (const Course& course : COURSES) {
        if (course.code == code) {
            return course;
        }
    }
    throw std::runtime_error("no course " + code.toStdString());
}

}  // namespace

TEST(CurriculumCatalog, Totals) {
    int units = 0;
    int credits = 0;
    int one_reading = 0;
    for (const Course& course : COURSES) {
        units += course.units.size();
        credits += course.credits;
        for (const CourseUnit& unit : course.units) {
            one_reading += unit.readings.size() == 1 ? 1 : 0;
        }
    }
    int recordings = 0;
    for (const ResourceRecordings& entry : AUDIO_RESOURCES) {
        recordings += entry.recordings.size();
    }
    EXPECT_EQ(COURSES.size(), 8);
    EXPECT_EQ(units, 70);
    EXPECT_EQ(one_reading, 51);
    EXPECT_EQ(reading_count(false), 89);
    EXPECT_EQ(reading_count(true), 75);
    EXPECT_EQ(RESOURCES.size(), 34);
    EXPECT_EQ(AUDIO_RESOURCES.size(), 23);
    EXPECT_EQ(recordings, 27);
    EXPECT_EQ(credits, 24);
}

TEST(CurriculumCatalog, CourseTable) {
    struct Expected {
        const char* code;
        const char* title;
        const char* level;
        const char* term;
        const char* hours;
        int sort;
        int weeks;
        int readings;
        int required;
    };
    const Expected table[] = {
        {"THL 100", "Theological Study: Methods and Sources", "Introductory undergraduate", "Year 1 · Fall A",
         "6-8 hours per week for 8 weeks", 10, 8, 11, 8},
        {"PAT 110", "Apostolic Fathers and Early Christian Apologists", "Introductory undergraduate", "Year 1 · Fall B",
         "7-9 hours per week for 10 weeks", 20, 10, 13, 11},
        {"DOC 210", "Trinity, Christology, and the Ecumenical Councils", "Intermediate undergraduate",
         "Year 1 · Spring A", "8-10 hours per week for 10 weeks", 30, 10, 12, 11},
        {"AUG 220", "Augustine: Conversion, Scripture, Church, and Grace", "Intermediate undergraduate seminar",
         "Year 1 · Spring B", "8-10 hours per week for 8 weeks", 40, 8, 8, 7},
        {"EST 230", "Eastern Christian Classics and Spiritual Theology", "Intermediate undergraduate",
         "Year 2 · Fall A", "7-9 hours per week for 8 weeks", 50, 8, 9, 7},
        {"MED 310", "Medieval Theology through Thomas Aquinas", "Upper-level undergraduate", "Year 2 · Fall B",
         "8-10 hours per week for 8 weeks", 60, 8, 8, 8},
        {"REF 320", "Luther and the Reformation", "Upper-level undergraduate", "Year 2 · Spring A",
         "8-10 hours per week for 8 weeks", 70, 8, 11, 10},
        {"HIS 330", "Church History: Sources and Turning Points", "Upper-level undergraduate capstone",
         "Year 2 · Spring B", "8-10 hours per week for 10 weeks", 80, 10, 17, 13},
    };
    ASSERT_EQ(COURSES.size(), static_cast<qsizetype>(std::size(table)));
    const QRegularExpression code_form(QRegularExpression::anchoredPattern("[A-Z]{3} [0-9]{3}"));
    for (int i = 0; i < COURSES.size(); ++i) {
        const Course& course = COURSES[i];
        const Expected& want = table[i];
        SCOPED_TRACE(want.code);
        EXPECT_EQ(course.code, want.code);
        EXPECT_TRUE(code_form.match(course.code).hasMatch());
        EXPECT_EQ(course.title, want.title);
        EXPECT_EQ(course.level, want.level);
        EXPECT_EQ(course.term, QString::fromUtf8(want.term));
        EXPECT_EQ(course.estimated_hours, want.hours);
        EXPECT_EQ(course.sort_order, want.sort);
        EXPECT_EQ(course.credits, 3);
        EXPECT_EQ(course.learning_outcomes.split('\n').size(), 4);
        EXPECT_FALSE(course.description.isEmpty());
        EXPECT_FALSE(course.final_project.isEmpty());
        ASSERT_EQ(course.units.size(), want.weeks);
        int readings = 0;
        int required = 0;
        for (int w = 0; w < course.units.size(); ++w) {
            const CourseUnit& unit = course.units[w];
            EXPECT_EQ(unit.week, w + 1);
            EXPECT_FALSE(unit.title.isEmpty());
            EXPECT_FALSE(unit.objectives.isEmpty());
            EXPECT_FALSE(unit.assignment.isEmpty());
            EXPECT_GE(unit.readings.size(), 1);
            EXPECT_LE(unit.readings.size(), 2);
            QSet<QString> slugs;
            for (const UnitReading& reading : unit.readings) {
                EXPECT_NE(catalog_resource(reading.slug), nullptr) << reading.slug.toStdString();
                EXPECT_FALSE(slugs.contains(reading.slug)) << "week " << unit.week;
                EXPECT_FALSE(reading.reading_assignment.isEmpty());
                slugs.insert(reading.slug);
                ++readings;
                required += reading.required ? 1 : 0;
            }
        }
        EXPECT_EQ(readings, want.readings);
        EXPECT_EQ(required, want.required);
    }
}

TEST(CurriculumCatalog, UnitStructureOfSelectedWeeks) {
    // course, week, title, then "slug:R|S" for each reading in order
    struct Case {
        const char* code;
        int week;
        const char* title;
        QStringList readings;
    };
    const Case cases[] = {
        {"THL 100", 3, "Editions, translations, and access", {"apostolic-fathers:R", "polycarp-philippians:S"}},
        {"THL 100", 8, "Constructing a theological argument", {"aquinas-summa:S"}},
        {"PAT 110", 9, "Tertullian and Cyprian", {"tertullian-collection:R", "cyprian-collection:R"}},
        {"DOC 210", 3, "Nicaea 325", {"seven-councils:R"}},
        {"DOC 210", 9, "Nyssa and Damascus", {"gregory-soul-resurrection:R", "john-damascus-orthodox-faith:R"}},
        {"AUG 220", 8, "Augustine's many receptions", {"luther-bondage-will:S"}},
        {"EST 230", 6, "The Ladder and ascetic progression", {"ladder-divine-ascent:S", "desert-fathers:R"}},
        {"MED 310", 8, "Beyond the Summa", {"aquinas-additional:R"}},
        {"REF 320", 7, "Bondage of the Will", {"luther-bondage-will:R", "augustine-grace-free-will:S"}},
        {"HIS 330", 4, "Councils and imperial Christianity", {"seven-councils:R", "athanasius-incarnation:S"}},
        {"HIS 330", 10, "Capstone exhibition", {"eusebius-history:S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " week " + std::to_string(c.week));
        const CourseUnit& unit = course_by_code(c.code).units.at(c.week - 1);
        EXPECT_EQ(unit.week, c.week);
        EXPECT_EQ(unit.title, c.title);
        QStringList got;
        for (const UnitReading& reading : unit.readings) {
            got << reading.slug + (reading.required ? ":R" : ":S");
        }
        EXPECT_EQ(got, c.readings);
    }
}

TEST(CurriculumCatalog, TellingRecords) {
    const Course& thl = course_by_code("THL 100");
    EXPECT_EQ(thl.units[2].objectives,
              "Identify the difference between an ancient work, a translation, and a website presentation.");
    EXPECT_EQ(thl.units[2].assignment,
              "Compare the metadata and wording of two legal editions of the same short passage.");
    EXPECT_EQ(thl.units[2].readings[1].reading_assignment, "Read chapters 1-5 online.");
    EXPECT_EQ(thl.units[6].assignment, "Enter three complete citations and one verified quotation in Quorel Library.");

    const ReadingResource* ladder = catalog_resource("ladder-divine-ascent");
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(ladder->author, "John Climacus");
    EXPECT_EQ(ladder->access_type, "Controlled borrowing");
    EXPECT_EQ(ladder->license_note,
              "Not bundled or represented as public domain; an Internet Archive account and loan may be required.");
    EXPECT_EQ(ladder->topics, "monasticism, asceticism, prayer, virtues");

    const ReadingResource* bible = catalog_resource("web-bible");
    ASSERT_NE(bible, nullptr);
    EXPECT_TRUE(bible->author.isEmpty());
    // The bundled copy lacks the Greek additions to Daniel, so the note must not call it complete.
    EXPECT_FALSE(bible->edition_note.contains("complete"));
    EXPECT_TRUE(bible->edition_note.contains("Greek additions to Daniel"));
    EXPECT_EQ(bible->topics, "Bible, Scripture, Deuterocanon, exegesis");

    const QList<AudioRecording> justin = catalog_recordings("justin-first-apology");
    ASSERT_EQ(justin.size(), 1);
    EXPECT_EQ(justin[0].title, "The First Apology of Justin Martyr");
    EXPECT_EQ(justin[0].duration, "2 hr 10 min");
    EXPECT_EQ(justin[0].coverage_note, "Complete work in an older English translation.");
    EXPECT_FALSE(justin[0].narrator.isEmpty());
}

TEST(CurriculumCatalog, ResourcesAreWellFormed) {
    const QRegularExpression slug_form(QRegularExpression::anchoredPattern("[a-z0-9][a-z0-9-]*"));
    QSet<QString> slugs;
    QMap<QString, int> labels;
    int without_recordings = 0;
    for (const ReadingResource& resource : RESOURCES) {
        SCOPED_TRACE(resource.slug.toStdString());
        EXPECT_TRUE(slug_form.match(resource.slug).hasMatch());
        EXPECT_FALSE(slugs.contains(resource.slug));
        slugs.insert(resource.slug);
        EXPECT_FALSE(resource.title.isEmpty());
        EXPECT_FALSE(resource.edition_note.isEmpty());
        EXPECT_TRUE(resource.url.startsWith("https://")) << resource.url.toStdString();
        EXPECT_FALSE(resource.license_note.isEmpty());
        EXPECT_FALSE(resource.topics.isEmpty());
        EXPECT_EQ(resource.author.isEmpty(), resource.slug == "web-bible");
        ++labels[resource.access_type];
        without_recordings += catalog_recordings(resource.slug).isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(without_recordings, 11);
    for (const ResourceRecordings& entry : AUDIO_RESOURCES) {
        EXPECT_NE(catalog_resource(entry.slug), nullptr) << entry.slug.toStdString();
        QSet<QString> urls;
        for (const AudioRecording& recording : entry.recordings) {
            EXPECT_TRUE(recording.url.startsWith("https://"));
            EXPECT_FALSE(urls.contains(recording.url)) << "one row per resource and address";
            urls.insert(recording.url);
        }
    }
    // The texts of the Apostolic Fathers and of Polycarp do not ship, so neither is labelled as bundled.
    const QMap<QString, int> expected = {
        {"Free online older translation", 12}, {"Free online collection", 8},    {"Free online text", 5},
        {"Bundled public-domain text", 1},     {"Free hosted PDF", 2},           {"Free online text and downloads", 1},
        {"Free publisher-hosted reading", 1},  {"Free linked-text index", 1},    {"Public-domain scan", 1},
        {"Controlled borrowing", 1},           {"Free online older history", 1},
    };
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(catalog_resource("apostolic-fathers")->access_type, "Free online text");
    EXPECT_EQ(catalog_resource("polycarp-philippians")->access_type, "Free online text");
}

TEST(CurriculumCatalog, AmbroseIsListedButUnused) {
    for (const Course& course : COURSES) {
        for (const CourseUnit& unit : course.units) {
            for (const UnitReading& reading : unit.readings) {
                EXPECT_NE(reading.slug, "ambrose-collection");
            }
        }
    }
    EXPECT_NE(catalog_resource("ambrose-collection"), nullptr);
    EXPECT_TRUE(catalog_recordings("ambrose-collection").isEmpty());
}

TEST(CurriculumCatalog, RecordingTitlesAndDurations) {
    // slug, position, title, duration
    struct Case {
        const char* slug;
        int index;
        const char* title;
        const char* duration;
    };
    const Case cases[] = {
        {"apostolic-fathers", 0, "Didache: The Teaching of the Twelve Apostles", "21 min"},
        {"apostolic-fathers", 1, "Tracts for the Times, Volume 1 — patristic selections", "Selected tracks"},
        {"martyrdom-polycarp", 0, "The Early Church Collection, Volume 1 — Martyrdom of Polycarp", "19 min selection"},
        {"augustine-confessions", 1, "Confessions — Outler translation", "13 hr 50 min"},
        {"augustine-city-god", 0, "The City of God — Marcus Dods translation", "40 hr 27 min"},
        {"aquinas-summa", 0, "Summa Theologica audiobook series", "Multi-volume series"},
        {"luther-collection", 1, "The Ninety-Five Theses — Short Nonfiction Collection 003", "35 min selection"},
        {"luther-bondage-will", 0, "The Bondage of the Will", "12 hr 31 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        const QList<AudioRecording> recordings = catalog_recordings(c.slug);
        ASSERT_GT(recordings.size(), c.index);
        EXPECT_EQ(recordings[c.index].title, QString::fromUtf8(c.title));
        EXPECT_EQ(recordings[c.index].duration, c.duration);
    }
}

TEST(CurriculumCatalog, ResourceTableInCatalogueOrder) {
    // slug, title, access type, number of recordings; the Apostolic Fathers and Polycarp carry the free-online
    // label because their texts do not ship with the program
    struct Expected {
        const char* slug;
        const char* title;
        const char* access_type;
        int recordings;
    };
    const Expected table[] = {
        {"web-bible", "World English Bible (with Deuterocanon)", "Bundled public-domain text", 0},
        {"apostolic-fathers", "The Writings of the Apostolic Fathers", "Free online text", 2},
        {"justin-first-apology", "First Apology", "Free online older translation", 1},
        {"justin-second-apology", "Second Apology", "Free online older translation", 1},
        {"polycarp-philippians", "Epistle to the Philippians", "Free online text", 1},
        {"martyrdom-polycarp", "Martyrdom of Polycarp", "Free online older translation", 1},
        {"ignatius-epistles", "Seven Authentic Epistles (shorter recension)", "Free online older translation", 1},
        {"augustine-john", "Tractates on the Gospel of John", "Free online older translation", 0},
        {"augustine-confessions", "Confessions", "Free online text and downloads", 2},
        {"augustine-city-god", "City of God", "Free hosted PDF", 1},
        {"augustine-grace-free-will", "On Grace and Free Will", "Free online older translation", 1},
        {"augustine-collection", "NPNF Augustine Collection", "Free online collection", 0},
        {"gregory-soul-resurrection", "On the Soul and the Resurrection", "Free online older translation", 0},
        {"john-damascus-orthodox-faith", "An Exposition of the Orthodox Faith", "Free online older translation", 1},
        {"athanasius-incarnation", "On the Incarnation of the Word", "Free online older translation", 1},
        {"tertullian-collection", "ANF III-IV: Tertullian's Writings", "Free online collection", 2},
        {"clement-alexandria", "ANF II: Exhortation, Instructor, Stromata, and Remains", "Free online collection", 1},
        {"eusebius-history", "History of the Church", "Free online older translation", 1},
        {"seven-councils", "The Seven Ecumenical Councils", "Free online older translation", 1},
        {"chrysostom-collection", "NPNF Chrysostom Collection", "Free online collection", 1},
        {"ephrem-selected", "Selected Hymns and Homilies", "Free online collection", 0},
        {"cyril-catechetical", "Catechetical Lectures", "Free online older translation", 0},
        {"seraphim-holy-spirit", "On the Acquisition of the Holy Spirit", "Free publisher-hosted reading", 0},
        {"cyprian-collection", "ANF V: Treatises and Letters", "Free online collection", 1},
        {"ambrose-collection", "Selected Works and Letters", "Free online collection", 0},
        {"aquinas-summa", "Summa Theologiae", "Free online text", 1},
        {"aquinas-additional", "Additional Aquinas Texts and Research Links", "Free linked-text index", 0},
        {"desert-fathers", "The Paradise or Garden of the Holy Fathers, Volume II", "Public-domain scan", 1},
        {"ladder-divine-ascent", "The Ladder of Divine Ascent", "Controlled borrowing", 0},
        {"luther-collection", "CCEL Luther Collection", "Free online collection", 2},
        {"luther-small-catechism", "Small Catechism", "Free online text", 1},
        {"luther-large-catechism", "Large Catechism", "Free online text", 1},
        {"luther-bondage-will", "The Bondage of the Will", "Free hosted PDF", 1},
        {"schaff-history", "History of the Christian Church, Eight Volumes", "Free online older history", 0},
    };
    ASSERT_EQ(RESOURCES.size(), static_cast<qsizetype>(std::size(table)));
    for (int i = 0; i < RESOURCES.size(); ++i) {
        SCOPED_TRACE(table[i].slug);
        EXPECT_EQ(RESOURCES[i].slug, table[i].slug);
        EXPECT_EQ(RESOURCES[i].title, table[i].title);
        EXPECT_EQ(RESOURCES[i].access_type, table[i].access_type);
        EXPECT_EQ(catalog_recordings(RESOURCES[i].slug).size(), table[i].recordings);
    }
}
