// The Library's and the Import Center's batches: files imported one after the other, a cancel that never cuts a
// file short, recognition that reports every document, and the page-side run that hands the reports to the
// interface thread in order, before the totals.
#include "ui/components/document_batch.h"

#include "services/library_service.h"
#include "services/text_recognition_service.h"
#include "support/temp_library.h"
#include "ui/tasks/task_runner.h"

#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>

using namespace quorel;
using testing::TempLibrary;

namespace {

// What a batch reported, in the order it arrived.
struct Report {
    QList<QPair<int, QString>> progress;  // (index, name) per started item
    QList<BatchOutcome> files;
    BatchTotals totals{-1, -1, false};
    qsizetype files_before_totals = -1;
    bool off_interface_thread = false;  // a report or the totals arrived on another thread
    bool done = false;

    BatchReport callbacks() {
        QThread* const interface = QThread::currentThread();
        return {[this, interface](const BatchStep& step) {
                    off_interface_thread |= QThread::currentThread() != interface;
                    progress.append({step.index, step.name});
                },
                [this, interface](const BatchOutcome& outcome) {
                    off_interface_thread |= QThread::currentThread() != interface;
                    files.append(outcome);
                }};
    }
    BatchRun::Done finish() {
        return [this](const BatchTotals& result) {
            files_before_totals = files.size();
            totals = result;
            done = true;
        };
    }
};

QList<ImportFile> text_files(TempLibrary& library, int count) {
    QList<ImportFile> files;
    for (int i = 1; i <= count; ++i) {
        const QString path = library.write_file(QStringLiteral("in/file%1.txt").arg(i),
                                                QStringLiteral("Distinct text number %1.").arg(i).toUtf8());
        files.append({100 + i, path});
    }
    return files;
}

qint64 count(TempLibrary& library, const char* sql) {
    return library.db().one(QString::fromUtf8(sql))->integer(QStringLiteral("n"));
}

// Runs `batch` straight on a runner with its report on the job's thread; `before(task)` runs once the task
// exists and before the batch starts. The caller checks `done`.
template <typename Batch>
Report run_on_job_thread(Batch batch, const std::function<void(Task*)>& before = {}) {
    Report report;
    TaskRunner runner;
    QObject owner;
    QSemaphore ready;
    const BatchReport callbacks{[&report](const BatchStep& step) {
                                    report.progress.append({step.index, step.name});
                                },
                                [&report](const BatchOutcome& outcome) { report.files.append(outcome); }};
    Task* task = runner.start(
        &owner, QString(),
        [&ready, &callbacks, batch](const TaskControl& control) {
            ready.acquire();
            return batch(control, callbacks);
        },
        [&report](const BatchTotals& totals) {
            report.totals = totals;
            report.done = true;
        });
    if (before) {
        before(task);
    }
    ready.release();
    static_cast<void>(QTest::qWaitFor([&report] { return report.done; }, 30000));  // the caller checks done
    return report;
}

}  // namespace

class DocumentBatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void an_import_reports_every_file_in_order_then_the_totals() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        TaskRunner runner;
        QObject owner;
        BatchRun run(runner);
        Report report;
        run.start_import(&owner, service, text_files(library, 3), {false, QStringLiteral("patristics"), QString()},
                         report.callbacks(), report.finish(), {});
        QVERIFY(run.running());
        QTRY_VERIFY(report.done);
        QVERIFY(!run.running());
        QVERIFY(!report.off_interface_thread);
        QCOMPARE(report.files_before_totals, 3);
        QCOMPARE(report.totals.succeeded, 3);
        QCOMPARE(report.totals.failed, 0);
        QVERIFY(!report.totals.cancelled);
        QCOMPARE(report.progress.size(), 3);
        QCOMPARE(report.progress[0], qMakePair(1, QStringLiteral("file1.txt")));
        QCOMPARE(report.files[2].id, 103);
        QVERIFY(report.files[2].succeeded);
        QVERIFY(!report.files[2].message.isEmpty());  // the title when there are no warnings
        const Rows rows = library.db().query(QStringLiteral("SELECT tags FROM documents"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].text(QStringLiteral("tags")), QStringLiteral("patristics"));
    }

    void cancelling_during_the_second_file_finishes_it_and_reports_the_rest() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        const QList<ImportFile> files = text_files(library, 5);
        Task* task = nullptr;
        // Cancelled from the job's own thread just as the second file starts: deterministic timing.
        const Report report = run_on_job_thread(
            [&service, &task, files](const TaskControl& control, const BatchReport& report) {
                BatchReport cancelling = report;
                cancelling.step = [&task, step = report.step](const BatchStep& value) {
                    step(value);
                    if (value.index == 2) {
                        task->cancel();
                    }
                };
                return document_batch::import_files(service, files, {}, control, cancelling);
            },
            [&task](Task* started) { task = started; });
        QVERIFY(report.done);
        QCOMPARE(report.totals.succeeded, 2);
        QCOMPARE(report.totals.failed, 3);
        QVERIFY(report.totals.cancelled);
        QCOMPARE(report.progress.size(), 2);
        QCOMPARE(report.files.size(), 5);
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(report.files[i].message, QStringLiteral("Cancelled before import"));
            QVERIFY(!report.files[i].succeeded);
        }
        // The second file is in the library whole: its row, its chunks and their index rows.
        QCOMPARE(count(library, "SELECT COUNT(*) AS n FROM documents"), 2);
        QCOMPARE(count(library, "SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'document'"),
                 count(library, "SELECT COUNT(*) AS n FROM document_chunks"));
    }

    void a_run_where_every_file_fails_still_finishes() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        const QString present = library.write_file(QStringLiteral("once.txt"), "Only once.");
        service.import_document(present);
        const QString missing = library.path(QStringLiteral("missing.txt"));
        TaskRunner runner;
        QObject owner;
        BatchRun run(runner);
        Report report;
        run.start_import(&owner, service, {{1, missing}, {2, present}}, {}, report.callbacks(), report.finish(), {});
        QTRY_VERIFY(report.done);
        QCOMPARE(report.totals.succeeded, 0);
        QCOMPARE(report.totals.failed, 2);
        QVERIFY(report.files[0].message.startsWith(QStringLiteral("File not found: ")));
        QVERIFY(report.files[1].message.startsWith(QStringLiteral("Already imported as \u201C")));
    }

    void an_owner_gone_mid_run_hears_nothing_and_leaves_no_half_imported_file() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        Report report;
        {
            TaskRunner runner;
            auto owner = std::make_unique<QObject>();
            BatchRun run(runner);
            run.start_import(owner.get(), service, text_files(library, 5), {}, report.callbacks(), report.finish(), {});
            owner.reset();
            QVERIFY(!run.running());
        }  // the runner waits for the file in progress
        QCoreApplication::processEvents();
        QVERIFY(!report.done);
        QVERIFY(report.files.isEmpty());
        QVERIFY(count(library, "SELECT COUNT(*) AS n FROM documents") <= 5);
        QCOMPARE(count(library, "SELECT COUNT(*) AS n FROM documents WHERE indexing_status <> 'complete'"), 0);
    }

    void a_batch_cancelled_before_it_starts_reports_every_item_as_cancelled_data() {
        QTest::addColumn<bool>("recognition");
        QTest::addColumn<QString>("message");
        QTest::newRow("import") << false << QStringLiteral("Cancelled before import");
        QTest::newRow("recognition") << true << QStringLiteral("Cancelled before its text was recognised");
    }
    void a_batch_cancelled_before_it_starts_reports_every_item_as_cancelled() {
        QFETCH(bool, recognition);
        QFETCH(QString, message);
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        TextRecognitionService recogniser(library.db(), service);
        const QList<ImportFile> files = text_files(library, 2);
        const Report report = run_on_job_thread(
            [&](const TaskControl& control, const BatchReport& posted) {
                if (recognition) {
                    return document_batch::recognise_documents(recogniser, {{1, QStringLiteral("One")}, {2, {}}}, {},
                                                               control, posted);
                }
                return document_batch::import_files(service, files, {}, control, posted);
            },
            [](Task* task) { task->cancel(); });
        QVERIFY(report.done);
        QCOMPARE(report.totals.succeeded, 0);
        QCOMPARE(report.totals.failed, 2);
        QVERIFY(report.totals.cancelled);
        QVERIFY(report.progress.isEmpty());
        QCOMPARE(report.files.size(), 2);
        for (const BatchOutcome& outcome : report.files) {
            QCOMPARE(outcome.message, message);
        }
        QCOMPARE(count(library, "SELECT COUNT(*) AS n FROM documents"), 0);
    }

    void recognition_reports_each_document_with_its_own_failure() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        TextRecognitionService recogniser(library.db(), service);
        const qint64 text = service.import_document(library.write_file(QStringLiteral("plain.txt"), "Plain.")).id;
        TaskRunner runner;
        QObject owner;
        BatchRun run(runner);
        Report report;
        run.start_recognition(&owner, recogniser, {{text, QStringLiteral("plain")}, {text + 1, QStringLiteral("gone")}},
                              {}, report.callbacks(), report.finish(), {});
        QTRY_VERIFY(report.done);
        QVERIFY(!report.off_interface_thread);
        QCOMPARE(report.files_before_totals, 2);
        QCOMPARE(report.totals.succeeded, 0);
        QCOMPARE(report.totals.failed, 2);
        QVERIFY(!report.totals.cancelled);
        QCOMPARE(report.progress,
                 (QList<QPair<int, QString>>{{1, QStringLiteral("plain")}, {2, QStringLiteral("gone")}}));
        QCOMPARE(report.files[0].id, text);
        QCOMPARE(report.files[0].message,
                 QStringLiteral("Text can be recognised only in PDF documents; \u201cplain\u201d is not one."));
        QCOMPARE(report.files[1].message, QStringLiteral("That document is no longer in the library."));
    }
};

QTEST_MAIN(DocumentBatchTest)
#include "document_batch_test.moc"
