#include "backup/backup_service.h"

#include "archive/file_copy.h"
#include "archive/zip_archive.h"
#include "config/database_error.h"
#include "config/json_error.h"
#include "config/logging.h"
#include "config/stored_json.h"
#include "database/database.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quorel {

namespace {

constexpr int MAX_MANIFEST_DEPTH = 100;

const QString EXISTS_MESSAGE = QStringLiteral("A backup with this filename already exists.");
const QString INVALID_MESSAGE = QStringLiteral("Not a valid Quorel Library backup.");
const QString CANCELLED_MESSAGE = QStringLiteral("The backup was cancelled.");

// Writes `bytes` through a temporary file in the same folder and renames it over `path`.
void write_atomically(const QString& path, const std::function<bool(QSaveFile&)>& fill) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw BackupError(QStringLiteral("Could not create the folder for %1.").arg(path));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !fill(file) || !file.commit()) {
        throw BackupError(QStringLiteral("Could not write %1: %2.").arg(path, file.errorString()));
    }
}

void copy_file_atomically(const QString& source, const QString& target) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        throw BackupError(QStringLiteral("Could not read %1: %2.").arg(source, input.errorString()));
    }
    write_atomically(target, [&](QSaveFile& output) {
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 got = input.read(buffer.data(), buffer.size());
            if (got < 0) {
                return false;
            }
            if (got == 0) {
                return true;
            }
            if (output.write(buffer.constData(), got) != got) {
                return false;
            }
        }
    });
}

// Every file below `folder` at any depth (hidden ones too), as paths relative to it with "/", sorted.
QStringList files_below(const QString& folder) {
    QStringList files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(base.relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}

// Work folders live beside the archives, on the data folder's own file system (a rename stays on it, and a
// folder left by a killed run is swept at the next start).
QTemporaryDir make_temporary_folder(const QString& parent, const QString& prefix) {
    QDir().mkpath(parent);
    QTemporaryDir folder(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        throw BackupError(QStringLiteral("Could not create a temporary folder: %1.").arg(folder.errorString()));
    }
    return folder;
}

// Managed copies that are compressed already are stored as they are: deflating them costs time and saves little.
ZipArchive::Compression compression_for(const QString& file_name) {
    static const QStringList compressed{QStringLiteral("pdf"), QStringLiteral("epub"), QStringLiteral("docx"),
                                        QStringLiteral("zip"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("png"), QStringLiteral("gif"),  QStringLiteral("webp"),
                                        QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("ogg"),
                                        QStringLiteral("mp4"), QStringLiteral("gz"),   QStringLiteral("xz")};
    return compressed.contains(QFileInfo(file_name).suffix().toLower()) ? ZipArchive::Compression::Store
                                                                        : ZipArchive::Compression::Deflate;
}

ZipArchive open_backup(const QString& archive) {
    return ZipArchive::open(
        archive, QStringLiteral("Could not open %1 as a ZIP archive").arg(QFileInfo(archive).fileName()), true);
}

// The entries a backup holds and may restore: the database, the manifest, the settings and managed copies.
bool is_backup_entry(const QString& name) {
    return name == BackupService::DATABASE_ENTRY || name == BackupService::MANIFEST_ENTRY ||
           name == BackupService::SETTINGS_ENTRY ||
           (name.startsWith(BackupService::MANAGED_PREFIX) && name.size() > BackupService::MANAGED_PREFIX.size());
}

// How large an entry may be: small files stay small; the database and managed copies are held only to the
// archive's inflation limit (and, when extracted, to the free space).
qint64 entry_limit(const QString& name) {
    if (name == BackupService::MANIFEST_ENTRY) {
        return 1LL << 20;
    }
    if (name == BackupService::SETTINGS_ENTRY) {
        return 16LL << 20;
    }
    return std::numeric_limits<qint64>::max() / ZipArchive::MAX_RATIO;
}

// Extracts only the entries a backup has, after checking that they fit on the disk.
void extract_backup_entries(const QString& archive, const QString& folder, const BackupService::FreeSpace& free_space) {
    try {
        const ZipArchive reader = open_backup(archive);
        const QStringList names = reader.entry_names();
        qint64 needed = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (is_backup_entry(names[i])) {
                needed += reader.declared_size(i);
            }
        }
        // Room for the extracted files and for the live copies they replace.
        const qint64 available = free_space(folder);
        if (available >= 0 && needed > available / 2) {
            throw BackupError(
                QStringLiteral("The backup needs %1 MB of free disk space to be restored; %2 MB are free.")
                    .arg((2 * needed) >> 20)
                    .arg(available >> 20));
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (is_backup_entry(names[i])) {
                reader.extract(i, folder, entry_limit(names[i]));
            }
        }
    } catch (const BackupError&) {
        throw;
    } catch (const InvalidInput& error) {
        throw BackupError(error.message());
    }
}

// The key of the first app_meta value stored as JSON that start-up could not read (not JSON, or nested past
// any value the program writes), or none. A database without the table is older and gets it on migration.
std::optional<QString> unreadable_meta_value(const QString& database) {
    Rows rows;
    try {
        rows = Database(database).query(QStringLiteral("SELECT key, value FROM app_meta ORDER BY key"));
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
    for (const Row& row : rows) {
        const QString value = row.text(QStringLiteral("value")).trimmed();
        const bool structured = value.startsWith(QLatin1Char('{')) || value.startsWith(QLatin1Char('['));
        if (structured && !parse_stored_json<nlohmann::json>(value.toStdString())) {
            return row.text(QStringLiteral("key"));
        }
    }
    return std::nullopt;
}

// A manifest without an integer "version" is taken as the first format, as the program has always done.
void refuse_newer_format(const nlohmann::ordered_json& manifest) {
    if (!manifest.is_object()) {
        return;
    }
    const auto version = manifest.find("version");
    if (version == manifest.end() || !version->is_number_integer()) {
        return;
    }
    const bool newer = version->is_number_unsigned()
                           ? version->get<std::uint64_t>() > std::uint64_t(BackupService::FORMAT_VERSION)
                           : version->get<std::int64_t>() > BackupService::FORMAT_VERSION;
    if (newer) {
        throw BackupError(QStringLiteral("This backup was made by a newer version of Quorel Library (archive format "
                                         "%1). Update the program to restore it.")
                              .arg(QString::fromStdString(version->dump())));
    }
}

// A file removed when the scope ends unless released.
struct RemoveOnExit {
    QString path;
    ~RemoveOnExit() {
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
};

QDateTime local_time(std::chrono::system_clock::time_point moment) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone());
}

// Local wall-clock reading of `moment` as if it were UTC, so that differences follow the local clock
// (across a daylight-saving change a day of the calendar counts as a day).
QDateTime wall_clock(const QDateTime& moment) {
    const QDateTime local = moment.toTimeZone(QTimeZone::systemTimeZone());
    return QDateTime(local.date(), local.time(), QTimeZone::utc());
}

}  // namespace

