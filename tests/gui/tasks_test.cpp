// The one background helper: results, failure sentences, progress and posted calls reach the interface thread in
// order; cancelling is cooperative; an owner that goes hears nothing more; shutdown waits within its bound. And
// the window's own job on it, the bundled-text import.
#include "app/starter_installer.h"
#include "config/errors.h"
#include "services/starter_library_service.h"
#include "support/temp_library.h"
#include "ui/tasks/background_jobs.h"
#include "ui/tasks/task_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace quorel;
using testing::TempLibrary;

namespace {

// Runs the bundled import on a runner and returns what it reported: (index, total, title) per entry, and the
// count imported.
struct BundledRun {
    explicit BundledRun(StarterLibraryService& starter) {
        TaskRunner runner;
        QObject owner;
        runner.start(
            &owner, QStringLiteral("Installing"),
            [this, &starter](const TaskControl& control) {
                return BackgroundJobs::install_bundled(starter, control,
                                                       [this](int index, int total, const QString& title) {
                                                           entries.append({index, total, title});
                                                       });
            },
            [this](int count) {
                imported = count;
                done = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    }
    struct Entry {
        int index;
        int total;
        QString title;
    };
    QList<Entry> entries;  // appended on the job's thread, read after it ended
    int imported = -1;
    bool done = false;
};

}  // namespace

class TasksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_result_arrives_on_the_interface_thread_after_the_progress() {
        TaskRunner runner;
        QObject owner;
        QThread* const interface_thread = QThread::currentThread();
        QStringList seen;
        QThread* result_thread = nullptr;
        Task* task = runner.start(
            &owner, QStringLiteral("Counting"),
            [](const TaskControl& control) {
                control.progress(QStringLiteral("1 of 2"));
                control.post([] {});
                control.progress(QStringLiteral("2 of 2"));
                return 42;
            },
            [&](int value) {
                result_thread = QThread::currentThread();
                seen.append(QStringLiteral("result %1").arg(value));
            },
            [&](const QString& sentence) { seen.append(QStringLiteral("failed: ") + sentence); });
        QSignalSpy progress(task, &Task::progress_changed);
        QSignalSpy busy(&runner, &TaskRunner::busy_changed);
        QCOMPARE(runner.busy_text(), QStringLiteral("Counting"));
        QTRY_COMPARE(seen, QStringList{QStringLiteral("result 42")});
        QCOMPARE(result_thread, interface_thread);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.last().first().toString(), QStringLiteral("2 of 2"));
        QCOMPARE(busy.last().first().toString(), QString());
        QTRY_VERIFY(runner.is_idle());
    }

