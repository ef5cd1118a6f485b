#pragma once

#include "app/services.h"
#include "config/app_paths.h"
#include "config/settings_store.h"
#include "database/database.h"
#include "ui/quorel_application.h"

#include <QLockFile>
#include <QSplashScreen>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorel {

// What start-up hands from the build step to the run step.
// Members are destroyed in reverse order: the window before the objects it uses, the application last.
struct StartedApplication {
    std::unique_ptr<QuorelApplication> app;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Database> database;
    std::unique_ptr<SettingsStore> settings;
    // Every service, over the database; outlives the window.
    std::unique_ptr<Services> services;
    // Shown during the first installation; finished once the window is shown.
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QLockFile> lock;
    // The scheduled-backup settings, read at start-up; the backup itself runs once the window is shown.
    QString backup_frequency;
    int backup_retention = 10;
    bool include_managed_documents = false;
    // Set when start-up ended early (another copy is running, the data folder is unusable): the process status.
    std::optional<int> exit_code;
};

// Shows the "already running" warning; replaceable so that tests can answer it.
using AlreadyRunningPrompt = std::function<void(const QString& title, const QString& text)>;
AlreadyRunningPrompt& already_running_prompt();
// Shows why start-up cannot use the data folder (it is a file, cannot be written); replaceable like the above.
using StartFailurePrompt = AlreadyRunningPrompt;
StartFailurePrompt& start_failure_prompt();

// Why the data folder cannot be written ("Quorel Library cannot write to its data folder {root}: {reason}."),
// or empty when a file can be made in it.
QString unwritable_data_folder(const QString& root);

// Steps 1 to 17 of start-up. The application object is created from argc/argv, which must outlive it.
StartedApplication build_application(int& argc, char** argv);

// The splash screen shown while the starter collection is installed; not yet shown.
std::unique_ptr<QSplashScreen> splash_screen();
inline const QString SPLASH_MESSAGE = QStringLiteral("  Preparing your library — Bible, curriculum, and study tools…");

// The whole run: builds the application, shows the window, runs the event loop, releases the lock.
int main(int argc, char** argv);

}  // namespace quorel
