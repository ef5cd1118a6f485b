#pragma once

#include "config/app_paths.h"
#include "database/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quorel::testing {

// A fresh data folder in a temporary directory with an initialised database.
// Sets QUOREL_LIBRARY_DATA_DIR for the test's lifetime.
class TempLibrary {
public:
    TempLibrary();
    ~TempLibrary();

    const QString& root() const { return root_; }
    AppPaths& paths() { return *paths_; }
    Database& db() { return *db_; }
    // A path inside the temporary folder (not created).
    QString path(const QString& relative) const;
    // Writes bytes to a file inside the temporary folder and returns its path.
    QString write_file(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
    QString root_;
    std::unique_ptr<AppPaths> paths_;
    std::unique_ptr<Database> db_;
};

// Path of a committed fixture under tests/data.
QString fixture(const QString& relative);

}  // namespace quorel::testing
