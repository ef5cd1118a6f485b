#include "backup/zip_archive.h"

#include "backup/backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorel {

namespace {

QString error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// RAII for one opened entry.
struct EntryHandle {
    zip_file_t* file = nullptr;
    ~EntryHandle() {
        if (file) {
            zip_fclose(file);
        }
    }
};

}  // namespace

BackupArchiveWriter::BackupArchiveWriter(const QString& path) : path_(path) {
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive_) {
        throw BackupError(QStringLiteral("Could not create the archive %1: %2.").arg(path, error_text(code)));
    }
}

BackupArchiveWriter::~BackupArchiveWriter() {
    if (archive_) {
        zip_discard(archive_);
    }
}

void BackupArchiveWriter::set_compression(qint64 index, bool compress) {
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0) != 0) {
        throw BackupError(QStringLiteral("Could not add to the archive %1: %2.")
                              .arg(path_, QString::fromUtf8(zip_strerror(archive_))));
    }
}

void BackupArchiveWriter::add_source(const QString& entry_name, zip_source_t* source, bool compress) {
    const zip_int64_t index = zip_file_add(archive_, entry_name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw BackupError(QStringLiteral("Could not add %1 to the archive: %2.")
                              .arg(entry_name, QString::fromUtf8(zip_strerror(archive_))));
    }
    set_compression(index, compress);
}

void BackupArchiveWriter::add_file(const QString& entry_name, const QString& file_path, bool compress) {
    zip_source_t* source = zip_source_file(archive_, QFile::encodeName(file_path).constData(), 0, -1);
    if (!source) {
        throw BackupError(QStringLiteral("Could not add %1 to the archive: %2.")
                              .arg(file_path, QString::fromUtf8(zip_strerror(archive_))));
    }
    add_source(entry_name, source, compress);
}

void BackupArchiveWriter::add_bytes(const QString& entry_name, const QByteArray& bytes, bool compress) {
    // libzip frees the copy when the archive is closed or discarded.
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(bytes.size(), 1)));
    if (!copy) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    zip_source_t* source = zip_source_buffer(archive_, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
    if (!source) {
        std::free(copy);
        throw BackupError(QStringLiteral("Could not add %1 to the archive: %2.")
                              .arg(entry_name, QString::fromUtf8(zip_strerror(archive_))));
    }
    add_source(entry_name, source, compress);
}

void BackupArchiveWriter::close() {
    if (zip_close(archive_) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive_));
        zip_discard(archive_);
        archive_ = nullptr;
        throw BackupError(QStringLiteral("Could not write the archive %1: %2.").arg(path_, message));
    }
    archive_ = nullptr;
}

BackupArchiveReader::BackupArchiveReader(const QString& path) {
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        // libzip reports a name listed twice as "File already exists", which reads as if a file were in the way.
        const QString reason =
            code == ZIP_ER_EXISTS ? QStringLiteral("two of its entries have the same name") : error_text(code);
        throw BackupError(
            QStringLiteral("Could not open %1 as a ZIP archive: %2.").arg(QFileInfo(path).fileName(), reason));
    }
}

BackupArchiveReader::~BackupArchiveReader() {
    if (archive_) {
        zip_discard(archive_);
    }
}

QStringList BackupArchiveReader::entry_names() const {
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names.append(name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

bool BackupArchiveReader::read(qint64 index, const std::function<void(const char*, qint64)>& sink) const {
    // libzip checks the entry's CRC-32 when the last byte has been read.
    EntryHandle entry{zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0)};
    if (!entry.file) {
        return false;
    }
    // libzip does not hold the data to the size the archive declares; an entry that yields more (or fewer)
    // bytes is damaged, and reading stops before the excess is passed on (so no entry can fill the disk).
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        return false;
    }
    zip_uint64_t total = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(entry.file, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<zip_uint64_t>(got);
        if (total > stat.size) {
            return false;
        }
        sink(buffer.constData(), got);
    }
    if (total != stat.size) {
        return false;
    }
    const int closed = zip_fclose(entry.file);
    entry.file = nullptr;
    return closed == 0;
}

void BackupArchiveReader::extract_all(const QString& folder) const {
    const QStringList names = entry_names();
    const QDir base(folder);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString relative = confined_entry_path(names[i]);
        if (relative.isEmpty()) {
            continue;
        }
        const QString target = base.filePath(relative);
        const bool is_folder = names[i].endsWith(QLatin1Char('/')) || names[i].endsWith(QLatin1Char('\\'));
        const QString parent = is_folder ? target : QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent)) {
            throw BackupError(QStringLiteral("Could not extract %1 from the backup archive.").arg(names[i]));
        }
        if (is_folder) {
            continue;
        }
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw BackupError(
                QStringLiteral("Could not extract %1 from the backup archive: %2.").arg(names[i], file.errorString()));
        }
        bool written = true;
        const bool intact =
            read(i, [&](const char* data, qint64 size) { written = written && file.write(data, size) == size; });
        if (!intact) {
            throw BackupError(QStringLiteral("Backup archive is corrupt at %1.").arg(names[i]));
        }
        if (!written || !file.flush()) {
            throw BackupError(
                QStringLiteral("Could not extract %1 from the backup archive: %2.").arg(names[i], file.errorString()));
        }
    }
}

QString confined_entry_path(const QString& entry_name) {
    QString name = entry_name;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().size() >= 2 && parts.first()[1] == QLatin1Char(':') &&
        parts.first()[0].isLetter()) {
        parts.first().remove(0, 2);
    }
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")) {
            kept.append(part);
        }
    }
    return kept.join(QLatin1Char('/'));
}

}  // namespace quorel
