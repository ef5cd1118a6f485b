#include "ui/startup.h"

#include "config/logging.h"
#include "config/resources.h"
#include "services/library_service.h"
#include "services/starter_library_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>

using namespace quorel;

namespace {

// Runs build_application with a fresh argument list (the application object keeps a reference to argc).
struct Launch {
    int argc = 1;
    char name[16] = "quorel-library";
    char* argv[2] = {name, nullptr};
    StartedApplication started;
    Launch() { started = build_application(argc, argv); }
};

QList<nlohmann::json> log_records(const QString& root) {
    QFile file(root + "/logs/quorel-library.log");
    file.open(QIODevice::ReadOnly);
    QList<nlohmann::json> records;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            records.append(nlohmann::json::parse(line.toStdString()));
        }
    }
    return records;
}

bool wait_for(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

// Makes every file and folder below `root` read-only (or writable again).
void set_writable(const QString& root, bool writable) {
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext()) {
        paths.append(it.next());
    }
    for (const QString& path : paths) {
        const bool folder = QFileInfo(path).isDir();
        ::chmod(QFile::encodeName(path).constData(), writable ? (folder ? 0755 : 0644) : (folder ? 0555 : 0444));
    }
}

// For the length of the scope the process acts as an ordinary user: a superuser writes into read-only folders.
struct OrdinaryUser {
    bool switched = false;
    OrdinaryUser() {
        if (::geteuid() == 0) {
            switched = ::seteuid(65534) == 0;  // nobody
            QCoreApplication::setSetuidAllowed(switched);
        }
    }
    ~OrdinaryUser() {
        if (switched) {
            (void)::seteuid(0);
            QCoreApplication::setSetuidAllowed(false);
        }
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->filePath("data");
        qputenv("QUOREL_LIBRARY_DATA_DIR", root_.toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    void cleanup() {
        Log::set_file({});
        start_failure_prompt() = [](const QString& title, const QString& text) {
            QFAIL(qPrintable(title + ": " + text));
        };
        dir_.reset();
    }

    void second_copy_shows_message_and_does_not_open_database() {
        QDir().mkpath(root_);
        QLockFile other(root_ + "/quorel-library.lock");  // held by this (live) process
        QVERIFY(other.tryLock(0));
        QString title, text;
        already_running_prompt() = [&](const QString& t, const QString& m) {
            title = t;
            text = m;
        };
        {
            Launch launch;
            QCOMPARE(launch.started.exit_code.value_or(-1), 0);
            QVERIFY(!launch.started.window);
            QVERIFY(!launch.started.lock);
        }
        QCOMPARE(title, QString("Quorel Library"));
        QCOMPARE(text, QString("Quorel Library is already running."));
        QVERIFY(!QFile::exists(root_ + "/database/quorel_library.db"));
        QVERIFY2(QFile::exists(root_ + "/logs/quorel-library.log"), "steps before the lock have run");
    }

    // A data folder start-up cannot use is said as it is, in a message box, and ends with status 1; the
    // already-running message belongs to another running copy alone.
    void unusable_data_folder_is_named_and_ends_non_zero_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sentence");  // {root} stands for the data folder
        QTest::newRow("path is a file") << "file"
                                        << "The data folder {root} is a file, not a folder.";
        QTest::newRow("read-only folder") << "read-only"
                                          << "Quorel Library cannot write to its data folder {root}: Permission "
                                             "denied.";
        QTest::newRow("read-only folder with a dead copy's lock")
            << "read-only with lock"
            << "Quorel Library cannot write to its data folder {root}: Permission denied.";
    }

    void unusable_data_folder_is_named_and_ends_non_zero() {
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        if (kind == "file") {
            QFile file(root_);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            AppPaths(root_).ensure();
            if (kind.endsWith("lock")) {
                QFile lock(root_ + "/quorel-library.lock");
                QVERIFY(lock.open(QIODevice::WriteOnly));
                lock.write("999999\nquorel-library\n" + QSysInfo::machineHostName().toUtf8() + "\n");
            }
            set_writable(root_, false);
            ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
        }
        QStringList shown;
        bool already_running = false;
        start_failure_prompt() = [&](const QString& title, const QString& text) { shown << title << text; };
        already_running_prompt() = [&](const QString&, const QString&) { already_running = true; };
        {
            std::optional<OrdinaryUser> user;
            if (kind != "file") {
                user.emplace();
            }
            Launch launch;
            QCOMPARE(launch.started.exit_code.value_or(-1), 1);
            QVERIFY(!launch.started.window);
            QVERIFY(!launch.started.database);
        }
        if (kind != "file") {
            set_writable(root_, true);
        }
        QVERIFY(!already_running);
        const QString root = QFileInfo(root_).canonicalFilePath();
        QCOMPARE(shown, QStringList({"Quorel Library", QString(sentence).replace("{root}", root)}));
    }

    void start_sweeps_what_killed_runs_left() {
        AppPaths paths(root_);
        paths.ensure();
        const auto plant = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        const QString orphan_bytes_path = dir_->filePath("orphan.txt");
        plant(orphan_bytes_path, "an import killed before its commit");
        const QStringList litter = {
            paths.settings().section('/', 0, -2) + "/settings-k1ll3d_0.json",
            paths.managed_documents() + "/.quorel-00000000deadbeef.partial",
            paths.managed_documents() + "/" +
                LibraryService::managed_name(LibraryService::file_sha256(orphan_bytes_path), "orphan.txt"),
            paths.backups() + "/.QuorelLibrary-Backup-20260101-000000.zip.1f2e.partial",
        };
        for (const QString& path : litter) {
            plant(path, "litter");
        }
        QFile::remove(litter[2]);
        QVERIFY(QFile::copy(orphan_bytes_path, litter[2]));
        const QString kept = paths.managed_documents() + "/notes.txt";
        plant(kept, "the user's own");

        Launch launch;
        QVERIFY(launch.started.window);
        for (const QString& path : litter) {
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        }
        QVERIFY(QFile::exists(kept));
    }

    void lock_of_killed_process_does_not_block_next_start() {
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUOREL_LIBRARY_DATA_DIR", root_);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QUOREL_EXECUTABLE), {});
        QVERIFY(first.waitForStarted());
        // The database exists once the lock is held (step 8 follows step 7).
        QVERIFY(wait_for([&] { return QFile::exists(root_ + "/database/quorel_library.db"); }, 120000));
        QVERIFY(QFile::exists(root_ + "/quorel-library.lock"));
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        first.waitForFinished();
        QVERIFY2(QFile::exists(root_ + "/quorel-library.lock"), "the killed copy left its lock file");

        bool prompted = false;
        already_running_prompt() = [&](const QString&, const QString&) { prompted = true; };
        Launch launch;
        QVERIFY(!prompted);
        QVERIFY(!launch.started.exit_code);
        QVERIFY(launch.started.window);
        QVERIFY(launch.started.lock && launch.started.lock->isLocked());
    }

    void failure_during_start_up_ends_non_zero_and_releases_lock() {
        QDir().mkpath(root_ + "/database/quorel_library.db/not-a-file");  // the database cannot be opened
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUOREL_LIBRARY_DATA_DIR", root_);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(QUOREL_EXECUTABLE), {});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY(run.exitCode() != 0);
        QVERIFY(run.readAllStandardError().contains("Unhandled exception"));
        QLockFile lock(root_ + "/quorel-library.lock");
        QVERIFY2(lock.tryLock(0), "no lock is left in force");
        bool logged = false;
        for (const auto& record : log_records(root_)) {
            logged = logged || record["logger"] == "crash";
        }
        QVERIFY(logged);
    }

    void error_in_event_handler_is_logged_once_and_loop_goes_on() {
        Launch launch;
        QVERIFY(!launch.started.exit_code);
        bool later_ran = false;
        QTimer::singleShot(0, [] { throw std::runtime_error("boom from a slot"); });
        QTimer::singleShot(30, [&] {
            later_ran = true;
            QCoreApplication::quit();
        });
        launch.started.app->exec();
        QVERIFY(later_ran);
        int crashes = 0;
        for (const auto& record : log_records(root_)) {
            if (record["message"] == "Unhandled exception") {
                ++crashes;
                QCOMPARE(QString::fromStdString(record["logger"]), QString("crash"));
                QCOMPARE(QString::fromStdString(record["level"]), QString("CRITICAL"));
                QVERIFY(QString::fromStdString(record["exception"]).endsWith("std::runtime_error: boom from a slot"));
            }
        }
        QCOMPARE(crashes, 1);
    }

    void fresh_start_prepares_folder_and_database() {
        Launch launch;
        for (const char* folder :
             {"database", "config", "logs", "thumbnails", "extracted-text", "managed-library", "backups"}) {
            QVERIFY2(QFileInfo(root_ + "/" + folder).isDir(), folder);
        }
        QCOMPARE(
            launch.started.database->one("SELECT COUNT(*) AS n FROM schema_version WHERE version = 6")->integer("n"),
            1);
        QVERIFY(QDir(root_ + "/database").entryList({"*.pre-migration-*"}).isEmpty());
        // The starter Bibles are there whether the library began as the prepared database or imported them.
        if (QFileInfo::exists(resources_root() + "/starter/" + WEB_VPL_FILE)) {
            QCOMPARE(launch.started.database->one("SELECT COUNT(*) AS n FROM bible_verses")->integer("n"), 68562);
            QCOMPARE(launch.started.database->one("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'")
                         ->integer("n"),
                     68562);
        }
    }

    void splash_canvas() {
        int argc = 1;
        char name[] = "t";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        auto splash = splash_screen();
        const QImage image = splash->pixmap().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(460, 200));
        QCOMPARE(image.pixelColor(2, 2), QColor("#171511"));
        QVERIFY(SPLASH_MESSAGE.startsWith("  Preparing your library — "));
        QVERIFY(SPLASH_MESSAGE.endsWith(QChar(0x2026)));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
};

QTEST_APPLESS_MAIN(StartupTest)
#include "startup_test.moc"
