#include "services/library_service.h"
#include "support/temp_library.h"
#include "ui/workers/import_worker.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace quorel;
using testing::TempLibrary;

namespace {

struct FileResult {
    qint64 job_id;
    bool succeeded;
    QString message;
};

// Collects a worker's reports on the interface thread, where queued signals arrive.
struct ImportReport : QObject {
    explicit ImportReport(ImportWorker& worker) {
        connect(&worker, &ImportWorker::progress, this, [this](int index, int, const QString& name) {
            progress.append({index, name});
        });
        connect(&worker, &ImportWorker::file_finished, this, [this](qint64 id, bool ok, const QString& message) {
            files.append({id, ok, message});
        });
        connect(&worker, &ImportWorker::finished_all, this, [this](int ok, int failed) {
            succeeded = ok;
            this->failed = failed;
            done = true;
        });
    }
    QList<QPair<int, QString>> progress;
    QList<FileResult> files;
    int succeeded = -1;
    int failed = -1;
    bool done = false;
};

QList<ImportJob> text_jobs(TempLibrary& library, int count) {
    QList<ImportJob> jobs;
    for (int i = 1; i <= count; ++i) {
        const QString path = library.write_file(QStringLiteral("in/file%1.txt").arg(i),
                                                QStringLiteral("Distinct text number %1.").arg(i).toUtf8());
        jobs.append({100 + i, path});
    }
    return jobs;
}

}  // namespace

class WorkersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void import_run_reports_every_file() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        ImportWorker worker(service, text_jobs(library, 3), {false, QStringLiteral("patristics"), QString()});
        ImportReport report(worker);
        worker.start();
        QTRY_VERIFY(report.done);
        QCOMPARE(report.succeeded, 3);
        QCOMPARE(report.failed, 0);
        QCOMPARE(report.progress.size(), 3);
        QCOMPARE(report.progress[0], qMakePair(1, QStringLiteral("file1.txt")));
        QCOMPARE(report.files[2].job_id, 103);
        QVERIFY(report.files[2].succeeded);
        QVERIFY(!report.files[2].message.isEmpty());  // the title when there are no warnings
        const Rows rows = library.db().query(QStringLiteral("SELECT tags FROM documents"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].text(QStringLiteral("tags")), QStringLiteral("patristics"));
    }

    void cancelling_during_the_second_file_finishes_it_and_reports_the_rest() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        ImportWorker worker(service, text_jobs(library, 5));
        // Cancel from the worker's own thread just as the second file starts: deterministic timing.
        connect(
            &worker, &ImportWorker::progress, &worker,
            [&worker](int index, int, const QString&) {
                if (index == 2) {
                    worker.cancel();
                }
            },
            Qt::DirectConnection);
        ImportReport report(worker);
        worker.start();
        QTRY_VERIFY(report.done);
        QCOMPARE(report.succeeded, 2);
        QCOMPARE(report.failed, 3);
        QCOMPARE(report.progress.size(), 2);
        QCOMPARE(report.files.size(), 5);
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(report.files[i].message, QStringLiteral("Cancelled before import"));
            QVERIFY(!report.files[i].succeeded);
        }
        // The second file is in the library whole: its row, its chunks and their index rows.
        QCOMPARE(library.db().query(QStringLiteral("SELECT id FROM documents")).size(), 2);
        QCOMPARE(library.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'document'"))
                     ->integer(QStringLiteral("n")),
                 library.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM document_chunks"))
                     ->integer(QStringLiteral("n")));
    }

    void a_run_where_every_file_fails_still_finishes() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        const QString present = library.write_file(QStringLiteral("once.txt"), "Only once.");
        service.import_document(present);
        const QString missing = library.path(QStringLiteral("missing.txt"));
        ImportWorker worker(service, {{1, missing}, {2, present}});
        ImportReport report(worker);
        worker.start();
        QTRY_VERIFY(report.done);
        QCOMPARE(report.succeeded, 0);
        QCOMPARE(report.failed, 2);
        QVERIFY(report.files[0].message.startsWith(QStringLiteral("File not found: ")));
        QVERIFY(report.files[1].message.startsWith(QStringLiteral("Already imported as \u201C")));
    }

    void a_worker_destroyed_while_running_waits_for_its_file() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        {
            ImportWorker worker(service, text_jobs(library, 5));
            worker.start();
        }  // the destructor cancels and waits: no crash, no half-imported document
        const qint64 documents =
            library.db().one(QStringLiteral("SELECT COUNT(*) AS n FROM documents"))->integer(QStringLiteral("n"));
        QVERIFY(documents <= 5);
        QCOMPARE(library.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM documents WHERE indexing_status <> 'complete'"))
                     ->integer(QStringLiteral("n")),
                 0);
    }

    void stop_cancels_and_reports_whether_the_thread_ended() {
        TempLibrary library;
        LibraryService service(library.db(), library.paths());
        ImportWorker worker(service, text_jobs(library, 2));
        QVERIFY(worker.stop(10));  // never started: ends at once
        QVERIFY(worker.is_cancelled());
        ImportReport report(worker);
        worker.start();
        QTRY_VERIFY(report.done);
        QCOMPARE(report.failed, 2);  // cancelled before the run: every job reported as cancelled
    }
};

QTEST_MAIN(WorkersTest)
#include "workers_test.moc"
