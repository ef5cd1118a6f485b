#include "ui/startup.h"

#include "backup/backup_service.h"
#include "config/app_info.h"
#include "config/app_paths.h"
#include "config/errors.h"
#include "config/logging.h"
#include "config/settings_store.h"
#include "database/database.h"
#include "services/library_service.h"
#include "services/starter_library_service.h"
#include "ui/main_window.h"
#include "ui/tasks/background_jobs.h"
#include "ui/theme/theme.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorel {

AlreadyRunningPrompt& already_running_prompt() {
    static AlreadyRunningPrompt prompt = [](const QString& title, const QString& text) {
        QMessageBox::warning(nullptr, title, text);
    };
    return prompt;
}

StartFailurePrompt& start_failure_prompt() {
    static StartFailurePrompt prompt = [](const QString& title, const QString& text) {
        QMessageBox::critical(nullptr, title, text);
    };
    return prompt;
}

QString unwritable_data_folder(const QString& root) {
    const QByteArray probe = QFile::encodeName(root + QStringLiteral("/.quorel-write-check-XXXXXX"));
    std::string name = probe.toStdString();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(name.c_str());
        return {};
    }
    return QStringLiteral("Quorel Library cannot write to its data folder %1: %2.")
        .arg(root, QString::fromLocal8Bit(std::strerror(errno)));
}

std::unique_ptr<QSplashScreen> splash_screen() {
    QPixmap canvas(460, 200);
    canvas.fill(QColor(QStringLiteral("#171511")));
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect area = canvas.rect();
        QFont title_font(QStringLiteral("Georgia"), 21);
        title_font.setBold(true);
        painter.setFont(title_font);
        painter.setPen(QColor(QStringLiteral("#D9B366")));
        painter.drawText(area.adjusted(26, 44, -26, -96), Qt::AlignLeft, QString::fromLatin1(APP_NAME));
        painter.setFont(QFont(QStringLiteral("Segoe UI"), 10));
        painter.setPen(QColor(QStringLiteral("#A29B89")));
        painter.drawText(area.adjusted(28, 104, -26, -40), Qt::AlignLeft,
                         QStringLiteral("Study the faith. Trace the sources."));
    }
    return std::make_unique<QSplashScreen>(canvas);
}

namespace {

// Start-up cannot go on: the sentence goes to standard error, to the log when there is one, and to the user in a
// message box (a program started from a menu has no terminal); the process ends with status 1.
void refuse_start(StartedApplication& started, const QString& sentence) {
    std::fprintf(stderr, "%s\n", sentence.toLocal8Bit().constData());
    if (!Log::file().isEmpty()) {
        Log::write({LogLevel::Critical, QStringLiteral("root"), sentence, {}});
    }
    start_failure_prompt()(QString::fromLatin1(APP_NAME), sentence);
    started.exit_code = 1;
}

// A setting read as a whole number: numbers are truncated, digit strings parsed; anything else is an error.
qint64 whole_number_setting(const SettingsStore& settings, const std::string& key, qint64 fallback) {
    const ordered_json value = settings.get(key, fallback);
    if (value.is_number() || value.is_boolean()) {
        return settings.get_int(key, fallback);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) {
            return number;
        }
    }
    throw InvalidInput(QStringLiteral("The setting %1 is not a whole number.").arg(QString::fromStdString(key)));
}

// A setting read as a truth value: empty, zero and null are false.
bool truth_setting(const SettingsStore& settings, const std::string& key, bool fallback) {
    const ordered_json value = settings.get(key, fallback);
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        return !value.get<std::string>().empty();
    }
    return (value.is_array() || value.is_object()) && !value.empty();
}

}  // namespace

