// The Timeline page: the records page over timeline events, ordered by year.
#include "record_editor_answers.h"
#include "services/starter_library_service.h"
#include "services/structured_data_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/pages/records/records_table_model.h"
#include "ui/pages/records/timeline_page.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace quorel;
using namespace quorel::testing;

namespace {

QTableView* table_of(TimelinePage& page) { return child<QTableView>(&page, QStringLiteral("RecordsTable")); }

int row_of_title(QTableView* table, const QString& title) {
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        if (table->model()->index(r, 3).data().toString() == title) {
            return r;
        }
    }
    return -1;
}

QString last_toast(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }
QString last_tone(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(1).toString(); }

}  // namespace

class TimelinePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lists_events_by_year_and_filtered_newest_first() {
        PageFixture f;
        f.services().starter().seed_timeline();
        f.services().timeline().create({{QStringLiteral("title"), QStringLiteral("Undated council legend")},
                                        {QStringLiteral("category"), QStringLiteral("councils")}});
        TimelinePage page(f.services().timeline(), f.tasks());
        QTableView* table = table_of(page);
        QCOMPARE(table->model()->rowCount(), 45);
        QStringList headers;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            headers.append(table->model()->headerData(c, Qt::Horizontal).toString());
        }
        QCOMPARE(headers,
                 (QStringList{QStringLiteral("Start Year"), QStringLiteral("End Year"), QStringLiteral("Category"),
                              QStringLiteral("Title"), QStringLiteral("Location")}));
        // The event without a year leads, then the seeded events from 30 to 1962.
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Undated council legend"));
        QCOMPARE(table->model()->index(0, 0).data().toString(), QString());
        QCOMPARE(table->model()->index(1, 0).data().toString(), QStringLiteral("30"));
        QCOMPARE(table->model()->index(44, 0).data().toString(), QStringLiteral("1962"));
        for (int r = 2; r < table->model()->rowCount(); ++r) {
            QVERIFY(table->model()->index(r - 1, 0).data().toString().toInt() <=
                    table->model()->index(r, 0).data().toString().toInt());
        }

        child<QLineEdit>(&page, QStringLiteral("GlobalSearch"))->setText(QStringLiteral("councils"));
        QVERIFY(table->model()->rowCount() >= 12);
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Undated council legend"));
        const auto id_at = [table](int row) {
            return table->model()
                ->index(row, 0)
                .data(RecordsTableModel::RECORD_ROLE)
                .toMap()
                .value(QStringLiteral("id"))
                .toLongLong();
        };
        for (int r = 1; r < table->model()->rowCount(); ++r) {
            QVERIFY(id_at(r - 1) > id_at(r));
        }
    }

    void sorting_a_year_column_sorts_by_number() {
        PageFixture f;
        f.services().starter().seed_timeline();
        TimelinePage page(f.services().timeline(), f.tasks());
        QTableView* table = table_of(page);
        table->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("1962"));
        QCOMPARE(table->model()->index(table->model()->rowCount() - 1, 0).data().toString(), QStringLiteral("30"));
    }

    void context_title_is_the_year() {
        PageFixture f;
        f.services().starter().seed_timeline();
        TimelinePage page(f.services().timeline(), f.tasks());
        QSignalSpy contexts(&page, &Page::context_changed);
        QTableView* table = table_of(page);
        table->selectRow(row_of_title(table, QStringLiteral("Second Vatican Council")));
        const auto payload = contexts.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("1962"));
        QCOMPARE(payload.subtitle, QStringLiteral("Timeline"));
        QStringList labels;
        for (const ContextPayload::Fact& fact : payload.facts) {
            labels.append(fact.label);
        }
        // No end year: no End Year fact.
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("Category"), QStringLiteral("Title"), QStringLiteral("Location")}));
    }

    void editing_keeps_a_missing_end_year_null() {
        PageFixture f;
        f.services().starter().seed_timeline();
        TimelinePage page(f.services().timeline(), f.tasks());
        QSignalSpy notes(&page, &Page::notify);
        QTableView* table = table_of(page);
        table->selectRow(row_of_title(table, QStringLiteral("Rule of St. Benedict composed")));
        auto seen = answer_editor({});
        page.edit_selected();
        QCOMPARE(seen->title, QStringLiteral("Edit timeline record"));
        QCOMPARE(seen->values.value(QStringLiteral("end_year")), QVariant(QString()));
        QCOMPARE(seen->values.value(QStringLiteral("approximate")), QVariant(true));
        QCOMPARE(last_toast(notes), QStringLiteral("Record updated."));
        const QVariantMap record = page.selected_record().value();
        QVERIFY(record.value(QStringLiteral("end_year")).isNull());
        QCOMPARE(record.value(QStringLiteral("start_year")).toLongLong(), 540);
        QCOMPARE(record.value(QStringLiteral("approximate")).toLongLong(), 1);
    }

    void new_event_through_the_editor_data() {
        QTest::addColumn<QString>("start_year");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("count");
        QTest::newRow("a year") << "1414"
                                << "Record saved."
                                << "success" << 1;
        QTest::newRow("no year") << ""
                                 << "Record saved."
                                 << "success" << 1;
        QTest::newRow("not a whole number") << "c. 1414"
                                            << "start_year must be an integer."
                                            << "danger" << 0;
    }
    void new_event_through_the_editor() {
        QFETCH(QString, start_year);
        QFETCH(QString, toast);
        QFETCH(QString, tone);
        QFETCH(int, count);
        PageFixture f;
        TimelinePage page(f.services().timeline(), f.tasks());
        QSignalSpy notes(&page, &Page::notify);
        auto seen = answer_editor({{QStringLiteral("title"), QStringLiteral("Council of Constance")},
                                   {QStringLiteral("start_year"), start_year},
                                   {QStringLiteral("approximate"), true}});
        page.new_record();
        QCOMPARE(seen->title, QStringLiteral("New timeline record"));
        QCOMPARE(last_toast(notes), toast);
        QCOMPARE(last_tone(notes), tone);
        QCOMPARE(table_of(page)->model()->rowCount(), count);
        if (count == 1) {
            const Row stored = f.services().timeline().list().first();
            QCOMPARE(stored.integer(QStringLiteral("approximate")), 1);
            QCOMPARE(stored.is_null(QStringLiteral("start_year")), start_year.isEmpty());
        }
    }

    void deletes_an_event() {
        PageFixture f;
        f.services().starter().seed_timeline();
        TimelinePage page(f.services().timeline(), f.tasks());
        QTableView* table = table_of(page);
        table->selectRow(row_of_title(table, QStringLiteral("Edict of Milan")));
        Prompts::answer(true);
        page.delete_selected();
        QCOMPARE(table->model()->rowCount(), 43);
        QCOMPARE(row_of_title(table, QStringLiteral("Edict of Milan")), -1);
    }

    void imports_csv_and_json_data() {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("stored");
        QTest::newRow("csv") << "events.csv"
                             << QByteArray(
                                    "title,start_year,end_year,approximate,category\n"
                                    "Council of Constance,1414,1418,no,councils\n"
                                    "Council of Basel,1431,1449,yes,councils\n")
                             << "Imported 2 record(s)."
                             << "success" << 2;
        QTest::newRow("csv, a bad year") << "years.csv"
                                         << QByteArray(
                                                "title,start_year\nCouncil of Vienne,1311\n"
                                                "Council of Pisa,about 1409\n")
                                         << "Imported 1 record(s). 1 row(s) failed."
                                         << "warning" << 1;
        QTest::newRow("csv without the title column")
            << "untitled.csv" << QByteArray("start_year,category\n1311,councils\n")
            << "Imported 0 record(s). 1 row(s) failed."
            << "warning" << 0;
        QTest::newRow("json") << "events.json" << QByteArray(R"([{"title": "Council of Florence", "start_year": 1431,
                                               "end_year": null, "approximate": 0}])")
                              << "Imported 1 record(s)."
                              << "success" << 1;
    }
    void imports_csv_and_json() {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, content);
        QFETCH(QString, toast);
        QFETCH(QString, tone);
        QFETCH(int, stored);
        PageFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(file_name);
        QVERIFY(write_fixture(path, content));
        TimelinePage page(f.services().timeline(), f.tasks());
        QSignalSpy notes(&page, &Page::notify);
        QSignalSpy finished(&page, &StructuredRecordsPage::import_finished);
        Prompts::answer(path);
        page.import_file();
        QVERIFY(finished.wait(10000));
        QCOMPARE(last_toast(notes), toast);
        QCOMPARE(last_tone(notes), tone);
        QCOMPARE(table_of(page)->model()->rowCount(), stored);
    }

    void export_imports_back_into_the_same_events() {
        PageFixture f;
        f.services().starter().seed_timeline();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("timeline.json"));
        TimelinePage page(f.services().timeline(), f.tasks());
        QSignalSpy notes(&page, &Page::notify);
        Prompts::answer(path);
        page.export_json();
        QCOMPARE(Prompts::records().last().title, QStringLiteral("Export records"));
        QCOMPARE(last_toast(notes), QStringLiteral("Exported local records to %1").arg(path));
        QSignalSpy finished(&page, &StructuredRecordsPage::import_finished);
        Prompts::answer(path);
        page.import_file();
        QVERIFY(finished.wait(10000));
        QCOMPARE(last_toast(notes), QStringLiteral("Imported 44 record(s)."));
        // By year, each original is followed by its copy (ties by id).
        const Rows rows = f.services().timeline().list();
        QCOMPARE(rows.size(), 88);
        for (int i = 0; i < rows.size(); i += 2) {
            for (const QString& field : f.services().timeline().fields()) {
                QCOMPARE(rows.at(i + 1).value(field), rows.at(i).value(field));
            }
        }
    }
};

QTEST_MAIN(TimelinePageTest)
#include "timeline_test.moc"
