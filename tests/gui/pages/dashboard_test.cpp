// The Dashboard: its figures against the database, the two tables, and where every control leads.
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "support/page_fixture.h"
#include "ui/components/badge_delegate.h"
#include "ui/components/kit.h"
#include "ui/components/page_names.h"
#include "ui/components/ring_progress.h"
#include "ui/components/stat_card.h"
#include "ui/pages/dashboard/dashboard_page.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace quorel;
using testing::child;
using testing::PageFixture;

namespace {

// The page's parts by name; a widget whose object name is its style role is found inside its named holder.
QLabel* summary(const QWidget& page) { return child<QLabel>(&page, "PageSubtitle"); }
StatCard* card(const QWidget& page, const char* name) { return child<StatCard>(child(&page, name), "StatCard"); }
StatCard* courses_started(const QWidget& page) { return card(page, "DashboardCoursesStarted"); }
StatCard* readings_complete(const QWidget& page) { return card(page, "DashboardReadingsComplete"); }
StatCard* assignments_complete(const QWidget& page) { return card(page, "DashboardAssignmentsComplete"); }
StatCard* local_documents(const QWidget& page) { return card(page, "DashboardLocalDocuments"); }
RingProgress* reading_ring(const QWidget& page) { return child<RingProgress>(&page, "DashboardReadingRing"); }
RingProgress* assignment_ring(const QWidget& page) { return child<RingProgress>(&page, "DashboardAssignmentRing"); }
QLabel* progress_note(const QWidget& page) { return child<QLabel>(child(&page, "DashboardProgress"), "Faint"); }
QTableWidget* next_readings(const QWidget& page) {
    return child<QTableWidget>(child(&page, "DashboardNextReadings"), "FlatTable");
}
QTableWidget* recent(const QWidget& page) { return child<QTableWidget>(child(&page, "DashboardRecent"), "FlatTable"); }
// The hero's quick actions, in order.
QList<QPushButton*> quick_actions(const QWidget& page) {
    return child(&page, "DashboardQuickActions")->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

// Item views take a double-click only on the cell the press landed on, so press first.
void double_click(QTableWidget* table, int row, int column) {
    QVERIFY(QTest::qWaitForWindowExposed(table->window()));
    const QPoint centre = table->visualItemRect(table->item(row, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
}

struct DashboardFixture {
    DashboardPage& page() {
        if (!page_) {
            page_ = std::make_unique<DashboardPage>(fixture.services().curriculum(), fixture.services().library(),
                                                    fixture.services().notes());
        }
        return *page_;
    }
    qint64 import_text(const QString& name) {
        const QString path = fixture.library.write_file(name, "Text of " + name.toUtf8() + "\n");
        return fixture.services().library().import_document(path).id;
    }
    qint64 count(const char* sql) { return fixture.db().one(sql)->integer("n"); }

    PageFixture fixture;

private:
    std::unique_ptr<DashboardPage> page_;
};

}  // namespace

class DashboardPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void an_empty_library_shows_zeros_and_empty_tables() {
        DashboardFixture f;
        DashboardPage& page = f.page();
        QCOMPARE(summary(page)->text(),
                 QStringLiteral("0 courses in your program \u00B7 0 note(s) \u00B7 everything is "
                                "saved locally and stays self-paced."));
        for (StatCard* stat :
             {courses_started(page), readings_complete(page), assignments_complete(page), local_documents(page)}) {
            QCOMPARE(stat->value->text(), QStringLiteral("0"));
        }
        QCOMPARE(courses_started(page)->detail->text(), QStringLiteral("of 0 in the program"));
        QCOMPARE(reading_ring(page)->percent_text(), QStringLiteral("0%"));
        QCOMPARE(assignment_ring(page)->maximum(), 0);
        QCOMPARE(progress_note(page)->text(), QStringLiteral("0/0 readings \u00B7 0/0 assignments"));
        QCOMPARE(next_readings(page)->rowCount(), 0);
        QCOMPARE(recent(page)->rowCount(), 0);
    }

    void the_figures_match_the_database() {
        DashboardFixture f;
        CurriculumService& curriculum = f.fixture.services().curriculum();
        curriculum.install();
        QList<qint64> documents;
        for (int i = 0; i < 12; ++i) {
            documents.append(f.import_text(QStringLiteral("doc-%1.txt").arg(i)));
        }
        f.fixture.services().notes().create("One");
        f.fixture.services().notes().create("Two");
        const Rows courses = curriculum.list_courses();
        const Row first_reading = curriculum.agenda(courses[0].integer("id")).first();
        curriculum.set_completed(first_reading.integer("course_reading_id"), true);
        curriculum.save_submission(curriculum.units(courses[1].integer("id")).first().integer("id"), "Done.",
                                   "Complete");
        f.fixture.db().execute("UPDATE documents SET missing = 1, reading_status = 'Reading' WHERE id = ?",
                               {documents[11]});
        f.fixture.db().execute("UPDATE documents SET reading_status = '' WHERE id = ?", {documents[10]});

        DashboardPage& page = f.page();
        const qint64 readings = f.count("SELECT COUNT(*) AS n FROM course_readings");
        const qint64 units = f.count("SELECT COUNT(*) AS n FROM course_units");
        QCOMPARE(summary(page)->text(),
                 QStringLiteral("%1 courses in your program \u00B7 2 note(s) \u00B7 everything is saved locally and "
                                "stays self-paced.")
                     .arg(f.count("SELECT COUNT(*) AS n FROM courses")));
        QCOMPARE(courses_started(page)->value->text(), QStringLiteral("2"));
        QCOMPARE(readings_complete(page)->value->text(), QStringLiteral("1"));
        QCOMPARE(readings_complete(page)->detail->text(), QStringLiteral("of %1 assigned readings").arg(readings));
        QCOMPARE(assignments_complete(page)->value->text(), QStringLiteral("1"));
        QCOMPARE(assignments_complete(page)->detail->text(), QStringLiteral("of %1 weekly assignments").arg(units));
        QCOMPARE(local_documents(page)->value->text(), QString::number(f.count("SELECT COUNT(*) AS n FROM documents")));
        QCOMPARE(reading_ring(page)->value(), 1);
        QCOMPARE(reading_ring(page)->maximum(), readings);
        QCOMPARE(assignment_ring(page)->value(), 1);
        QCOMPARE(assignment_ring(page)->maximum(), units);
        QCOMPARE(progress_note(page)->text(),
                 QStringLiteral("1/%1 readings \u00B7 1/%2 assignments").arg(readings).arg(units));

        // Ten newest imports, newest first, with the status rules.
        QCOMPARE(recent(page)->rowCount(), DashboardPage::RECENT_LIMIT);
        QCOMPARE(recent(page)->item(0, 0)->data(Qt::UserRole).toLongLong(), documents[11]);
        QCOMPARE(recent(page)->item(0, 2)->text(), QStringLiteral("Missing file"));
        QCOMPARE(recent(page)->item(1, 2)->text(), QStringLiteral("Unread"));
        QCOMPARE(recent(page)->item(2, 2)->text(), QStringLiteral("Unread"));
        QCOMPARE(recent(page)->item(9, 0)->data(Qt::UserRole).toLongLong(), documents[2]);

        // One next reading per course with an unfinished one; the first course moved on by one reading.
        QCOMPARE(next_readings(page)->rowCount(), std::min<int>(courses.size(), DashboardPage::NEXT_READINGS_LIMIT));
        const Rows next = curriculum.next_readings();
        QCOMPARE(next_readings(page)->item(0, 2)->text(), next[0].text("reading_title"));
        QVERIFY(next[0].text("reading_title") != first_reading.text("reading_title") ||
                next[0].integer("week_number") != first_reading.integer("week_number"));
    }

    void next_readings_mark_audio_and_keep_the_access_tone() {
        DashboardFixture f;
        CurriculumService& curriculum = f.fixture.services().curriculum();
        curriculum.install();
        DashboardPage& page = f.page();
        const Rows next = curriculum.next_readings();
        bool seen_audio = false;
        for (int row = 0; row < next.size(); ++row) {
            const QString access = next[row].text("access_type");
            QTableWidgetItem* item = next_readings(page)->item(row, 3);
            if (next[row].integer("audio_count") > 0) {
                seen_audio = true;
                QCOMPARE(item->text(), access + QStringLiteral(" \u00B7 audio"));
            } else {
                QCOMPARE(item->text(), access);
            }
            QCOMPARE(item->data(BadgeDelegate::TONE_ROLE).toString(), tone_for_access(access));
        }
        QVERIFY(seen_audio);

        // A course whose readings are all done drops out of the list.
        const qint64 course = curriculum.list_courses().first().integer("id");
        for (const Row& reading : curriculum.agenda(course)) {
            curriculum.set_completed(reading.integer("course_reading_id"), true);
        }
        page.refresh();
        QCOMPARE(next_readings(page)->rowCount(), next.size() - 1);
        QVERIFY(next_readings(page)->item(0, 0)->text() != next[0].text("code"));
    }

    void every_control_leads_to_its_page_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("target");
        QTest::newRow("courses started") << "courses_started" << QString(page_names::COURSES);
        QTest::newRow("readings complete") << "readings_complete" << QString(page_names::COURSES);
        QTest::newRow("assignments complete") << "assignments_complete" << QString(page_names::COURSES);
        QTest::newRow("local documents") << "local_documents" << QString(page_names::LIBRARY);
        QTest::newRow("continue coursework") << "quick 0" << QString(page_names::COURSES);
        QTest::newRow("open library") << "quick 1" << QString(page_names::LIBRARY);
        QTest::newRow("quick note") << "quick 2" << QString(page_names::NOTES);
        QTest::newRow("import documents") << "quick 3" << QString(page_names::IMPORT_CENTER);
        QTest::newRow("search everything") << "quick 4" << QString(page_names::SEARCH);
        QTest::newRow("a next reading") << "next" << QString(page_names::COURSES);
    }
    void every_control_leads_to_its_page() {
        QFETCH(QString, control);
        QFETCH(QString, target);
        DashboardFixture f;
        f.fixture.services().curriculum().install();
        DashboardPage& page = f.page();
        page.resize(1200, 900);
        page.show();
        QSignalSpy navigate(&page, &Page::navigate);
        QSignalSpy opened(&page, &Page::open_document);
        const QMap<QString, StatCard*> cards{{"courses_started", courses_started(page)},
                                             {"readings_complete", readings_complete(page)},
                                             {"assignments_complete", assignments_complete(page)},
                                             {"local_documents", local_documents(page)}};
        if (cards.contains(control)) {
            QTest::mouseClick(cards[control], Qt::LeftButton);
        } else if (control.startsWith("quick ")) {
            quick_actions(page).at(control.mid(6).toInt())->click();
        } else {
            double_click(next_readings(page), 0, 2);
        }
        QCOMPARE(navigate.size(), 1);
        QCOMPARE(navigate[0].at(0).toString(), target);
        QVERIFY(opened.isEmpty());
    }

    void double_clicking_a_recent_document_opens_it() {
        DashboardFixture f;
        f.import_text("first.txt");
        const qint64 second = f.import_text("second.txt");
        DashboardPage& page = f.page();
        page.resize(1200, 900);
        page.show();
        QSignalSpy opened(&page, &Page::open_document);
        double_click(recent(page), 0, 1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].at(0).toLongLong(), second);
    }

    void returning_to_the_tab_shows_what_changed() {
        DashboardFixture f;
        DashboardPage& page = f.page();
        page.show();
        page.hide();
        f.fixture.services().notes().create("Written elsewhere");
        f.import_text("elsewhere.txt");
        page.show();
        QVERIFY(summary(page)->text().contains(QStringLiteral("1 note(s)")));
        QCOMPARE(local_documents(page)->value->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(DashboardPageTest)
#include "dashboard_test.moc"
