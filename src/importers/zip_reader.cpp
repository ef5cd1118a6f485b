#include "importers/zip_reader.h"

#include "config/errors.h"

#include <QFile>

#include <zip.h>

#include <algorithm>

namespace quorel::importing {

ZipReader::ZipReader(const QString& path, const QString& label) : label_(label) {
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw InvalidInput(QStringLiteral("%1: %2.").arg(label_, reason));
    }
}

ZipReader::~ZipReader() {
    if (archive_) {
        zip_discard(archive_);
    }
}

std::optional<QByteArray> ZipReader::read(const QString& name) const {
    const QByteArray key = name.toUtf8();
    const zip_int64_t index = zip_name_locate(archive_, key.constData(), 0);
    if (index < 0) {
        return std::nullopt;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        throw InvalidInput(QStringLiteral("%1: %2 (%3).").arg(label_, QString::fromUtf8(zip_strerror(archive_)), name));
    }
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(MAX_ENTRY_SIZE)) {
        throw InvalidInput(QStringLiteral("%1: the entry %2 is too large.").arg(label_, name));
    }
    // A few hundred kilobytes can inflate to hundreds of megabytes of repeated markup, and every later step
    // (XML tree, text, chunks, index rows) multiplies that. Real documents compress far less than this.
    const qint64 inflation_limit =
        (stat.valid & ZIP_STAT_COMP_SIZE)
            ? std::clamp<qint64>(
                  static_cast<qint64>(std::min<zip_uint64_t>(stat.comp_size, MAX_ENTRY_SIZE)) * MAX_RATIO,
                  MAX_PLAIN_SIZE, MAX_ENTRY_SIZE)
            : MAX_ENTRY_SIZE;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(inflation_limit)) {
        throw InvalidInput(QStringLiteral("%1: the entry %2 is too large.").arg(label_, name));
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        throw InvalidInput(QStringLiteral("%1: %2 (%3).").arg(label_, QString::fromUtf8(zip_strerror(archive_)), name));
    }
    QByteArray bytes;
    char buffer[65536];
    while (true) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            const QString reason = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            throw InvalidInput(QStringLiteral("%1: %2 (%3).").arg(label_, reason, name));
        }
        if (got == 0) {
            break;
        }
        // The stored size may lie; the limit holds for what is actually inflated.
        if (bytes.size() + got > inflation_limit) {
            zip_fclose(file);
            throw InvalidInput(QStringLiteral("%1: the entry %2 is too large.").arg(label_, name));
        }
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    zip_fclose(file);
    return bytes;
}

}  // namespace quorel::importing