BackupService::BackupService(const AppPaths& paths, Clock clock, FreeSpace free_space)
    : paths_(paths),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      free_space_(free_space ? std::move(free_space) : FreeSpace([](const QString& folder) -> qint64 {
          const QStorageInfo storage(folder);
          return storage.isValid() ? storage.bytesAvailable() : -1;
      })) {}

std::chrono::system_clock::time_point BackupService::now() const { return clock_(); }

QString BackupService::timestamp() const { return local_time(now()).toString(QStringLiteral("yyyyMMdd-HHmmss")); }

QString BackupService::iso_utc(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(moment.time_since_epoch()).count();
    const auto seconds = micros >= 0 ? micros / 1'000'000 : -((-micros + 999'999) / 1'000'000);
    const auto fraction = micros - seconds * 1'000'000;
    QString text =
        QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (fraction != 0) {
        text += QStringLiteral(".%1").arg(fraction, 6, 10, QLatin1Char('0'));
    }
    return text + QStringLiteral("+00:00");
}

bool BackupService::is_safety_copy(const QString& path) {
    return QFileInfo(path).fileName().contains(QLatin1String("PreRestore"));
}

QStringList BackupService::archives() const {
    const QDir folder(paths_.backups());
    if (!folder.exists()) {
        return {};
    }
    QFileInfoList found;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::NoSort)) {
        if (info.fileName().endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            found.append(info);
        }
    }
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const qint64 ma = a.lastModified().toMSecsSinceEpoch();
        const qint64 mb = b.lastModified().toMSecsSinceEpoch();
        return ma != mb ? ma > mb : a.fileName() > b.fileName();
    });
    QStringList paths;
    for (const QFileInfo& info : found) {
        paths.append(info.absoluteFilePath());
    }
    return paths;
}

int BackupService::prune(int retention) const {
    if (retention <= 0) {
        return 0;
    }
    QStringList regular = archives();
    regular.erase(std::remove_if(regular.begin(), regular.end(), &BackupService::is_safety_copy), regular.end());
    int deleted = 0;
    for (qsizetype i = retention; i < regular.size(); ++i) {
        if (QFile::remove(regular[i])) {
            ++deleted;
        }
    }
    return deleted;
}