    void a_failure_arrives_as_its_sentence_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("invalid input") << 0 << QStringLiteral("The title is empty.");
        QTest::newRow("standard exception") << 1 << QStringLiteral("disk on fire");
        QTest::newRow("anything else") << 2 << QStringLiteral("An unknown error occurred.");
    }
    void a_failure_arrives_as_its_sentence() {
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        TaskRunner runner;
        QObject owner;
        QString failure;
        bool succeeded = false;
        runner.start(
            &owner, QString(),
            [kind](const TaskControl&) {
                if (kind == 0) {
                    throw InvalidInput(QStringLiteral("The title is empty."));
                }
                if (kind == 1) {
                    throw std::runtime_error("disk on fire");
                }
                throw 7;
            },
            [&] { succeeded = true; }, [&](const QString& text) { failure = text; });
        QTRY_COMPARE(failure, sentence);
        QVERIFY(!succeeded);
    }

    // A job that checks its token stops when cancelled; its result still arrives (it decides what a stop means).
    void cancelling_is_cooperative() {
        TaskRunner runner;
        QObject owner;
        std::atomic_bool started{false};
        int rounds = -1;
        Task* task = runner.start(
            &owner, QStringLiteral("Looping"),
            [&started](const TaskControl& control) {
                started = true;
                int n = 0;
                while (!control.is_cancelled()) {
                    QThread::msleep(1);
                    ++n;
                }
                return n;
            },
            [&](int n) { rounds = n; });
        QTRY_VERIFY(started);
        QVERIFY(!task->is_cancelled());
        task->cancel();
        QTRY_VERIFY(rounds >= 0);
    }

    // The owner goes while its job runs: the job is cancelled and neither its progress nor its result is delivered.
    void an_owner_that_goes_hears_nothing_more() {
        TaskRunner runner;
        auto owner = std::make_unique<QObject>();
        std::atomic_bool started{false};
        std::atomic_bool saw_cancel{false};
        bool delivered = false;
        QPointer<Task> task = runner.start(
            owner.get(), QStringLiteral("Orphan"),
            [&](const TaskControl& control) {
                started = true;
                while (!control.is_cancelled()) {
                    QThread::msleep(1);
                }
                saw_cancel = true;
                control.progress(QStringLiteral("too late"));
            },
            [&] { delivered = true; });
        QTRY_VERIFY(started);
        owner.reset();
        QVERIFY(task.isNull());
        QTRY_VERIFY(saw_cancel);
        QTRY_VERIFY(runner.is_idle());
        QTest::qWait(20);
        QVERIFY(!delivered);
        QCOMPARE(runner.busy_text(), QString());
    }

    // Jobs started in order run one after the other, in that order, even when each could finish at once.
    void ordered_jobs_run_one_after_the_other() {
        TaskRunner runner;
        QObject owner;
        QList<int> order;  // written by one job at a time
        std::atomic_int running{0};
        std::atomic_int overlap{0};
        QList<int> delivered;
        for (int i = 0; i < 20; ++i) {
            runner.start_in_order(
                &owner, QString(),
                [&, i](const TaskControl&) {
                    if (running.fetch_add(1) > 0) {
                        ++overlap;
                    }
                    QThread::usleep(static_cast<unsigned long>((20 - i) * 100));
                    order.append(i);
                    running.fetch_sub(1);
                },
                [&delivered, i] { delivered.append(i); });
        }
        QTRY_COMPARE(delivered.size(), 20);
        QCOMPARE(overlap.load(), 0);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(order[i], i);
            QCOMPARE(delivered[i], i);
        }
    }

    // Shutdown cancels every job, the running ones and those still queued behind them (the pool has as many
    // threads as the machine has cores, two on a small one), and reports whether they all ended within the bound.
    void shutdown_cancels_and_waits_within_its_bound() {
        TaskRunner runner;
        QObject owner;
        std::atomic_int started{0};
        for (int i = 0; i < 3; ++i) {
            runner.start(
                &owner, QStringLiteral("Waiting"),
                [&started](const TaskControl& control) {
                    ++started;
                    while (!control.is_cancelled()) {
                        QThread::msleep(2);
                    }
                },
                [] {});
        }
        QTRY_VERIFY(started.load() >= 1);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runner.shutdown(15000));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // A queued job still ran, saw the cancel at once and ended.
        QCOMPARE(started.load(), 3);

        // A job that ignores its token outlasts a short bound: shutdown says so.
        std::atomic_bool release{false};
        std::atomic_bool begun{false};
        runner.start(
            &owner, QString(),
            [&](const TaskControl&) {
                begun = true;
                while (!release) {
                    QThread::msleep(2);
                }
            },
            [] {});
        QTRY_VERIFY(begun);
        QVERIFY(!runner.shutdown(50));
        release = true;
        QVERIFY(runner.shutdown(15000));
    }

    void the_busy_text_follows_the_newest_labelled_task() {
        TaskRunner runner;
        QObject owner;
        std::atomic_bool release{false};
        const auto wait = [&release](const TaskControl&) {
            while (!release) {
                QThread::msleep(1);
            }
        };
        Task* first = runner.start(&owner, QStringLiteral("Backing up"), wait, [] {});
        runner.start(&owner, QString(), wait, [] {});
        QCOMPARE(runner.busy_text(), QStringLiteral("Backing up"));
        Task* second = runner.start(&owner, QStringLiteral("Importing"), wait, [] {});
        QCOMPARE(runner.busy_text(), QStringLiteral("Importing"));
        delete second;
        QCOMPARE(runner.busy_text(), QStringLiteral("Backing up"));
        QVERIFY(first != nullptr);
        release = true;
        QTRY_COMPARE(runner.busy_text(), QString());
    }

    void bundled_run_with_nothing_missing() {
        TempLibrary library;
        QDir().mkpath(library.path(QStringLiteral("resources/starter")));
        StarterInstaller starter(library.db(), library.paths(), library.path(QStringLiteral("resources")));
        const BundledRun run(starter);
        QCOMPARE(run.entries.size(), 0);
        QCOMPARE(run.imported, 0);
    }

    void bundled_run_with_a_broken_list_counts_zero() {
        TempLibrary library;
        library.write_file(QStringLiteral("resources/starter/bundled_documents.json"), "{ not json");
        StarterInstaller starter(library.db(), library.paths(), library.path(QStringLiteral("resources")));
        QCOMPARE(BundledRun(starter).imported, 0);
    }

    void bundled_run_reports_titles_and_skips_what_it_cannot_install() {
        TempLibrary library;
        library.write_file(QStringLiteral("resources/starter/one.txt"), "One bundled text.");
        library.write_file(QStringLiteral("resources/starter/two.txt"), "Another bundled text.");
        library.write_file(QStringLiteral("resources/starter/bundled_documents.json"),
                           R"({"documents": [{"file": "one.txt", "title": "The First"}, {"file": "two.txt"}]})");
        StarterInstaller starter(library.db(), library.paths(), library.path(QStringLiteral("resources")));
        const BundledRun first(starter);
        QCOMPARE(first.entries.size(), 2);
        QCOMPARE(first.entries[0].title, QStringLiteral("The First"));
        QCOMPARE(first.entries[1].title, QStringLiteral("two.txt"));
        QCOMPARE(first.entries[1].index, 2);
        QCOMPARE(first.entries[1].total, 2);
        // The collection is not recorded as installed here, so nothing is imported.
        QCOMPARE(first.imported, 0);

        // Once it is, both texts are imported; the next run finds nothing missing and reports no progress.
        library.db().execute(QStringLiteral("INSERT INTO app_meta (key, value) VALUES (?, ?)"),
                             {STARTER_KEY, QStringLiteral(R"({"documents": []})")});
        QCOMPARE(BundledRun(starter).imported, 2);
        const BundledRun third(starter);
        QCOMPARE(third.entries.size(), 0);
        QCOMPARE(third.imported, 0);
    }
};

QTEST_MAIN(TasksTest)
#include "tasks_test.moc"
