// The generic structured-records page over the Church Fathers and Councils kinds.
#include "record_editor_answers.h"
#include "services/starter_library_service.h"
#include "services/structured_data_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/empty_state.h"
#include "ui/components/records/field_label.h"
#include "ui/components/records/record_editor_dialog.h"
#include "ui/components/records/record_transfer.h"
#include "ui/pages/records/records_table_model.h"
#include "ui/pages/records/structured_records_page.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorel;
using namespace quorel::testing;

namespace {

const QStringList FATHERS_COLUMNS{QStringLiteral("author"), QStringLiteral("work"), QStringLiteral("date_range"),
                                  QStringLiteral("authenticity_status"), QStringLiteral("theological_topics")};
const QStringList COUNCIL_COLUMNS{QStringLiteral("name"), QStringLiteral("date_text"), QStringLiteral("location"),
                                  QStringLiteral("status"), QStringLiteral("doctrinal_controversy")};

std::unique_ptr<StructuredRecordsPage> fathers_page(PageFixture& f) {
    return std::make_unique<StructuredRecordsPage>(f.services().fathers(), f.tasks(), QStringLiteral("Church Fathers"),
                                                   QStringLiteral("Patristic records."), FATHERS_COLUMNS);
}

std::unique_ptr<StructuredRecordsPage> councils_page(PageFixture& f) {
    return std::make_unique<StructuredRecordsPage>(f.services().councils(), f.tasks(), QStringLiteral("Councils"),
                                                   QStringLiteral("Councils and synods."), COUNCIL_COLUMNS);
}

QTableView* table_of(StructuredRecordsPage& page) { return child<QTableView>(&page, QStringLiteral("RecordsTable")); }

QString status_of(StructuredRecordsPage& page) {
    for (QLabel* label : page.findChildren<QLabel*>(QStringLiteral("Faint"))) {
        if (label->text().endsWith(QStringLiteral("local record(s)"))) {
            return label->text();
        }
    }
    return {};
}

// The row whose first column shows `text`, or -1.
int row_of(QTableView* table, const QString& text) {
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        if (table->model()->index(r, 0).data().toString() == text) {
            return r;
        }
    }
    return -1;
}

QString last_toast(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }
QString last_tone(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(1).toString(); }

}  // namespace

class RecordsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void field_labels_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("two words") << "date_range"
                                   << "Date Range";
        QTest::newRow("status") << "authenticity_status"
                                << "Authenticity Status";
        QTest::newRow("year") << "start_year"
                              << "Start Year";
        QTest::newRow("one word") << "author"
                                  << "Author";
        QTest::newRow("capitals lowered") << "SOURCE_edition"
                                          << "Source Edition";
    }
    void field_labels() {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QCOMPARE(field_label(field), label);
    }

    void table_model_sorts_by_value_and_keeps_persistent_rows() {
        PageFixture f;
        f.services().starter().seed_timeline();
        f.services().timeline().create({{QStringLiteral("title"), QStringLiteral("Undated")}});
        RecordsTableModel model({QStringLiteral("start_year"), QStringLiteral("title")},
                                {QStringLiteral("Start Year"), QStringLiteral("Title")});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_rows(f.services().timeline().list());
        QCOMPARE(model.rowCount(), 45);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
        const QPersistentModelIndex edict =
            model.index(model.row_of_id(model.row_at(11).value(QStringLiteral("id"))), 1);
        const QString edict_title = edict.data().toString();

        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(model.index(0, 0).data().toLongLong(), 1962);
        QCOMPARE(model.index(44, 1).data().toString(), QStringLiteral("Undated"));
        QCOMPARE(model.index(44, 0).data().toString(), QString());
        QCOMPARE(edict.data().toString(), edict_title);

        model.sort(1, Qt::AscendingOrder);
        for (int r = 1; r < model.rowCount(); ++r) {
            QVERIFY(model.index(r - 1, 1).data().toString() <= model.index(r, 1).data().toString());
        }
        QCOMPARE(edict.data().toString(), edict_title);
        const QVariantMap record = model.index(edict.row(), 0).data(RecordsTableModel::RECORD_ROLE).toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), edict_title);
        QVERIFY(!model.index(0, 1).data(RecordsTableModel::RECORD_ROLE).isValid());
    }

    void lists_seeded_records_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first_header");
        QTest::addColumn<QString>("known");
        QTest::newRow("fathers") << "fathers" << 16 << "Author"
                                 << "Polycarp of Smyrna";
        QTest::newRow("councils") << "council" << 14 << "Name"
                                  << "Council of Chalcedon";
    }
    void lists_seeded_records() {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, first_header);
        QFETCH(QString, known);
        PageFixture f;
        kind == QLatin1String("fathers") ? f.services().starter().seed_fathers()
                                         : f.services().starter().seed_councils();
        auto page = kind == QLatin1String("fathers") ? fathers_page(f) : councils_page(f);
        QTableView* table = table_of(*page);
        QCOMPARE(table->model()->rowCount(), count);
        QCOMPARE(table->model()->columnCount(), 5);
        QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), first_header);
        QCOMPARE(status_of(*page), QStringLiteral("%1 local record(s)").arg(count));
        QVERIFY(!table->isHidden());
        QVERIFY(child<EmptyState>(page.get(), QStringLiteral("RecordsEmpty"))->isHidden());
        // The first cell carries the whole stored record, not only the shown columns.
        const int row = row_of(table, known);
        QVERIFY(row >= 0);
        const QVariantMap record = table->model()->index(row, 0).data(RecordsTableModel::RECORD_ROLE).toMap();
        QVERIFY(record.value(QStringLiteral("id")).toLongLong() > 0);
        QVERIFY(record.contains(QStringLiteral("created_at")));
        for (const QString& field :
             (kind == QLatin1String("fathers") ? f.services().fathers().fields() : f.services().councils().fields())) {
            QVERIFY2(record.contains(field), qPrintable(field));
        }
    }

    void without_records_shows_only_the_empty_state() {
        PageFixture f;
        auto page = fathers_page(f);
        page->show();
        QVERIFY(table_of(*page)->isHidden());
        auto* empty = child<EmptyState>(page.get(), QStringLiteral("RecordsEmpty"));
        QVERIFY(!empty->isHidden());
        bool titled = false;
        for (QLabel* label : empty->findChildren<QLabel*>()) {
            titled = titled || label->text() == QLatin1String("No church fathers records yet");
        }
        QVERIFY(titled);
        QCOMPARE(status_of(*page), QStringLiteral("0 local record(s)"));
    }

    void filter_narrows_and_an_empty_match_shows_the_empty_state() {
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        page->show();
        auto* filter = child<QLineEdit>(page.get(), QStringLiteral("GlobalSearch"));
        QTableView* table = table_of(*page);

        filter->setText(QStringLiteral("city of god"));
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("Augustine of Hippo"));
        QCOMPARE(status_of(*page), QStringLiteral("1 local record(s)"));

        filter->setText(QStringLiteral("no such work anywhere"));
        QVERIFY(table->isHidden());
        QVERIFY(!child<EmptyState>(page.get(), QStringLiteral("RecordsEmpty"))->isHidden());
        QCOMPARE(status_of(*page), QStringLiteral("0 local record(s)"));

        filter->clear();
        QVERIFY(!table->isHidden());
        QCOMPARE(table->model()->rowCount(), 16);
    }

    void new_record_through_the_editor() {
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        auto seen = answer_editor({{QStringLiteral("author"), QStringLiteral("Tertullian")},
                                   {QStringLiteral("work"), QStringLiteral("Apology")},
                                   {QStringLiteral("historical_context"), QStringLiteral("  Carthage, c. 197  ")}});
        page->new_record();
        QVERIFY(seen->opened);
        QCOMPARE(seen->title, QStringLiteral("New fathers record"));
        QCOMPARE(last_toast(notes), QStringLiteral("Record saved."));
        QCOMPARE(last_tone(notes), QStringLiteral("success"));
        QTableView* table = table_of(*page);
        QCOMPARE(table->model()->rowCount(), 17);
        const int row = row_of(table, QStringLiteral("Tertullian"));
        QVERIFY(row >= 0);
        // Text goes to the service untrimmed.
        QCOMPARE(table->model()
                     ->index(row, 0)
                     .data(RecordsTableModel::RECORD_ROLE)
                     .toMap()
                     .value(QStringLiteral("historical_context")),
                 QVariant(QStringLiteral("  Carthage, c. 197  ")));
    }

    void editor_form_follows_the_kind() {
        RecordEditorDialog dialog(QStringLiteral("Edit timeline record"),
                                  {QStringLiteral("title"), QStringLiteral("start_year"), QStringLiteral("end_year"),
                                   QStringLiteral("approximate"), QStringLiteral("description")},
                                  {{QStringLiteral("title"), QStringLiteral("Edict of Milan")},
                                   {QStringLiteral("start_year"), 313},
                                   {QStringLiteral("end_year"), QVariant()},
                                   {QStringLiteral("approximate"), 1}});
        QVERIFY(qobject_cast<QLineEdit*>(dialog.input(QStringLiteral("title"))));
        QVERIFY(qobject_cast<QPlainTextEdit*>(dialog.input(QStringLiteral("description"))));
        auto* approximate = qobject_cast<QCheckBox*>(dialog.input(QStringLiteral("approximate")));
        QVERIFY(approximate);
        QVERIFY(approximate->isChecked());
        QCOMPARE(dialog.input(QStringLiteral("start_year"))->accessibleName(), QStringLiteral("Start Year"));
        const QVariantMap values = dialog.values();
        QCOMPARE(values.value(QStringLiteral("start_year")), QVariant(QStringLiteral("313")));
        QCOMPARE(values.value(QStringLiteral("end_year")), QVariant(QString()));
        QCOMPARE(values.value(QStringLiteral("approximate")), QVariant(true));
    }

    void invalid_new_record_is_a_danger_toast_data() {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("message");
        QTest::newRow("no work") << "Origen"
                                 << ""
                                 << "Required field(s): work";
        QTest::newRow("neither") << "  "
                                 << ""
                                 << "Required field(s): author, work";
    }
    void invalid_new_record_is_a_danger_toast() {
        QFETCH(QString, author);
        QFETCH(QString, work);
        QFETCH(QString, message);
        PageFixture f;
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        answer_editor({{QStringLiteral("author"), author}, {QStringLiteral("work"), work}});
        page->new_record();
        QCOMPARE(last_toast(notes), message);
        QCOMPARE(last_tone(notes), QStringLiteral("danger"));
        QCOMPARE(f.services().fathers().list().size(), 0);
    }

    void edit_fills_the_form_and_updates() {
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        QTableView* table = table_of(*page);
        QSignalSpy notes(page.get(), &Page::notify);
        QSignalSpy contexts(page.get(), &Page::context_changed);
        table->selectRow(row_of(table, QStringLiteral("Polycarp of Smyrna")));
        QVERIFY(!contexts.isEmpty());

        auto seen = answer_editor({{QStringLiteral("date_range"), QStringLiteral("c. 69\u2013156")}});
        page->edit_selected();
        QCOMPARE(seen->title, QStringLiteral("Edit fathers record"));
        QCOMPARE(seen->values.value(QStringLiteral("location")), QVariant(QStringLiteral("Smyrna / Philippi")));
        QCOMPARE(last_toast(notes), QStringLiteral("Record updated."));
        const int row = row_of(table, QStringLiteral("Polycarp of Smyrna"));
        QCOMPARE(table->model()->index(row, 2).data().toString(), QStringLiteral("c. 69\u2013156"));
        // The edited record stays selected and its context follows the change.
        QCOMPARE(table->currentIndex().row(), row);
        const auto payload = contexts.last().at(0).value<ContextPayload>();
        bool fact_found = false;
        for (const ContextPayload::Fact& fact : payload.facts) {
            fact_found = fact_found || (fact.label == QLatin1String("Date Range") &&
                                        fact.value.toString() == QStringLiteral("c. 69\u2013156"));
        }
        QVERIFY(fact_found);
        QCOMPARE(f.services().fathers().list().size(), 16);
    }

    void cancelled_editor_changes_nothing() {
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        QTableView* table = table_of(*page);
        QSignalSpy notes(page.get(), &Page::notify);
        table->selectRow(0);
        const QString before = table->model()->index(0, 1).data().toString();
        answer_editor({{QStringLiteral("work"), QStringLiteral("Changed")}}, false);
        page->edit_selected();
        answer_editor({{QStringLiteral("author"), QStringLiteral("A")}, {QStringLiteral("work"), QStringLiteral("W")}},
                      false);
        page->new_record();
        QVERIFY(notes.isEmpty());
        QCOMPARE(table->model()->index(0, 1).data().toString(), before);
        QCOMPARE(table->model()->rowCount(), 16);
    }

    void without_a_selection_edit_and_delete_do_nothing() {
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        page->edit_selected();
        page->delete_selected();
        QVERIFY(notes.isEmpty());
        QVERIFY(Prompts::records().isEmpty());
        QCOMPARE(table_of(*page)->model()->rowCount(), 16);
    }

    void delete_asks_first_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << true << 15;
        QTest::newRow("no") << false << 16;
    }
    void delete_asks_first() {
        QFETCH(bool, yes);
        QFETCH(int, left);
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        QTableView* table = table_of(*page);
        table->selectRow(row_of(table, QStringLiteral("Justin Martyr")));
        Prompts::answer(yes);
        page->delete_selected();
        QCOMPARE(Prompts::records().size(), 1);
        QCOMPARE(Prompts::records().first().title, QStringLiteral("Delete record"));
        QCOMPARE(Prompts::records().first().text, QStringLiteral("Delete the selected local record?"));
        QCOMPARE(table->model()->rowCount(), left);
        QCOMPARE(f.services().fathers().list().size(), left);
        QCOMPARE(row_of(table, QStringLiteral("Justin Martyr")) >= 0, !yes);
        if (yes) {
            QCOMPARE(last_toast(notes), QStringLiteral("Record deleted."));
            QCOMPARE(last_tone(notes), QStringLiteral("info"));
        }
    }

    void record_deleted_while_selected_is_not_edited() {
        PageFixture f;
        f.services().starter().seed_fathers();
        auto page = fathers_page(f);
        QTableView* table = table_of(*page);
        table->selectRow(row_of(table, QStringLiteral("Irenaeus of Lyons")));
        const qint64 id = page->selected_record()->value(QStringLiteral("id")).toLongLong();
        f.services().fathers().delete_record(id);
        QSignalSpy notes(page.get(), &Page::notify);
        auto seen = answer_editor({{QStringLiteral("work"), QStringLiteral("Resurrected")}});
        page->edit_selected();
        QTest::qWait(50);  // an editor that wrongly opened would have been answered by now
        QVERIFY(!seen->opened);
        QCOMPARE(last_tone(notes), QStringLiteral("warning"));
        QCOMPARE(table->model()->rowCount(), 15);
        QCOMPARE(f.services().fathers().list().size(), 15);
    }

    void council_context_skips_empty_facts() {
        PageFixture f;
        auto& councils = f.services().councils();
        councils.create({{QStringLiteral("name"), QStringLiteral("Synod of Nowhere")},
                         {QStringLiteral("date_text"), QStringLiteral("c. 400")},
                         {QStringLiteral("status"), QStringLiteral("Local")}});
        auto page = councils_page(f);
        QSignalSpy contexts(page.get(), &Page::context_changed);
        table_of(*page)->selectRow(0);
        QVERIFY(!contexts.isEmpty());
        const auto payload = contexts.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("Synod of Nowhere"));
        QCOMPARE(payload.subtitle, QStringLiteral("Councils"));
        QStringList labels;
        for (const ContextPayload::Fact& fact : payload.facts) {
            labels.append(fact.label);
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Date Text"), QStringLiteral("Status")}));
        QCOMPARE(payload.actions.size(), 2);
        QCOMPARE(payload.actions.at(0).label, QStringLiteral("Edit record"));
        QCOMPARE(payload.actions.at(1).label, QStringLiteral("Delete record"));
    }

    void import_reports_its_outcome_data() {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("box");
        QTest::newRow("csv, all good") << "good.csv"
                                       << QByteArray(
                                              "author,work,date_range\n"
                                              "Origen,On First Principles,c. 185\u2013253\n"
                                              "Tertullian,Apology,c. 155\u2013220\n")
                                       << "Imported 2 record(s)."
                                       << "success" << 2 << "";
        QTest::newRow("csv, one failed") << "mixed.csv" << QByteArray("author,work\nOrigen,Contra Celsum\nCyprian,\n")
                                         << "Imported 1 record(s). 1 row(s) failed."
                                         << "warning" << 1 << "Imported 1 record(s).\n\nRow 2: Required field(s): work";
        QTest::newRow("json under items")
            << "items.json" << QByteArray(R"({"items": [{"author": "Origen", "work": "Homilies",
                                                           "id": 99, "unknown": "ignored"}]})")
            << "Imported 1 record(s)."
            << "success" << 1 << "";
        QTest::newRow("json, one failed")
            << "mixed.json" << QByteArray(R"([{"author": "Origen", "work": "Homilies"},
                                                           {"author": "", "work": ""}])")
            << "Imported 1 record(s). 1 row(s) failed."
            << "warning" << 1 << "Imported 1 record(s).\n\nRow 2: Required field(s): author, work";
        QTest::newRow("wrong extension") << "records.txt" << QByteArray("author,work\nA,B\n")
                                         << "Dataset files must be CSV or JSON."
                                         << "danger" << 0 << "";
        QTest::newRow("malformed json") << "broken.json" << QByteArray(R"([{"author": "A", "work": )")
                                        << "The JSON dataset could not be read: "
                                        << "danger" << 0 << "";
        QTest::newRow("json of the wrong shape")
            << "string.json" << QByteArray(R"("just text")") << "JSON must contain a list of record objects."
            << "danger" << 0 << "";
    }
    void import_reports_its_outcome() {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, content);
        QFETCH(QString, toast);
        QFETCH(QString, tone);
        QFETCH(int, stored);
        QFETCH(QString, box);
        PageFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(file_name);
        QVERIFY(write_fixture(path, content));
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        QSignalSpy finished(page.get(), &StructuredRecordsPage::import_finished);
        Prompts::answer(path);
        page->import_file();
        QVERIFY(finished.wait(10000));
        QCOMPARE(notes.size(), 1);
        // The JSON reader's sentence ends with the parser's own detail.
        if (toast.endsWith(QLatin1String(": "))) {
            QVERIFY2(last_toast(notes).startsWith(toast), qPrintable(last_toast(notes)));
        } else {
            QCOMPARE(last_toast(notes), toast);
        }
        QCOMPARE(last_tone(notes), tone);
        QCOMPARE(f.services().fathers().list().size(), stored);
        QCOMPARE(table_of(*page)->model()->rowCount(), stored);
        const QList<Prompts::Record> records = Prompts::records();
        QCOMPARE(records.first().title, QStringLiteral("Import structured records"));
        if (box.isEmpty()) {
            QCOMPARE(records.size(), 1);
        } else {
            QCOMPARE(records.size(), 2);
            QCOMPARE(records.last().kind, Prompts::Kind::Warning);
            QCOMPARE(records.last().title, QStringLiteral("Import completed with errors"));
            QCOMPARE(records.last().text, box);
        }
    }

    void import_errors_box_lists_fifteen_lines() {
        PageFixture f;
        QTemporaryDir dir;
        QByteArray csv("author,work\n");
        for (int i = 0; i < 20; ++i) {
            csv += "Nobody,\n";
        }
        const QString path = dir.filePath(QStringLiteral("failing.csv"));
        QVERIFY(write_fixture(path, csv));
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        QSignalSpy finished(page.get(), &StructuredRecordsPage::import_finished);
        Prompts::answer(path);
        page->import_file();
        QVERIFY(finished.wait(10000));
        QCOMPARE(last_toast(notes), QStringLiteral("Imported 0 record(s). 20 row(s) failed."));
        const QStringList lines = Prompts::records().last().text.split(u'\n');
        QCOMPARE(lines.size(), 2 + RecordTransfer::MAX_ERROR_LINES);
        QCOMPARE(lines.last(), QStringLiteral("Row 15: Required field(s): work"));
    }

    void one_import_at_a_time_with_the_button_disabled() {
        PageFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one.csv"));
        QVERIFY(write_fixture(path, "author,work\nOrigen,Contra Celsum\n"));
        auto page = fathers_page(f);
        auto* button = child<QPushButton>(page.get(), QStringLiteral("RecordsImport"));
        QSignalSpy finished(page.get(), &StructuredRecordsPage::import_finished);
        Prompts::answer(path);
        page->import_file();
        // The outcome comes through the event loop: until then the import runs and a second one is not offered.
        QVERIFY(page->importing());
        QVERIFY(!button->isEnabled());
        QStringList faint;
        for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("Faint"))) {
            faint.append(label->text());
        }
        QVERIFY2(faint.contains(QStringLiteral("Importing %1\u2026").arg(path)), qPrintable(faint.join(u'|')));
        page->import_file();
        QCOMPARE(Prompts::records().size(), 1);
        QVERIFY(finished.wait(10000));
        QVERIFY(!page->importing());
        QVERIFY(button->isEnabled());
        QCOMPARE(f.services().fathers().list().size(), 1);
        QCOMPARE(status_of(*page), QStringLiteral("1 local record(s)"));
    }

    void cancelled_file_choice_imports_nothing() {
        PageFixture f;
        auto page = fathers_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        page->import_file();
        page->export_json();
        QVERIFY(!page->importing());
        QVERIFY(notes.isEmpty());
    }

    void export_imports_back_into_the_same_records() {
        PageFixture f;
        f.services().starter().seed_councils();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("council.json"));
        auto page = councils_page(f);
        QSignalSpy notes(page.get(), &Page::notify);
        Prompts::answer(path);
        page->export_json();
        QCOMPARE(last_toast(notes), QStringLiteral("Exported local records to %1").arg(path));
        QSignalSpy finished(page.get(), &StructuredRecordsPage::import_finished);
        Prompts::answer(path);
        page->import_file();
        QVERIFY(finished.wait(10000));
        QCOMPARE(last_toast(notes), QStringLiteral("Imported 14 record(s)."));
        const Rows rows = f.services().councils().list();
        QCOMPARE(rows.size(), 28);
        // Newest first: the copies lead, in reverse export order, each equal to its original field by field.
        for (int i = 0; i < 14; ++i) {
            const Row& copy = rows.at(i);
            const Row& original = rows.at(27 - i);
            for (const QString& field : f.services().councils().fields()) {
                QCOMPARE(copy.text(field), original.text(field));
            }
        }
        QCOMPARE(table_of(*page)->model()->rowCount(), 28);
    }
};

QTEST_MAIN(RecordsPageTest)
#include "records_test.moc"
