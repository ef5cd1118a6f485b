#include "config/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace quorel {

namespace {

// The folder of the running program; without an application object (core tests) the kernel's link to it.
QString program_folder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

}  // namespace

QString resources_root() {
    const QDir folder(program_folder());
    // Beside the program (the build folder), one level up (the build's tests and benchmarks), or the installed
    // share folder.
    const QStringList candidates{QStringLiteral("resources"), QStringLiteral("../resources"),
                                 QStringLiteral("../share/quorel-library/resources")};
    for (const QString& candidate : candidates) {
        QString path = QDir::cleanPath(folder.filePath(candidate));
        if (QFileInfo(path).isDir()) {
            return path;
        }
    }
    return QDir::cleanPath(folder.filePath(candidates.first()));
}

}  // namespace quorel
