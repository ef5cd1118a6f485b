#include "config/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorel::AppPaths;

namespace {

const QStringList kFolders = {"database",       "config",          "logs",   "thumbnails",
                              "extracted-text", "managed-library", "backups"};

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class EnvGuard {
public:
    EnvGuard()
        : saved_(qgetenv("QUOREL_LIBRARY_DATA_DIR")), had_(qEnvironmentVariableIsSet("QUOREL_LIBRARY_DATA_DIR")) {}
    ~EnvGuard() {
        if (had_) {
            qputenv("QUOREL_LIBRARY_DATA_DIR", saved_);
        } else {
            qunsetenv("QUOREL_LIBRARY_DATA_DIR");
        }
    }

private:
    QByteArray saved_;
    bool had_;
};

}  // namespace

TEST(AppPaths, EnvironmentOverrideIsMadeAbsoluteAgainstCurrentFolder) {
    EnvGuard guard;
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    qputenv("QUOREL_LIBRARY_DATA_DIR", "relative/data");
    const AppPaths paths = AppPaths::default_paths();
    QDir::setCurrent(previous);
    EXPECT_EQ(paths.root(), QFileInfo(dir.path()).canonicalFilePath() + "/relative/data");
    EXPECT_EQ(paths.database(), paths.root() + "/database/quorel_library.db");
    EXPECT_EQ(paths.settings(), paths.root() + "/config/settings.json");
}

TEST(AppPaths, EmptyOverrideUsesPerUserFolder) {
    EnvGuard guard;
    qputenv("QUOREL_LIBRARY_DATA_DIR", "");
    const AppPaths paths = AppPaths::default_paths();
    EXPECT_TRUE(paths.root().endsWith("/QuorelLibrary"));
    EXPECT_FALSE(paths.root().contains("QuorelLibrary/QuorelLibrary"));
    EXPECT_TRUE(QFileInfo(paths.root()).isAbsolute());
}

TEST(AppPaths, SymbolicLinksAreResolved) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("real");
    QFile::link(dir.path() + "/real", dir.path() + "/link");
    const AppPaths paths(dir.path() + "/link/data");
    EXPECT_EQ(paths.root(), QFileInfo(dir.path()).canonicalFilePath() + "/real/data");
}

TEST(AppPaths, EnsureCreatesEveryFolder) {
    QTemporaryDir dir;
    const AppPaths paths(dir.path() + "/root");
    paths.ensure();
    for (const QString& folder : kFolders) {
        EXPECT_TRUE(QFileInfo(paths.root() + "/" + folder).isDir()) << folder.toStdString();
    }
    paths.ensure();  // again: no error
}

TEST(AppPaths, LegacyLayoutMovesUp) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    const QString legacy = root + "/QuorelLibrary";
    touch(legacy + "/database/quorel_library.db");
    touch(legacy + "/config/settings.json");
    touch(legacy + "/managed-library/abc-file.pdf");
    touch(legacy + "/quorel-library.lock");
    AppPaths(root).ensure();
    EXPECT_TRUE(QFileInfo::exists(root + "/database/quorel_library.db"));
    EXPECT_TRUE(QFileInfo::exists(root + "/config/settings.json"));
    EXPECT_TRUE(QFileInfo::exists(root + "/managed-library/abc-file.pdf"));
    EXPECT_FALSE(QFileInfo::exists(legacy)) << "an emptied legacy folder is removed";
}

TEST(AppPaths, LegacyLayoutStaysWhenCurrentDatabaseExists) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    const QString legacy = root + "/QuorelLibrary";
    touch(root + "/database/quorel_library.db");
    touch(legacy + "/database/quorel_library.db");
    touch(legacy + "/config/settings.json");
    AppPaths(root).ensure();
    EXPECT_TRUE(QFileInfo::exists(legacy + "/config/settings.json"));
    EXPECT_FALSE(QFileInfo::exists(root + "/config/settings.json"));
}

TEST(AppPaths, LegacyFolderPresentInBothPlacesIsNotMerged) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    const QString legacy = root + "/QuorelLibrary";
    touch(legacy + "/database/quorel_library.db");
    touch(legacy + "/logs/old.log");
    touch(root + "/logs/new.log");
    AppPaths(root).ensure();
    EXPECT_TRUE(QFileInfo::exists(root + "/database/quorel_library.db"));
    EXPECT_TRUE(QFileInfo::exists(legacy + "/logs/old.log"));
    EXPECT_FALSE(QFileInfo::exists(root + "/logs/old.log"));
}
