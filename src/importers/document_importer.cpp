#include "importers/document_importer.h"

#include "config/errors.h"

#include <QFile>
#include <QFileInfo>

namespace quorel {

QString file_stem(const QString& path) {
    QString name = QFileInfo(path).fileName();
    // A leading dot or a trailing one does not start an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        return name.left(dot);
    }
    return name;
}

QByteArray read_whole_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw InvalidInput(QStringLiteral("Unable to read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw InvalidInput(QStringLiteral("Unable to read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    }
    return bytes;
}

}  // namespace quorel
