#include "archive/zip_archive.h"

#include "config/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quorel {

namespace {

QString error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// RAII for one opened entry.
struct EntryHandle {
    zip_file_t* file = nullptr;
    EntryHandle(const EntryHandle&) = delete;
    EntryHandle& operator=(const EntryHandle&) = delete;
    explicit EntryHandle(zip_file_t* opened) : file(opened) {}
    ~EntryHandle() {
        if (file) {
            zip_fclose(file);
        }
    }
};

}  // namespace

ZipArchive::ZipArchive(zip* archive, const QString& path, const QString& label)
    : archive_(archive), path_(path), label_(label) {}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : archive_(other.archive_), path_(std::move(other.path_)), label_(std::move(other.label_)) {
    other.archive_ = nullptr;
}

ZipArchive::~ZipArchive() {
    if (archive_) {
        zip_discard(archive_);
    }
}

ZipArchive ZipArchive::open(const QString& path, const QString& label, bool check_consistency) {
    int code = 0;
    zip* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | (check_consistency ? ZIP_CHECKCONS : 0), &code);
    if (!archive) {
        // libzip reports a name listed twice as "File already exists", which reads as if a file were in the way.
        const QString reason =
            code == ZIP_ER_EXISTS ? QStringLiteral("two of its entries have the same name") : error_text(code);
        throw InvalidInput(QStringLiteral("%1: %2.").arg(label, reason));
    }
    return ZipArchive(archive, path, label);
}

ZipArchive ZipArchive::create(const QString& path) {
    int code = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        throw InvalidInput(QStringLiteral("Could not create the archive %1: %2.").arg(path, error_text(code)));
    }
    return ZipArchive(archive, path, QStringLiteral("Could not write the archive %1").arg(path));
}

// ---------------------------------------------------------------------------------------------------------
// Reading

QStringList ZipArchive::entry_names() const {
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        names.append(entry_name(i));
    }
    return names;
}

QString ZipArchive::entry_name(qint64 index) const {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

std::optional<qint64> ZipArchive::index_of(const QString& name) const {
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), 0);
    if (index < 0) {
        return std::nullopt;
    }
    return index;
}

qint64 ZipArchive::declared_size(qint64 index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        return 0;
    }
    return static_cast<qint64>(std::min<zip_uint64_t>(stat.size, static_cast<zip_uint64_t>(INT64_MAX)));
}

qint64 ZipArchive::inflation_limit(qint64 index, qint64 max_size) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_COMP_SIZE)) {
        return std::min(max_size, MAX_PLAIN_SIZE);
    }
    // A few hundred kilobytes can inflate to gigabytes of repeated bytes; real documents and databases compress
    // far less than MAX_RATIO.
    const zip_uint64_t bounded = std::min<zip_uint64_t>(stat.comp_size, static_cast<zip_uint64_t>(max_size));
    return std::clamp<qint64>(static_cast<qint64>(bounded) * MAX_RATIO, std::min(max_size, MAX_PLAIN_SIZE), max_size);
}

bool ZipArchive::read(qint64 index, const std::function<void(const char*, qint64)>& sink, qint64 max_size) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        return false;
    }
    const qint64 limit = inflation_limit(index, max_size);
    const QString name = entry_name(index);
    const auto too_large = [&] {
        return InvalidInput(QStringLiteral("%1: the entry %2 is too large.").arg(label_, name));
    };
    if (stat.size > static_cast<zip_uint64_t>(limit)) {
        throw too_large();
    }
    // libzip checks the entry's CRC-32 when the last byte has been read.
    EntryHandle entry(zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
    if (!entry.file) {
        return false;
    }
    // libzip does not hold the data to the size the archive declares; an entry that yields more (or fewer)
    // bytes is damaged, and reading stops before the excess is passed on.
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

std::optional<QByteArray> ZipArchive::read(const QString& name, qint64 max_size) const {
    const std::optional<qint64> index = index_of(name);
    if (!index) {
        return std::nullopt;
    }
    QByteArray bytes;
    if (!read(
            *index, [&](const char* data, qint64 size) { bytes.append(data, static_cast<qsizetype>(size)); },
            max_size)) {
        throw InvalidInput(QStringLiteral("%1: the entry %2 is damaged.").arg(label_, name));
    }
    return bytes;
}

QString ZipArchive::extract(qint64 index, const QString& folder, qint64 max_size) const {
    const QString name = entry_name(index);
    const QString relative = confined_entry_path(name);
    if (relative.isEmpty()) {
        return {};
    }
    QString target = QDir(folder).filePath(relative);
    const bool is_folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
    const QString parent = is_folder ? target : QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent)) {
        throw InvalidInput(QStringLiteral("Could not extract %1 from the archive.").arg(name));
    }
    if (is_folder) {
        return {};
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw InvalidInput(QStringLiteral("Could not extract %1 from the archive: %2.").arg(name, file.errorString()));
    }
    bool written = true;
    const bool intact = read(
        index, [&](const char* data, qint64 size) { written = written && file.write(data, size) == size; }, max_size);
    if (!intact) {
        throw InvalidInput(QStringLiteral("%1: the entry %2 is damaged.").arg(label_, name));
    }
    if (!written || !file.flush()) {
        throw InvalidInput(QStringLiteral("Could not extract %1 from the archive: %2.").arg(name, file.errorString()));
    }
    return target;
}

