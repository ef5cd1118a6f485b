#include "config/app_paths.h"

#include "config/app_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace quorel {

namespace {

// Absolute path with symbolic links resolved for the part that exists (like a non-strict realpath).
QString resolved(const QString& path) {
    QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = absolute;
    QStringList rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        rest.prepend(info.fileName());
        const QString parent = info.absolutePath();
        if (parent == existing) {
            break;
        }
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) {
        return absolute;
    }
    for (const QString& part : rest) {
        canonical = QDir(canonical).filePath(part);
    }
    return QDir::cleanPath(canonical);
}

void make_folder(const QString& path) {
    if (!QDir().mkpath(path)) {
        throw std::runtime_error("Could not create the folder " + path.toStdString());
    }
}

const QStringList& layout_folders() {
    static const QStringList folders = {QStringLiteral("database"),       QStringLiteral("config"),
                                        QStringLiteral("logs"),           QStringLiteral("thumbnails"),
                                        QStringLiteral("extracted-text"), QStringLiteral("managed-library"),
                                        QStringLiteral("backups")};
    return folders;
}

}  // namespace

AppPaths::AppPaths(const QString& root) : root_(resolved(root)) {}

AppPaths AppPaths::default_paths() {
    const QByteArray override_dir = qgetenv("QUOREL_LIBRARY_DATA_DIR");
    if (!override_dir.isEmpty()) {
        return AppPaths(QString::fromLocal8Bit(override_dir));
    }
    // Generic data location is the XDG data home on Linux and the local (not roaming) app data on Windows.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return AppPaths(QDir(base).filePath(QString::fromLatin1(APP_ID)));
}

QString AppPaths::database() const { return root_ + QStringLiteral("/database/quorel_library.db"); }
QString AppPaths::settings() const { return root_ + QStringLiteral("/config/settings.json"); }
QString AppPaths::logs() const { return root_ + QStringLiteral("/logs"); }
QString AppPaths::thumbnails() const { return root_ + QStringLiteral("/thumbnails"); }
QString AppPaths::extracted_text() const { return root_ + QStringLiteral("/extracted-text"); }
QString AppPaths::managed_documents() const { return root_ + QStringLiteral("/managed-library"); }
QString AppPaths::backups() const { return root_ + QStringLiteral("/backups"); }
QString AppPaths::lock_file() const { return root_ + QStringLiteral("/quorel-library.lock"); }

void AppPaths::ensure() const {
    const QString legacy = root_ + QLatin1Char('/') + QString::fromLatin1(APP_ID);
    const QString legacy_database = legacy + QStringLiteral("/database/quorel_library.db");
    if (!QFileInfo::exists(database()) && QFileInfo::exists(legacy_database)) {
        make_folder(root_);
        for (const QString& name : layout_folders()) {
            const QString from = legacy + QLatin1Char('/') + name;
            const QString to = root_ + QLatin1Char('/') + name;
            if (QFileInfo::exists(from) && !QFileInfo::exists(to)) {
                if (!QDir().rename(from, to)) {
                    throw std::runtime_error("Could not move " + from.toStdString() + " to " + to.toStdString());
                }
            }
        }
        QFile::remove(legacy + QStringLiteral("/quorel-library.lock"));
        QDir().rmdir(legacy);  // only succeeds when empty
    }
    make_folder(QFileInfo(database()).absolutePath());
    make_folder(QFileInfo(settings()).absolutePath());
    make_folder(logs());
    make_folder(thumbnails());
    make_folder(extracted_text());
    make_folder(managed_documents());
    make_folder(backups());
}

}  // namespace quorel
