// The child process of the kill trials (tests/unit/kill_trial_test.cpp): writes to a data folder the way the
// program does, one write after another, and prints "ack N" once write N has returned, until it is killed.
//
//   kill_trial_writer <note|import|settings|backup|restore|search> <data folder>
//
// Before its first write it prints "ready". It stops by itself after a minute, in case nobody kills it.
#include "backup/backup_service.h"
#include "config/app_paths.h"
#include "config/errors.h"
#include "config/settings_store.h"
#include "database/database.h"
#include "kill_trial/trial_content.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "services/search_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>

using namespace quorel;

namespace {

void say(const char* line, long long number = -1) {
    if (number < 0) {
        std::printf("%s\n", line);
    } else {
        std::printf("%s %lld\n", line, number);
    }
    std::fflush(stdout);
}

// Runs `write(n)` for n = 1, 2, ... and acknowledges each.
void write_until_killed(const std::function<void(long long)>& write) {
    say("ready");
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    for (long long n = 1; !deadline.hasExpired(); ++n) {
        write(n);
        say("ack", n);
    }
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw InvalidInput(QStringLiteral("Could not write %1.").arg(path));
    }
}

int run(const QString& mode, const QString& root) {
    AppPaths paths(root);
    paths.ensure();
    Database db(paths.database());
    db.initialize();
    if (mode == QLatin1String("note")) {
        const NoteService notes(db);
        const qint64 id = notes.create(trial::NOTE_TITLE, trial::note_body(0));
        write_until_killed([&](long long n) { notes.update(id, trial::NOTE_TITLE, trial::note_body(n)); });
    } else if (mode == QLatin1String("import")) {
        const LibraryService library(db, paths);
        const QString sources = QDir(root).filePath(QStringLiteral("sources"));
        QDir().mkpath(sources);
        write_until_killed([&](long long n) {
            const QString source = QDir(sources).filePath(trial::document_name(n));
            write_file(source, trial::document_text(n));
            library.import_document(source, true);
        });
    } else if (mode == QLatin1String("settings")) {
        SettingsStore settings(paths.settings());
        settings.load();
        write_until_killed([&](long long n) { settings.set(trial::SETTINGS_KEY, n); });
    } else if (mode == QLatin1String("backup")) {
        const NoteService notes(db);
        for (int i = 0; i < 20; ++i) {
            notes.create(QStringLiteral("Backed up %1").arg(i), trial::note_body(i));
        }
        const BackupService backups(paths);
        write_until_killed([&](long long n) { backups.create(trial::backup_path(paths, n)); });
    } else if (mode == QLatin1String("restore")) {
        // One archive per content, made here; then the library is restored from each in turn. A clock that moves
        // a second per reading keeps the safety copies' names apart.
        auto seconds = std::chrono::system_clock::now();
        const BackupService backups(paths, [&seconds] { return seconds += std::chrono::seconds(1); });
        const NoteService notes(db);
        const QString archives = QDir(root).filePath(QStringLiteral("archives"));
        for (long long content = 0; content < 2; ++content) {
            db.execute(QStringLiteral("DELETE FROM notes"));
            for (const QString& title : trial::restored_titles(content)) {
                notes.create(title, trial::note_body(content));
            }
            backups.create(QDir(archives).filePath(QStringLiteral("content-%1.zip").arg(content)));
        }
        write_until_killed([&](long long n) {
            backups.restore(QDir(archives).filePath(QStringLiteral("content-%1.zip").arg(trial::restored_content(n))));
        });
    } else if (mode == QLatin1String("search")) {
        const SearchService search(db);
        write_until_killed([&](long long n) { search.search(trial::search_query(n)); });
    } else {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kill_trial_writer <mode> <data folder>\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (...) {
        std::fprintf(stderr, "error: %s\n", qPrintable(failure_sentence(std::current_exception())));
        return 1;
    }
}