std::optional<QString> BackupService::run_scheduled(const QString& frequency, int retention,
                                                    bool include_managed_documents,
                                                    const BackupProgress& progress) const {
    try {
        const auto entry = FREQUENCY_DAYS.find(frequency.toLower());
        if (entry == FREQUENCY_DAYS.end() || !entry->second.has_value()) {
            return std::nullopt;
        }
        if (!QFileInfo::exists(paths_.database())) {
            return std::nullopt;
        }
        QStringList regular = archives();
        regular.erase(std::remove_if(regular.begin(), regular.end(), &BackupService::is_safety_copy), regular.end());
        if (!regular.isEmpty()) {
            const QDateTime newest = QFileInfo(regular.first()).lastModified();
            const qint64 elapsed = wall_clock(newest).msecsTo(wall_clock(local_time(now())));
            if (elapsed < qint64(*entry->second) * 24 * 60 * 60 * 1000) {
                return std::nullopt;
            }
        }
        const QString created = create({}, include_managed_documents, progress);
        prune(retention);
        return created;
    } catch (...) {
        Log::write({LogLevel::Warning, QStringLiteral("root"), QStringLiteral("Automatic backup failed"),
                    failure_sentence(std::current_exception())});
        return std::nullopt;
    }
}

void BackupService::copy_database(const QString& target) const { Database(paths_.database()).copy_to(target); }

int BackupService::sweep_stale() const {
    int removed = 0;
    const QDir folder(paths_.backups());
    // Name filters ignore case unless told otherwise: ".Quorel-…" or ".X.PARTIAL" is not a name the program makes.
    // ".*.partial.??????": the temporary (mkstemp's six characters) libzip writes the finished archive to, when the
    // kill came as it closed.
    const QFileInfoList stale = folder.entryInfoList(
        {TEMPORARY_PREFIX + QStringLiteral("*"), QStringLiteral(".*.partial"), QStringLiteral(".*.partial.??????")},
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QFileInfo& entry : stale) {
        const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                              : QFile::remove(entry.absoluteFilePath());
        removed += gone ? 1 : 0;
    }
    return removed;
}

QString BackupService::create(const QString& destination, bool include_managed_documents,
                              const BackupProgress& progress) const {
    const auto check_cancelled = [&] {
        if (progress.cancelled && progress.cancelled()) {
            throw BackupError(CANCELLED_MESSAGE);
        }
    };
    QString target =
        destination.isEmpty()
            ? QDir(paths_.backups()).filePath(QStringLiteral("QuorelLibrary-Backup-%1.zip").arg(timestamp()))
            : QFileInfo(destination).absoluteFilePath();
    const QFileInfo target_info(target);
    const QString folder = target_info.absolutePath();
    if (!QDir().mkpath(folder)) {
        throw BackupError(QStringLiteral("Could not create the folder %1.").arg(folder));
    }
    if (target_info.exists() || target_info.isSymLink()) {
        throw BackupExistsError(EXISTS_MESSAGE);
    }

    const QTemporaryDir work = make_temporary_folder(paths_.backups(), TEMPORARY_PREFIX + QStringLiteral("backup-"));
    const QString database_copy = work.filePath(DATABASE_ENTRY);
    copy_database(database_copy);
    check_cancelled();

    nlohmann::ordered_json manifest;
    manifest["application"] = "Quorel Library";
    manifest["version"] = FORMAT_VERSION;
    manifest["created_at"] = iso_utc(now()).toStdString();
    manifest["includes_managed_documents"] = include_managed_documents;
    const QString manifest_path = work.filePath(MANIFEST_ENTRY);
    write_atomically(manifest_path, [&](QSaveFile& file) {
        const QByteArray bytes = QByteArray::fromStdString(manifest.dump(2));
        return file.write(bytes) == bytes.size();
    });

    const bool has_settings = QFileInfo(paths_.settings()).isFile();
    const QString settings_copy = work.filePath(SETTINGS_ENTRY);
    if (has_settings && !QFile::copy(paths_.settings(), settings_copy)) {
        throw BackupError(QStringLiteral("Could not copy the settings file %1.").arg(paths_.settings()));
    }

    // The archive is written under a name that is not listed as a backup and only moved into place (never over
    // an existing file) once it is complete and valid; a failed backup leaves nothing behind.
    RemoveOnExit partial{QDir(folder).filePath(
        QStringLiteral(".%1.%2.partial")
            .arg(target_info.fileName(), QString::number(QRandomGenerator::global()->generate64(), 16)))};
    try {
        ZipArchive writer = ZipArchive::create(partial.path);
        writer.add_file(DATABASE_ENTRY, database_copy);
        writer.add_file(MANIFEST_ENTRY, manifest_path);
        if (has_settings) {
            writer.add_file(SETTINGS_ENTRY, settings_copy);
        }
        const QString managed = paths_.managed_documents();
        if (include_managed_documents && QFileInfo(managed).isDir()) {
            const QDir managed_dir(managed);
            for (const QString& relative : files_below(managed)) {
                writer.add_file(MANAGED_PREFIX + relative, managed_dir.filePath(relative), compression_for(relative));
            }
        }
        const auto report = [&](double fraction) {
            if (progress.report) {
                progress.report(static_cast<int>(fraction * 90));
            }
        };
        writer.close(report, progress.cancelled);
    } catch (const BackupError&) {
        throw;
    } catch (const InvalidInput& error) {
        check_cancelled();
        throw BackupError(error.message());
    }
    check_cancelled();
    validate(partial.path);
    check_cancelled();
    if (!QFile::rename(partial.path, target)) {
        if (QFileInfo(target).exists()) {
            throw BackupExistsError(EXISTS_MESSAGE);
        }
        throw BackupError(QStringLiteral("Could not write the backup archive %1.").arg(target));
    }
    partial.path.clear();
    if (progress.report) {
        progress.report(100);
    }
    return target;
}

