#pragma once

#include "config/app_paths.h"
#include "config/errors.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace quorel {

// A backup that cannot be written, read or restored; the message is shown to the user as it is.
class BackupError : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// The archive's file name is already taken ("A backup with this filename already exists.").
class BackupExistsError : public BackupError {
public:
    using BackupError::BackupError;
};

// Automatic-backup frequency (lower case) → interval in days; "never" has none.
inline const std::map<QString, std::optional<int>> FREQUENCY_DAYS = {
    {QStringLiteral("never"), std::nullopt},
    {QStringLiteral("daily"), 1},
    {QStringLiteral("weekly"), 7},
    {QStringLiteral("monthly"), 30},
};

// Reports and cancels a long backup: `report` gets the percentage done (0 to 100); when `cancelled` answers true
// the backup stops, leaves nothing behind and fails with "The backup was cancelled.".
struct BackupProgress {
    std::function<void(int percent)> report;
    std::function<bool()> cancelled;
};

// ZIP archives of the library: a consistent copy of the database, the settings file, a manifest and, on
// request, the managed document copies. Lists, prunes, validates and restores them.
class BackupService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Free bytes on the file system of a folder, or -1 when unknown.
    using FreeSpace = std::function<qint64(const QString& folder)>;

    inline static const QString DATABASE_ENTRY = QStringLiteral("quorel_library.db");
    inline static const QString MANIFEST_ENTRY = QStringLiteral("manifest.json");
    inline static const QString SETTINGS_ENTRY = QStringLiteral("settings.json");
    inline static const QString MANAGED_PREFIX = QStringLiteral("managed-library/");
    // The manifest's "version": the archive format this program writes, and the newest it can restore.
    static constexpr int FORMAT_VERSION = 1;

    // `clock` gives "now" and `free_space` the room on a disk (the system's unless a test injects others).
    explicit BackupService(const AppPaths& paths, Clock clock = {}, FreeSpace free_space = {});

    // Every "*.zip" file directly in the backups folder, newest first by modification time (absolute paths).
    QStringList archives() const;
    // Deletes the regular archives after the `retention` newest; safety copies are never deleted.
    // Returns how many were deleted; archives that cannot be deleted are skipped.
    int prune(int retention) const;
    // Makes a regular backup when one is due for `frequency` ("never", "daily", "weekly", "monthly", any case)
    // and prunes to `retention`. Never throws: returns the new archive's path, or nothing.
    std::optional<QString> run_scheduled(const QString& frequency, int retention = 10,
                                         bool include_managed_documents = false,
                                         const BackupProgress& progress = {}) const;
    // Writes a new archive (by default "QuorelLibrary-Backup-{timestamp}.zip" in the backups folder),
    // validates it and returns its path. Never overwrites: BackupExistsError when the name is taken.
    QString create(const QString& destination = {}, bool include_managed_documents = false,
                   const BackupProgress& progress = {}) const;
    // Removes what a killed backup or restore left in the backups folder (work folders, unfinished archives).
    // Call it only while no backup runs (at start, under the single-instance lock). Returns how many it removed.
    int sweep_stale() const;
    // Reads every entry in full, checking its checksum, and returns the decoded manifest. An archive of a newer
    // format than FORMAT_VERSION is refused: its database may be one this program cannot read.
    nlohmann::ordered_json validate(const QString& archive) const;
    // Replaces the live database, settings and managed files with the archive's, after writing a
    // "QuorelLibrary-PreRestore-{timestamp}.zip" safety copy. Takes effect on the next start.
    void restore(const QString& archive) const;

    // "YYYYMMDD-HHMMSS" in local time, as used in archive names.
    QString timestamp() const;
    // The manifest's "created_at": UTC, ISO 8601, microseconds unless zero, "+00:00".
    static QString iso_utc(std::chrono::system_clock::time_point moment);
    static bool is_safety_copy(const QString& path);

private:
    std::chrono::system_clock::time_point now() const;
    void copy_database(const QString& target) const;

    AppPaths paths_;
    Clock clock_;
    FreeSpace free_space_;
};

}  // namespace quorel
