#include "backup/backup_service.h"

#include "backup/zip_archive.h"
#include "config/logging.h"
#include "database/database_error.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>

namespace quorel {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr int MAX_MANIFEST_DEPTH = 100;

const QString EXISTS_MESSAGE = QStringLiteral("A backup with this filename already exists.");
const QString INVALID_MESSAGE = QStringLiteral("Not a valid Quorel Library backup.");

// RAII for a raw sqlite3 handle.
struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { sqlite3_close(db); }
};

sqlite3* open_database(SqliteHandle& handle, const QString& path, int flags) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            handle.db ? QString::fromUtf8(sqlite3_errmsg(handle.db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(rc, QStringLiteral("%1: %2").arg(message, path));
    }
    sqlite3_busy_timeout(handle.db, BUSY_TIMEOUT_MS);
    return handle.db;
}

// Copies every page of `source` into `target` in one step of SQLite's online backup: the copy is one consistent
// snapshot, and the target is replaced in a single transaction (readers and writers of it are locked out meanwhile).
void online_backup(sqlite3* source, sqlite3* target) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        throw DatabaseError(sqlite3_extended_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)));
    }
    QDeadlineTimer deadline(BUSY_TIMEOUT_MS);
    int rc = sqlite3_backup_step(backup, -1);
    while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()) {
        QThread::msleep(20);
        rc = sqlite3_backup_step(backup, -1);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(target) != SQLITE_OK ? sqlite3_extended_errcode(target) : rc;
        throw DatabaseError(code, QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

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

QTemporaryDir make_temporary_folder(const QString& prefix) {
    QTemporaryDir folder(QDir::temp().filePath(prefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        throw BackupError(QStringLiteral("Could not create a temporary folder: %1.").arg(folder.errorString()));
    }
    return folder;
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

// The single text value of `sql` run on `db`, or empty text when it fails or gives something else.
QByteArray single_value(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (sqlite3_step(statement) != SQLITE_DONE) {
            value.clear();
        }
    }
    sqlite3_finalize(statement);
    return value;
}

// Whether `path` holds a library database (one with the schema version table) that passes SQLite's quick
// integrity check; an empty file or another program's database would replace the library with nothing.
bool is_library_database(const QString& path) {
    SqliteHandle handle;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return false;
    }
    return single_value(handle.db, "PRAGMA quick_check") == "ok" &&
           single_value(handle.db,
                        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'") == "1";
}

// The decoder's description without the library's tag ("[json.exception.parse_error.101] "), as a sentence.
QString decoder_message(const char* what) {
    QString message = QString::fromUtf8(what).trimmed();
    if (message.startsWith(QLatin1Char('['))) {
        const qsizetype end = message.indexOf(QLatin1String("] "));
        if (end > 0) {
            message = message.mid(end + 2);
        }
    }
    if (!message.endsWith(QLatin1Char('.'))) {
        message += QLatin1Char('.');
    }
    return message;
}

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

BackupService::BackupService(const AppPaths& paths, Clock clock)
    : paths_(paths), clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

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
                                                    bool include_managed_documents) const {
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
        const QString created = create({}, include_managed_documents);
        prune(retention);
        return created;
    } catch (const std::exception& error) {
        Log::write({LogLevel::Warning, QStringLiteral("root"), QStringLiteral("Automatic backup failed"),
                    QString::fromUtf8(error.what())});
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

void BackupService::copy_database(const QString& target) const {
    SqliteHandle source;
    SqliteHandle copy;
    // Never create: a missing database is an error, not an empty backup.
    open_database(source, paths_.database(), SQLITE_OPEN_READWRITE);
    open_database(copy, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    online_backup(source.db, copy.db);
}

QString BackupService::create(const QString& destination, bool include_managed_documents) const {
    const QString target =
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

    const QTemporaryDir work = make_temporary_folder(QStringLiteral("quorel-backup-"));
    const QString database_copy = work.filePath(DATABASE_ENTRY);
    copy_database(database_copy);

    nlohmann::ordered_json manifest;
    manifest["application"] = "Quorel Library";
    manifest["version"] = 1;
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
    {
        BackupArchiveWriter writer(partial.path);
        writer.add_file(DATABASE_ENTRY, database_copy);
        writer.add_file(MANIFEST_ENTRY, manifest_path);
        if (has_settings) {
            writer.add_file(SETTINGS_ENTRY, settings_copy);
        }
        const QString managed = paths_.managed_documents();
        if (include_managed_documents && QFileInfo(managed).isDir()) {
            const QDir managed_dir(managed);
            for (const QString& relative : files_below(managed)) {
                writer.add_file(MANAGED_PREFIX + relative, managed_dir.filePath(relative));
            }
        }
        writer.close();
    }
    validate(partial.path);
    if (!QFile::rename(partial.path, target)) {
        if (QFileInfo(target).exists()) {
            throw BackupExistsError(EXISTS_MESSAGE);
        }
        throw BackupError(QStringLiteral("Could not write the backup archive %1.").arg(target));
    }
    partial.path.clear();
    return target;
}

nlohmann::ordered_json BackupService::validate(const QString& archive) const {
    const BackupArchiveReader reader(archive);
    const QStringList names = reader.entry_names();
    QByteArray manifest;
    bool has_manifest = false;
    bool has_database = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool is_manifest = names[i] == MANIFEST_ENTRY;
        const bool intact = reader.read(i, [&](const char* data, qint64 size) {
            if (is_manifest) {
                manifest.append(data, size);
            }
        });
        if (!intact) {
            throw BackupError(QStringLiteral("Backup archive is corrupt at %1.").arg(names[i]));
        }
        has_manifest = has_manifest || is_manifest;
        has_database = has_database || names[i] == DATABASE_ENTRY;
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
        return decoded;
    } catch (const nlohmann::json::exception& error) {
        throw BackupError(QStringLiteral("The backup manifest cannot be read: %1").arg(decoder_message(error.what())));
    }
}

void BackupService::restore(const QString& archive) const {
    validate(archive);

    // Everything is extracted and the database checked before the safety copy is made, so that an archive that
    // cannot be restored leaves the data folder exactly as it was.
    const QTemporaryDir work = make_temporary_folder(QStringLiteral("quorel-restore-"));
    BackupArchiveReader(archive).extract_all(work.path());
    const QString database = work.filePath(DATABASE_ENTRY);
    if (!QFileInfo(database).isFile() || !is_library_database(database)) {
        throw BackupError(INVALID_MESSAGE);
    }

    create(QDir(paths_.backups()).filePath(QStringLiteral("QuorelLibrary-PreRestore-%1.zip").arg(timestamp())), false);

    try {
        // Restored through the online backup into the live file: connections of the running program see a
        // locked database for the moment of the copy instead of a file replaced under them, and the live
        // write-ahead log is overwritten by the copy rather than replayed over it later.
        SqliteHandle source;
        SqliteHandle live;
        open_database(source, database, SQLITE_OPEN_READWRITE);
        if (!QDir().mkpath(QFileInfo(paths_.database()).absolutePath())) {
            throw BackupError(QStringLiteral("Could not create the folder for %1.").arg(paths_.database()));
        }
        open_database(live, paths_.database(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        online_backup(source.db, live.db);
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