StartedApplication build_application(int& argc, char** argv) {
    StartedApplication started;
    // 1-2: application identity, then the application object.
    QCoreApplication::setApplicationName(QString::fromLatin1(APP_NAME));
    QCoreApplication::setOrganizationName(QString::fromLatin1(APP_ID));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(PACKAGE_VERSION));
    started.app = std::make_unique<QuorelApplication>(argc, argv);

    // 3-4: data folder.
    started.paths = std::make_unique<AppPaths>(AppPaths::default_paths());
    const AppPaths& paths = *started.paths;
    const QFileInfo root(paths.root());
    if (root.exists() && !root.isDir()) {
        refuse_start(started, QStringLiteral("The data folder %1 is a file, not a folder.").arg(paths.root()));
        return started;
    }
    try {
        paths.ensure();
    } catch (const std::exception& error) {
        refuse_start(started, QStringLiteral("Quorel Library cannot prepare its data folder %1: %2.")
                                  .arg(paths.root(), QString::fromLocal8Bit(error.what())));
        return started;
    }

    // 5-6: logging and the crash hook.
    configure_logging(paths.logs());
    install_exception_hook();

    // 7: single instance.
    started.lock = std::make_unique<QLockFile>(paths.lock_file());
    started.lock->setStaleLockTime(0);
    if (!started.lock->tryLock(100)) {
        const QLockFile::LockError error = started.lock->error();
        started.lock.reset();
        // A lock that cannot be taken because nothing can be written (a read-only folder, where even a dead
        // copy's lock cannot be removed) is no sign of another copy.
        if (const QString unwritable = unwritable_data_folder(paths.root()); !unwritable.isEmpty()) {
            refuse_start(started, unwritable);
            return started;
        }
        if (error != QLockFile::LockFailedError) {
            refuse_start(started,
                         QStringLiteral("Quorel Library cannot create its lock file %1.").arg(paths.lock_file()));
            return started;
        }
        already_running_prompt()(QString::fromLatin1(APP_NAME), QStringLiteral("Quorel Library is already running."));
        started.exit_code = 0;
        return started;
    }

    // 8: database. A new library starts from the starter Bibles the build prepared, when they are there.
    StarterLibraryService::create_database_from_template(paths.database());
    started.database = std::make_unique<Database>(paths.database());
    Database& database = *started.database;
    database.initialize();

    // 12: settings (what a killed save left beside the file is swept first, under the lock), and every service
    // over the database and the settings.
    SettingsStore::sweep_stale(paths.settings());
    started.settings = std::make_unique<SettingsStore>(paths.settings());
    SettingsStore& settings = *started.settings;
    started.services = std::make_unique<Services>(database, *started.paths, settings);
    Services& services = *started.services;

    // step 9-11: starter collection, behind a splash screen on the first start.
    std::unique_ptr<QSplashScreen>& splash = started.splash;
    StarterLibraryService& starter = services.starter();
    if (!starter.is_installed()) {
        splash = splash_screen();
        splash->show();
        splash->showMessage(SPLASH_MESSAGE, Qt::AlignBottom | Qt::AlignLeft, QColor(QStringLiteral("#EFE7D4")));
        QCoreApplication::processEvents();
    }
    // Install on every start: the first install, an upgrade of an older collection, or only the curriculum
    // refresh and the bundled marks. Failures reach the caller like any other start-up failure.
    starter.install();
    // end step 9-11

    // step 13-14: library check and scheduled backup.
    services.library().mark_missing_files();
    // Copies of imports killed before they committed; no import runs yet.
    services.library().sweep_stale_copies();
    // What a killed backup or restore left is swept now, under the lock; the scheduled backup itself runs in the
    // background once the window is shown (a start never waits for it).
    services.backup().sweep_stale();
    started.backup_frequency = settings.get_string("automatic_backup_frequency", QStringLiteral("weekly"));
    started.backup_retention = static_cast<int>(whole_number_setting(settings, "backup_retention", 10));
    started.include_managed_documents = truth_setting(settings, "include_managed_documents", false);
    // end step 13-14

    // step 15-17: theme and main window.
    apply_theme(*started.app, settings.get_string("theme", QStringLiteral("dark")));
    started.window = std::make_unique<MainWindow>(services);
    // end step 15-17

    return started;
}

int main(int argc, char** argv) {
    StartedApplication started;
    try {
        started = build_application(argc, argv);
    } catch (...) {
        report_unhandled(std::current_exception());
        started.window.reset();
        started.lock.reset();
        return 1;
    }
    if (started.exit_code) {
        return *started.exit_code;
    }
    started.window->showNormal();
    Log::info(QStringLiteral("Main window shown"));
    if (started.splash) {
        // Closes the splash as soon as the window is on screen.
        started.splash->finish(started.window.get());
    }
    auto* window = static_cast<MainWindow*>(started.window.get());
    window->jobs().start_scheduled_backup(started.backup_frequency, started.backup_retention,
                                          started.include_managed_documents);
    const int status = started.app->exec();
    if (window->workers_abandoned()) {
        // A background job did not stop within the close bound: end now rather than wait for it in the runner's
        // destructor. Every unit of work it had open rolls back; what it left on disk is swept at the next start.
        Log::write(
            {LogLevel::Warning, QStringLiteral("root"), QStringLiteral("A background job did not stop in time"), {}});
        started.lock->unlock();
        std::_Exit(status);
    }
    started.lock->unlock();
    return status;
}

}  // namespace quorel
