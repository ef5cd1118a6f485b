// The Courses page over an installed curriculum: agenda and progress, opening readings through the URL seam,
// completion marks (also seen by the Dashboard), the assignment workspace and the reading list.
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "support/page_fixture.h"
#include "ui/components/ring_progress.h"
#include "ui/components/search_field.h"
#include "ui/components/stat_card.h"
#include "ui/pages/courses/assignment_tab.h"
#include "ui/pages/courses/course_agenda_tab.h"
#include "ui/pages/courses/courses_page.h"
#include "ui/pages/dashboard/dashboard_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace quorel;
using testing::child;
using testing::PageFixture;

namespace {

// A label found by its style role inside the named part of the page that holds it.
QLabel* label_in(const QWidget& page, const char* holder, const char* role) {
    return child<QLabel>(child(&page, holder), role);
}
QLabel* course_title(const QWidget& page) { return label_in(page, "CoursesAgendaTab", "CardTitle"); }
QLabel* unit_title(const QWidget& page) { return label_in(page, "CoursesAssignmentTab", "CardTitle"); }
QLabel* word_count_label(const QWidget& page) { return label_in(page, "CoursesDraft", "Faint"); }
QLabel* save_status(const QWidget& page) { return label_in(page, "CoursesSaveRow", "Faint"); }
SearchField* filter(const QWidget& page) { return child<SearchField>(&page, "GlobalSearch"); }
QString stat_value(const QWidget& dashboard, const char* name) {
    return child<StatCard>(child(&dashboard, name), "StatCard")->value->text();
}

// A page over an installed curriculum whose browser is a list of the addresses it was asked to open.
struct CoursesFixture {
    explicit CoursesFixture(bool install = true) {
        if (install) {
            fixture.services().curriculum().install();
        }
    }

    CoursesPage& page() {
        if (!page_) {
            page_ = std::make_unique<CoursesPage>(fixture.services().curriculum());
            page_->set_url_opener([this](const QUrl& url) { opened.append(url.toString(QUrl::FullyEncoded)); });
        }
        return *page_;
    }
    void rebuild() { page_.reset(); }

    CurriculumService& curriculum() { return fixture.services().curriculum(); }
    qint64 resource(const QString& slug) {
        return fixture.db().one("SELECT id FROM reading_resources WHERE slug = ?", {slug})->integer("id");
    }
    qint64 import_text(const QString& name) {
        const QString path = fixture.library.write_file(name, "Some text of the fathers.\n");
        return fixture.services().library().import_document(path).id;
    }
    void link(const QString& slug, qint64 document_id) {
        fixture.db().execute("UPDATE reading_resources SET document_id = ? WHERE slug = ?", {document_id, slug});
    }
    // Selects the first agenda row of the resource in the current course; false when it has none.
    bool select_reading(const QString& slug) {
        const Rows agenda = curriculum().agenda(*page().current_course());
        for (int i = 0; i < agenda.size(); ++i) {
            if (agenda[i].integer("resource_id") == resource(slug)) {
                child<QTableWidget>(&page(), "CoursesAgenda")->selectRow(i);
                return true;
            }
        }
        return false;
    }
    Row first_unit() { return curriculum().units(*page().current_course()).first(); }

    PageFixture fixture;
    QStringList opened;

private:
    std::unique_ptr<CoursesPage> page_;
};

}  // namespace

class CoursesPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void course_list_and_agenda_follow_the_catalogue() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        const Rows courses = f.curriculum().list_courses();
        auto* list = child<QListWidget>(&page, "CoursesList");
        QCOMPARE(list->count(), courses.size());
        QCOMPARE(list->item(0)->text(), courses[0].text("code") + "   " + courses[0].text("title") + "\n0% complete");
        QCOMPARE(page.current_course(), courses[0].integer("id"));
        QCOMPARE(course_title(page)->text(), courses[0].text("code") + " \u00B7 " + courses[0].text("title"));

        auto* agenda = child<QTableWidget>(&page, "CoursesAgenda");
        const Rows rows = f.curriculum().agenda(courses[0].integer("id"));
        QCOMPARE(agenda->rowCount(), rows.size());
        QCOMPARE(agenda->item(0, 2)->text(), rows[0].text("reading_title"));
        QCOMPARE(agenda->item(0, 6)->text(), QStringLiteral("\u2014"));  // the WEB reading has no recording
        QVERIFY(agenda->item(0, 0)->isSelected());
        QCOMPARE(child<QProgressBar>(&page, "CoursesProgress")->maximum(), rows.size());

        // Switching course follows the list and keeps it across a refresh.
        list->setCurrentRow(3);
        QCOMPARE(page.current_course(), courses[3].integer("id"));
        page.refresh();
        QCOMPARE(list->currentRow(), 3);
        QCOMPARE(agenda->rowCount(), f.curriculum().agenda(courses[3].integer("id")).size());
    }

    void percent_rounds_halves_to_even_data() {
        QTest::addColumn<int>("complete");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("1 of 8") << 1 << 8 << 12;
        QTest::newRow("3 of 8") << 3 << 8 << 38;
        QTest::newRow("no readings") << 0 << 0 << 0;
        QTest::newRow("all") << 11 << 11 << 100;
    }
    void percent_rounds_halves_to_even() {
        QFETCH(int, complete);
        QFETCH(int, total);
        QFETCH(int, expected);
        QCOMPARE(CourseAgendaTab::percent(complete, total), expected);
    }

    void marking_a_reading_done_moves_the_agenda_and_the_dashboard() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        DashboardPage dashboard(f.curriculum(), f.fixture.services().library(), f.fixture.services().notes());
        QSignalSpy toasts(&page, &Page::notify);
        auto* progress = child<QProgressBar>(&page, "CoursesProgress");
        auto* agenda = child<QTableWidget>(&page, "CoursesAgenda");
        auto* list = child<QListWidget>(&page, "CoursesList");
        const qint64 total = f.curriculum().progress(*page.current_course()).second;

        page.toggle_complete();
        QCOMPARE(progress->value(), 1);
        QCOMPARE(agenda->item(0, 7)->text(), QStringLiteral("Complete"));
        QVERIFY(
            list->item(0)->text().endsWith(QStringLiteral("\n%1% complete").arg(CourseAgendaTab::percent(1, total))));
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Reading marked complete."));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("success"));
        dashboard.refresh();
        QCOMPARE(child<RingProgress>(&dashboard, "DashboardReadingRing")->value(), 1);
        QCOMPARE(stat_value(dashboard, "DashboardReadingsComplete"), QStringLiteral("1"));
        QCOMPARE(stat_value(dashboard, "DashboardCoursesStarted"), QStringLiteral("1"));

        // The same button undoes it (two quick clicks leave nothing marked).
        page.toggle_complete();
        QCOMPARE(progress->value(), 0);
        QCOMPARE(agenda->item(0, 7)->text(), QString());
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral("\n0% complete")));
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Reading marked as not started."));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("info"));
        dashboard.refresh();
        QCOMPARE(child<RingProgress>(&dashboard, "DashboardReadingRing")->value(), 0);
    }

    void a_reading_opens_its_document_or_its_web_page_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("linked");
        QTest::newRow("linked to a library document") << "apostolic-fathers" << true;
        QTest::newRow("web edition only") << "polycarp-philippians" << false;
    }
    void a_reading_opens_its_document_or_its_web_page() {
        QFETCH(QString, slug);
        QFETCH(bool, linked);
        CoursesFixture f;
        const qint64 document = f.import_text("fathers.txt");
        f.link("apostolic-fathers", document);
        CoursesPage& page = f.page();
        QSignalSpy opened(&page, &Page::open_document);
        QSignalSpy toasts(&page, &Page::notify);
        QVERIFY(f.select_reading(slug));

        page.open_reading();
        const QString url = f.fixture.db().one("SELECT url FROM reading_resources WHERE slug = ?", {slug})->text("url");
        if (linked) {
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first().at(0).toLongLong(), document);
            QVERIFY(f.opened.isEmpty());
            QVERIFY(toasts.isEmpty());
        } else {
            QVERIFY(opened.isEmpty());
            QCOMPARE(f.opened, QStringList{url});
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Opened the linked edition in your browser."));
        }
        // The legal source is always the web page, without a toast.
        f.opened.clear();
        page.open_legal_source();
        QCOMPARE(f.opened, QStringList{url});
        QCOMPARE(toasts.size(), linked ? 0 : 1);
    }

    void a_reading_whose_document_was_removed_opens_the_browser() {
        CoursesFixture f;
        const qint64 document = f.import_text("fathers.txt");
        f.link("apostolic-fathers", document);
        CoursesPage& page = f.page();
        QVERIFY(f.select_reading("apostolic-fathers"));
        // Removed from the library while the agenda still shows the link.
        f.fixture.services().library().remove(document);
        QSignalSpy opened(&page, &Page::open_document);

        page.open_reading();
        QVERIFY(opened.isEmpty());
        QCOMPARE(f.opened.size(), 1);
    }

    void listen_opens_the_first_recording_or_warns() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        QVERIFY(f.select_reading("web-bible"));
        page.listen();
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("No verified recording is linked to this reading."));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("warning"));

        QVERIFY(f.select_reading("apostolic-fathers"));
        page.listen();
        const QString first = f.curriculum().audio_resources(f.resource("apostolic-fathers")).first().text("url");
        QCOMPARE(f.opened, QStringList{first});
    }

    void an_assignment_survives_a_page_rebuild() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        child<QComboBox>(&page, "CoursesStatus")->setCurrentText("Drafting");
        child<QLineEdit>(&page, "CoursesDueDate")->setText(" 2025-03-01 ");
        child<QPlainTextEdit>(&page, "CoursesResponse")->setPlainText("Grace and\n  nature");
        child<QPlainTextEdit>(&page, "CoursesSelfAssessment")->setPlainText("Needs a counterargument.");
        QCOMPARE(word_count_label(page)->text(), QStringLiteral("3 words"));
        page.save_assignment();
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Assignment saved to your local library."));
        const Row saved = f.first_unit();
        QCOMPARE(save_status(page)->text(), "Last saved " + saved.text("submission_modified_at"));
        QVERIFY(child<QListWidget>(&page, "CoursesUnits")->item(0)->text().endsWith("\nDrafting"));

        f.rebuild();
        CoursesPage& again = f.page();
        QCOMPARE(child<QComboBox>(&again, "CoursesStatus")->currentText(), QStringLiteral("Drafting"));
        QCOMPARE(child<QLineEdit>(&again, "CoursesDueDate")->text(), QStringLiteral("2025-03-01"));
        QCOMPARE(child<QPlainTextEdit>(&again, "CoursesResponse")->toPlainText(),
                 QStringLiteral("Grace and\n  nature"));
        QCOMPARE(child<QPlainTextEdit>(&again, "CoursesSelfAssessment")->toPlainText(),
                 QStringLiteral("Needs a counterargument."));
        QCOMPARE(word_count_label(again)->text(), QStringLiteral("3 words"));
    }

    void due_dates_in_the_accepted_forms_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("calendar date") << "2024-02-29" << true;
        QTest::newRow("basic form") << "20240301" << true;
        QTest::newRow("week date") << "2024-W09-5" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("no such day") << "2024-02-30" << false;
        QTest::newRow("month only") << "2024-03" << false;
        QTest::newRow("words") << "next Friday" << false;
    }
    void due_dates_in_the_accepted_forms() {
        QFETCH(QString, due);
        QFETCH(bool, accepted);
        CoursesFixture f;
        CoursesPage& page = f.page();
        const qint64 unit = f.first_unit().integer("id");
        f.curriculum().save_submission(unit, "Kept draft", "Drafting", "2024-01-01", "kept");
        page.refresh();
        QSignalSpy toasts(&page, &Page::notify);
        child<QLineEdit>(&page, "CoursesDueDate")->setText(due);
        child<QPlainTextEdit>(&page, "CoursesResponse")->setPlainText("New text");
        page.save_assignment();

        const Row stored = f.first_unit();
        if (accepted) {
            QCOMPARE(stored.text("due_date"), due.trimmed());
            QCOMPARE(stored.text("response"), QStringLiteral("New text"));
            return;
        }
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Due date must use YYYY-MM-DD format."));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("danger"));
        const auto prompts = Prompts::records();
        QCOMPARE(prompts.last().kind, Prompts::Kind::Warning);
        QCOMPARE(prompts.last().title, QStringLiteral("Cannot save assignment"));
        QCOMPARE(prompts.last().text, QStringLiteral("Due date must use YYYY-MM-DD format."));
        QCOMPARE(stored.text("due_date"), QStringLiteral("2024-01-01"));
        QCOMPARE(stored.text("response"), QStringLiteral("Kept draft"));
        // The typed text stays in the editor for the user to mend.
        QCOMPARE(child<QPlainTextEdit>(&page, "CoursesResponse")->toPlainText(), QStringLiteral("New text"));
    }

    void an_unsaved_draft_survives_a_refresh() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        child<QPlainTextEdit>(&page, "CoursesResponse")->setPlainText("Half a thought");
        page.refresh();  // as after a theme switch or reopening the tab
        QCOMPARE(child<QPlainTextEdit>(&page, "CoursesResponse")->toPlainText(), QStringLiteral("Half a thought"));
    }

    void assignment_button_opens_the_unit_of_the_reading() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        auto* agenda = child<QTableWidget>(&page, "CoursesAgenda");
        agenda->selectRow(agenda->rowCount() - 1);
        page.work_on_assignment();
        QCOMPARE(child<QTabWidget>(&page, "CoursesTabs")->currentIndex(), 2);
        const Rows rows = f.curriculum().agenda(*page.current_course());
        QCOMPARE(page.current_unit(), rows.last().integer("unit_id"));
        QVERIFY(unit_title(page)->text().startsWith(
            QStringLiteral("Week %1 \u00B7 ").arg(rows.last().integer("week_number"))));
    }

    void word_count_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "0 words";
        QTest::newRow("blanks") << "  \n "
                                << "0 words";
        QTest::newRow("one") << "Logos"
                             << "1 word";
        QTest::newRow("runs and lines") << "a\n\n  b\tc "
                                        << "3 words";
    }
    void word_count() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AssignmentTab::word_count_text(text), expected);
    }

    void reading_list_filters_by_text_and_audio() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        auto* table = child<QTableWidget>(&page, "CoursesCatalog");
        const Rows all = f.curriculum().catalog();
        QCOMPARE(table->rowCount(), all.size());
        // It opens in the catalogue's order (author, then title), not sorted by Qt's default.
        QCOMPARE(table->item(0, 0)->text(), all.first().text("title"));
        QCOMPARE(table->item(table->rowCount() - 1, 0)->text(), all.last().text("title"));

        filter(page)->setText("augustine");
        QCOMPARE(table->rowCount(), f.curriculum().catalog("augustine").size());
        for (int row = 0; row < table->rowCount(); ++row) {
            QCOMPARE(table->item(row, 1)->text(), QStringLiteral("Augustine of Hippo"));
        }

        filter(page)->clear();
        child<QCheckBox>(&page, "CoursesAudioOnly")->setChecked(true);
        QVERIFY(table->rowCount() > 0);
        QVERIFY(table->rowCount() < f.curriculum().catalog().size());
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString audio = table->item(row, 3)->text();
            QVERIFY2(audio == "1 recording" || audio.endsWith(" recordings"), qPrintable(audio));
        }
        // The filter and the check box survive a refresh.
        const int shown = table->rowCount();
        page.refresh();
        QCOMPARE(table->rowCount(), shown);

        // Open source and Listen act on the selected title.
        table->selectRow(0);
        page.open_source();
        page.listen_source();
        QCOMPARE(f.opened.size(), 2);
        QVERIFY(f.opened[1].startsWith("https://"));
    }

    void without_a_curriculum_everything_is_empty_and_quiet() {
        CoursesFixture f(false);
        CoursesPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        QSignalSpy opened(&page, &Page::open_document);
        QCOMPARE(child<QListWidget>(&page, "CoursesList")->count(), 0);
        QCOMPARE(child<QTableWidget>(&page, "CoursesAgenda")->rowCount(), 0);
        QCOMPARE(child<QTableWidget>(&page, "CoursesCatalog")->rowCount(), 0);
        QCOMPARE(course_title(page)->text(), QStringLiteral("Select a course"));
        QCOMPARE(unit_title(page)->text(), QStringLiteral("Select a weekly assignment"));

        page.open_reading();
        page.open_legal_source();
        page.toggle_complete();
        page.work_on_assignment();
        page.open_source();
        page.save_assignment();
        QVERIFY(toasts.isEmpty());
        QVERIFY(opened.isEmpty());
        QVERIFY(f.opened.isEmpty());

        page.listen();
        page.listen_source();
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts[0].at(0).toString(), QStringLiteral("No verified recording is linked to this reading."));
        QCOMPARE(toasts[1].at(0).toString(), QStringLiteral("No verified recording is linked to this title."));
    }

    void the_selected_reading_fills_the_context_while_the_page_shows() {
        CoursesFixture f;
        CoursesPage& page = f.page();
        QSignalSpy context(&page, &Page::context_changed);
        QVERIFY(f.select_reading("apostolic-fathers"));
        QVERIFY(context.isEmpty());  // a page in the background leaves the panel alone

        page.show();
        QVERIFY(f.select_reading("polycarp-philippians"));
        QVERIFY(!context.isEmpty());
        const auto payload = context.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("Epistle to the Philippians"));
        QVERIFY(payload.subtitle.startsWith(QStringLiteral("Week ")));
        QCOMPARE(payload.badges[1].text, QStringLiteral("Supplemental"));
        QCOMPARE(payload.actions.size(), 4);
        payload.actions[0].callback();  // "Open reading"
        QCOMPARE(f.opened.size(), 1);
    }
};

QTEST_MAIN(CoursesPageTest)
#include "courses_test.moc"
