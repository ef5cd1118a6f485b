#include "config/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorel {

QString resources_root() {
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
        if (QFileInfo(beside).isDir()) {
            return beside;
        }
        const QString shared =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quorel-library/resources"));
        if (QFileInfo(shared).isDir()) {
            return QDir::cleanPath(shared);
        }
    }
    return QStringLiteral(QUOREL_BUILD_RESOURCES_DIR);
}

}  // namespace quorel
