#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace quorel::testing {

// A file in `folder` whose name is not valid UTF-8 (Latin-1 bytes, as an old archive or another system leaves
// them). Qt cannot name it, so its temporary folder cannot remove it: it is removed when this goes.
class UnnamableFile {
public:
    UnnamableFile(const QString& folder, const QByteArray& native_name, const QByteArray& content = "Latin-1 name.")
        : path_(QFile::encodeName(folder) + '/' + native_name) {
        QDir().mkpath(folder);
        if (std::FILE* file = std::fopen(path_.constData(), "wb")) {
            created_ = std::fwrite(content.constData(), 1, static_cast<size_t>(content.size()), file) ==
                       static_cast<size_t>(content.size());
            created_ = std::fclose(file) == 0 && created_;
        }
    }
    ~UnnamableFile() { std::remove(path_.constData()); }
    UnnamableFile(const UnnamableFile&) = delete;
    UnnamableFile& operator=(const UnnamableFile&) = delete;

    bool created() const { return created_; }

private:
    QByteArray path_;
    bool created_ = false;
};

}  // namespace quorel::testing
