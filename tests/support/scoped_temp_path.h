#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorel::testing {

// Points QDir::tempPath() at a fresh folder a few levels inside a sandbox for the scope, so that a temporary
// folder left behind, or a write climbing out of one, can be seen.
class ScopedTempPath {
public:
    ScopedTempPath() : old_(qgetenv("TMPDIR")) {
        path_ = QFileInfo(sandbox_.path()).canonicalFilePath() + QStringLiteral("/one/two/tmp");
        QDir().mkpath(path_);
        qputenv("TMPDIR", path_.toUtf8());
    }
    ~ScopedTempPath() {
        if (old_.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", old_);
        }
    }
    ScopedTempPath(const ScopedTempPath&) = delete;
    ScopedTempPath& operator=(const ScopedTempPath&) = delete;

    QString sandbox() const { return QFileInfo(sandbox_.path()).canonicalFilePath(); }
    QString path() const { return path_; }
    // Every file in the sandbox.
    QStringList files() const {
        QStringList found;
        QDirIterator it(sandbox_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << it.next();
        }
        return found;
    }

private:
    QTemporaryDir sandbox_;
    QByteArray old_;
    QString path_;
};

}  // namespace quorel::testing