nlohmann::ordered_json BackupService::validate(const QString& archive) const {
    QByteArray manifest;
    bool has_manifest = false;
    bool has_database = false;
    try {
        const ZipArchive reader = open_backup(archive);
        const QStringList names = reader.entry_names();
        for (qsizetype i = 0; i < names.size(); ++i) {
            const bool is_manifest = names[i] == MANIFEST_ENTRY;
            const bool intact = reader.read(
                i,
                [&](const char* data, qint64 size) {
                    if (is_manifest) {
                        manifest.append(data, size);
                    }
                },
                entry_limit(names[i]));
            if (!intact) {
                throw BackupError(QStringLiteral("Backup archive is corrupt at %1.").arg(names[i]));
            }
            has_manifest = has_manifest || is_manifest;
            has_database = has_database || names[i] == DATABASE_ENTRY;
        }
    } catch (const BackupError&) {
        throw;
    } catch (const InvalidInput& error) {
        throw BackupError(error.message());
    }
    if (!has_manifest || !has_database) {
        throw BackupError(INVALID_MESSAGE);
    }
    try {
        // A manifest is a flat object; a deeply nested one is refused before copying it would overflow the stack.
        bool too_deep = false;
        nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(
            manifest.constData(), manifest.constData() + manifest.size(),
            [&](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
                too_deep = too_deep || depth > MAX_MANIFEST_DEPTH;
                return !too_deep;
            });
        if (too_deep) {
            throw BackupError(QStringLiteral("The backup manifest cannot be read: it is nested too deeply."));
        }
        refuse_newer_format(decoded);
        return decoded;
    } catch (const nlohmann::json::exception& error) {
        throw BackupError(
            QStringLiteral("The backup manifest cannot be read: %1").arg(json_error_sentence(error.what())));
    }
}

void BackupService::restore(const QString& archive) const {
    validate(archive);

    // Everything is extracted and the database checked before the safety copy is made, so that an archive that
    // cannot be restored leaves the data folder exactly as it was.
    const QTemporaryDir work = make_temporary_folder(paths_.backups(), TEMPORARY_PREFIX + QStringLiteral("restore-"));
    extract_backup_entries(archive, work.path(), free_space_);
    const QString database = work.filePath(DATABASE_ENTRY);
    if (!QFileInfo(database).isFile() || !Database::is_library_file(database)) {
        throw BackupError(INVALID_MESSAGE);
    }
    // What every later start would fail to read is refused now, while the safety copy is still the live data.
    if (const std::optional<QString> key = unreadable_meta_value(database)) {
        throw BackupError(
            QStringLiteral("Not a valid Quorel Library backup: its stored value %1 cannot be read.").arg(*key));
    }

    create(QDir(paths_.backups()).filePath(QStringLiteral("QuorelLibrary-PreRestore-%1.zip").arg(timestamp())), false);

    try {
        // Restored through the online backup into the live file: connections of the running program see a
        // locked database for the moment of the copy instead of a file replaced under them, and the live
        // write-ahead log is overwritten by the copy rather than replayed over it later.
        if (!QDir().mkpath(QFileInfo(paths_.database()).absolutePath())) {
            throw BackupError(QStringLiteral("Could not create the folder for %1.").arg(paths_.database()));
        }
        Database(paths_.database()).replace_with(database);
    } catch (const DatabaseError& error) {
        throw BackupError(QStringLiteral("The database could not be restored: %1.").arg(error.message()));
    }

    const QString settings = work.filePath(SETTINGS_ENTRY);
    if (QFileInfo(settings).isFile()) {
        copy_file_atomically(settings, paths_.settings());
    }

    const QString managed = work.filePath(QStringLiteral("managed-library"));
    if (QFileInfo(managed).isDir()) {
        const QDir from(managed);
        const QDir to(paths_.managed_documents());
        for (const QString& relative : files_below(managed)) {
            copy_file_atomically(from.filePath(relative), to.filePath(relative));
        }
    }
}

}  // namespace quorel
