#include "temp_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorel::testing {

TempLibrary::TempLibrary() {
    root_ = QFileInfo(dir_.path()).canonicalFilePath() + QStringLiteral("/data");
    qputenv("QUOREL_LIBRARY_DATA_DIR", root_.toUtf8());
    paths_ = std::make_unique<AppPaths>(root_);
    paths_->ensure();
    db_ = std::make_unique<Database>(paths_->database());
    db_->initialize();
}

TempLibrary::~TempLibrary() { qunsetenv("QUOREL_LIBRARY_DATA_DIR"); }

QString TempLibrary::path(const QString& relative) const { return dir_.filePath(relative); }

QString TempLibrary::write_file(const QString& relative, const QByteArray& bytes) const {
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write test file " + target.toStdString());
    }
    return target;
}

QString fixture(const QString& relative) { return QStringLiteral(QUOREL_TEST_DATA_DIR "/") + relative; }

}  // namespace quorel::testing