void ZipArchive::extract_all(const QString& folder, qint64 max_size) const {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        extract(i, folder, max_size);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writing

void ZipArchive::add_source(const QString& entry_name, zip_source_t* source, Compression compression) {
    const zip_int64_t index = zip_file_add(archive_, entry_name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw InvalidInput(QStringLiteral("Could not add %1 to the archive: %2.")
                               .arg(entry_name, QString::fromUtf8(zip_strerror(archive_))));
    }
    const bool store = compression == Compression::Store;
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : DEFLATE_LEVEL) != 0) {
        throw InvalidInput(QStringLiteral("Could not add %1 to the archive: %2.")
                               .arg(entry_name, QString::fromUtf8(zip_strerror(archive_))));
    }
}

void ZipArchive::add_file(const QString& entry_name, const QString& file_path, Compression compression) {
    zip_source_t* source = zip_source_file(archive_, QFile::encodeName(file_path).constData(), 0, -1);
    if (!source) {
        throw InvalidInput(QStringLiteral("Could not add %1 to the archive: %2.")
                               .arg(file_path, QString::fromUtf8(zip_strerror(archive_))));
    }
    add_source(entry_name, source, compression);
}

void ZipArchive::add_bytes(const QString& entry_name, const QByteArray& bytes, Compression compression) {
    // libzip frees the copy when the archive is closed or discarded.
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(bytes.size(), 1)));
    if (!copy) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    zip_source_t* source = zip_source_buffer(archive_, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
    if (!source) {
        std::free(copy);
        throw InvalidInput(QStringLiteral("Could not add %1 to the archive: %2.")
                               .arg(entry_name, QString::fromUtf8(zip_strerror(archive_))));
    }
    // NOLINTNEXTLINE(clang-analyzer-unix.Malloc): the source owns the copy (freep = 1), unseen by the analyzer.
    add_source(entry_name, source, compression);
}

namespace {

struct CloseCallbacks {
    const std::function<void(double)>* progress;
    const std::function<bool()>* cancelled;
    bool was_cancelled = false;
};

void report_progress(zip_t*, double fraction, void* state) {
    const auto* callbacks = static_cast<CloseCallbacks*>(state);
    if (*callbacks->progress) {
        (*callbacks->progress)(fraction);
    }
}

int ask_cancel(zip_t*, void* state) {
    auto* callbacks = static_cast<CloseCallbacks*>(state);
    callbacks->was_cancelled = callbacks->was_cancelled || (*callbacks->cancelled && (*callbacks->cancelled)());
    return callbacks->was_cancelled ? 1 : 0;
}

}  // namespace

void ZipArchive::close(const std::function<void(double)>& progress, const std::function<bool()>& cancelled) {
    CloseCallbacks callbacks{&progress, &cancelled};
    if (progress) {
        zip_register_progress_callback_with_state(archive_, 0.01, report_progress, nullptr, &callbacks);
    }
    if (cancelled) {
        zip_register_cancel_callback_with_state(archive_, ask_cancel, nullptr, &callbacks);
    }
    if (zip_close(archive_) != 0) {
        if (callbacks.was_cancelled) {
            zip_discard(archive_);
            archive_ = nullptr;
            throw InvalidInput(QStringLiteral("Writing the archive %1 was cancelled.").arg(path_));
        }
        const QString message = QString::fromUtf8(zip_strerror(archive_));
        zip_discard(archive_);
        archive_ = nullptr;
        throw InvalidInput(QStringLiteral("%1: %2.").arg(label_, message));
    }
    archive_ = nullptr;
}

QString ZipArchive::confined_entry_path(const QString& entry_name) {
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
