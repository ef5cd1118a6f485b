// Kill trials: the writer program (kill_trial/writer.cpp) runs as a child process making one kind of write after
// another, as the program makes it: a note save, an import, a settings save, a backup, a restore, a search with its
// history row. Once it has acknowledged some writes it is killed with SIGKILL part of the way into the next one.
// What it leaves must pass SQLite's integrity checks, hold every write it acknowledged, and hold nothing half
// made: at most the write that was under way, whole.
#include "backup/backup_service.h"
#include "config/app_paths.h"
#include "config/settings_store.h"
#include "database/database.h"
#include "kill_trial/trial_content.h"
#include "qt_printers.h"
#include "services/library_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <chrono>
#include <thread>

using quorel::AppPaths;
using quorel::Database;
namespace trial = quorel::trial;

namespace {

// When in the writes the kill comes: after `acks` acknowledged writes, `fraction` of a write's time into the next.
struct Moment {
    int acks;
    double fraction;
};
const Moment MOMENTS[] = {{1, 0.0}, {2, 0.25}, {3, 0.5}, {4, 0.75}, {6, 0.95}};

struct Killed {
    QString root;
    long long acknowledged = 0;  // the last write the writer acknowledged
};

class KillTrial : public ::testing::Test {
protected:
    Killed run_and_kill(const QString& mode, const Moment& moment) {
        Killed killed;
        killed.root = dir_.filePath(QStringLiteral("%1-%2").arg(mode).arg(++trials_));
        QProcess writer;
        writer.start(QStringLiteral(QUOREL_KILL_TRIAL_WRITER), {mode, killed.root});
        if (!writer.waitForStarted(10000)) {
            ADD_FAILURE() << "the writer did not start";
            return killed;
        }
        QByteArray output;
        QElapsedTimer since_ready;
        const auto lines = [&output](const QByteArray& head) {
            int count = 0;
            for (const QByteArray& line : output.split('\n')) {
                count += line.startsWith(head) ? 1 : 0;
            }
            return count;
        };
        while (lines("ack ") < moment.acks) {
            if (!writer.waitForReadyRead(60000)) {
                ADD_FAILURE() << "the writer stopped: " << writer.readAllStandardError().toStdString();
                return killed;
            }
            output += writer.readAllStandardOutput();
            if (!since_ready.isValid() && lines("ready") > 0) {
                since_ready.start();
            }
        }
        const auto per_write = std::chrono::nanoseconds(since_ready.nsecsElapsed() / moment.acks);
        std::this_thread::sleep_for(per_write * moment.fraction);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        EXPECT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
        output += writer.readAllStandardOutput();
        // Only a whole line is an acknowledgement.
        output.truncate(output.lastIndexOf('\n') + 1);
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("ack ")) {
                killed.acknowledged = line.mid(4).toLongLong();
            }
        }
        return killed;
    }

    // SQLite's own checks of the file and of the full-text index.
    static void expect_intact(const Database& db, const QString& trial) {
        EXPECT_EQ(db.one(QStringLiteral("PRAGMA integrity_check"))->text(QStringLiteral("integrity_check")),
                  QStringLiteral("ok"))
            << trial.toStdString();
        EXPECT_NO_THROW(
            db.execute(QStringLiteral("INSERT INTO search_index (search_index) VALUES ('integrity-check')")))
            << trial.toStdString();
    }

    static QString name(const QString& mode, const Moment& moment, const Killed& killed) {
        return QStringLiteral("%1 killed %2 into write %3 (acknowledged %4)")
            .arg(mode)
            .arg(moment.fraction)
            .arg(moment.acks + 1)
            .arg(killed.acknowledged);
    }

    QTemporaryDir dir_;
    int trials_ = 0;
};

TEST_F(KillTrial, NoteSaveKeepsTheAcknowledgedSaveOrTheNextWhole) {
    for (const Moment& moment : MOMENTS) {
        const Killed killed = run_and_kill(QStringLiteral("note"), moment);
        const QString trial = name(QStringLiteral("note save"), moment, killed);
        ASSERT_GE(killed.acknowledged, moment.acks) << trial.toStdString();
        const Database db(AppPaths(killed.root).database());
        expect_intact(db, trial);
        const auto note = db.one(QStringLiteral("SELECT id, body FROM notes WHERE title = ?"), {trial::NOTE_TITLE});
        ASSERT_TRUE(note) << trial.toStdString();
        const QString body = note->text(QStringLiteral("body"));
        const long long saved =
            body == trial::note_body(killed.acknowledged + 1) ? killed.acknowledged + 1 : killed.acknowledged;
        EXPECT_EQ(body, trial::note_body(saved)) << trial.toStdString();
        // Each save kept the body before it as a version, and left one index row of the body it wrote.
        const qint64 id = note->integer(QStringLiteral("id"));
        EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) AS n FROM note_versions WHERE note_id = ?"), {id})
                      ->integer(QStringLiteral("n")),
                  saved)
            << trial.toStdString();
        const quorel::Rows indexed = db.query(
            QStringLiteral("SELECT body FROM search_index WHERE entity_type = 'note' AND entity_id = ?"), {id});
        ASSERT_EQ(indexed.size(), 1) << trial.toStdString();
        EXPECT_EQ(indexed.first().text(QStringLiteral("body")), body) << trial.toStdString();
    }
}

TEST_F(KillTrial, ImportKeepsEveryAcknowledgedDocumentWholeAndNoStrayCopy) {
    for (const Moment& moment : MOMENTS) {
        const Killed killed = run_and_kill(QStringLiteral("import"), moment);
        const QString trial = name(QStringLiteral("import"), moment, killed);
        ASSERT_GE(killed.acknowledged, moment.acks) << trial.toStdString();
        AppPaths paths(killed.root);
        Database db(paths.database());
        expect_intact(db, trial);
        const quorel::LibraryService library(db, paths);
        const qint64 imported = library.document_count();
        EXPECT_TRUE(imported == killed.acknowledged || imported == killed.acknowledged + 1) << trial.toStdString();
        QStringList expected_copies;
        for (const quorel::Row& document : db.query(
                 QStringLiteral("SELECT d.id, d.source_path, d.file_hash, d.indexing_status, "
                                "(SELECT COUNT(*) FROM document_chunks c WHERE c.document_id = d.id) AS chunks, "
                                "(SELECT COUNT(*) FROM search_index s JOIN document_chunks c ON s.entity_id = c.id "
                                " WHERE s.entity_type = 'document' AND c.document_id = d.id) AS indexed "
                                "FROM documents d ORDER BY d.id"))) {
            const QString copy = document.text(QStringLiteral("source_path"));
            EXPECT_TRUE(copy.endsWith(trial::document_name(document.integer(QStringLiteral("id")))))
                << trial.toStdString() << " " << copy.toStdString();
            EXPECT_EQ(document.text(QStringLiteral("indexing_status")), QStringLiteral("complete"));
            EXPECT_GT(document.integer(QStringLiteral("chunks")), 0) << trial.toStdString();
            EXPECT_EQ(document.integer(QStringLiteral("indexed")), document.integer(QStringLiteral("chunks")))
                << trial.toStdString();
            EXPECT_EQ(quorel::LibraryService::file_sha256(copy), document.text(QStringLiteral("file_hash")))
                << trial.toStdString();
            expected_copies << QFileInfo(copy).fileName();
        }
        // The start-up sweep removes what the killed import copied; every document's copy stays.
        library.sweep_stale_copies();
        QStringList copies = QDir(paths.managed_documents()).entryList(QDir::Files | QDir::Hidden);
        copies.sort();
        expected_copies.sort();
        EXPECT_EQ(copies, expected_copies) << trial.toStdString();
    }
}

TEST_F(KillTrial, SettingsSaveLeavesAWholeFileWithTheAcknowledgedValueOrTheNext) {
    for (const Moment& moment : MOMENTS) {
        const Killed killed = run_and_kill(QStringLiteral("settings"), moment);
        const QString trial = name(QStringLiteral("settings save"), moment, killed);
        ASSERT_GE(killed.acknowledged, moment.acks) << trial.toStdString();
        const AppPaths paths(killed.root);
        QFile file(paths.settings());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << trial.toStdString();
        const nlohmann::json saved = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(saved.is_object()) << trial.toStdString();
        const long long value = saved.value(trial::SETTINGS_KEY, -1LL);
        EXPECT_TRUE(value == killed.acknowledged || value == killed.acknowledged + 1)
            << trial.toStdString() << ": " << value;
        quorel::SettingsStore::sweep_stale(paths.settings());
        EXPECT_EQ(QDir(QFileInfo(paths.settings()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("settings.json")})
            << trial.toStdString();
    }
}

TEST_F(KillTrial, BackupListsOnlyWholeArchivesAndEveryAcknowledgedOne) {
    for (const Moment& moment : MOMENTS) {
        const Killed killed = run_and_kill(QStringLiteral("backup"), moment);
        const QString trial = name(QStringLiteral("backup"), moment, killed);
        ASSERT_GE(killed.acknowledged, moment.acks) << trial.toStdString();
        const AppPaths paths(killed.root);
        const quorel::BackupService backups(paths);
        const QStringList archives = backups.archives();
        EXPECT_TRUE(archives.size() == killed.acknowledged || archives.size() == killed.acknowledged + 1)
            << trial.toStdString();
        for (const QString& archive : archives) {
            EXPECT_NO_THROW(backups.validate(archive)) << trial.toStdString() << " " << archive.toStdString();
        }
        EXPECT_TRUE(archives.contains(trial::backup_path(paths, killed.acknowledged))) << trial.toStdString();
        backups.sweep_stale();
        QStringList left = QDir(paths.backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& archive : archives) {
            left.removeOne(QFileInfo(archive).fileName());
        }
        EXPECT_EQ(left, QStringList{}) << trial.toStdString();
        expect_intact(Database(paths.database()), trial);
    }
}

TEST_F(KillTrial, RestoreLeavesOneContentOrTheOtherWhole) {
    for (const Moment& moment : MOMENTS) {
        const Killed killed = run_and_kill(QStringLiteral("restore"), moment);
        const QString trial = name(QStringLiteral("restore"), moment, killed);
        ASSERT_GE(killed.acknowledged, moment.acks) << trial.toStdString();
        const AppPaths paths(killed.root);
        ASSERT_TRUE(Database::is_library_file(paths.database())) << trial.toStdString();
        const Database db(paths.database());
        expect_intact(db, trial);
        QStringList titles;
        for (const quorel::Row& row : db.query(QStringLiteral("SELECT title FROM notes ORDER BY title"))) {
            titles << row.text(QStringLiteral("title"));
        }
        EXPECT_TRUE(titles == trial::restored_titles(0) || titles == trial::restored_titles(1))
            << trial.toStdString() << ": " << titles.join(QStringLiteral(", ")).toStdString();
        const quorel::BackupService backups(paths);
        backups.sweep_stale();
        for (const QString& archive : backups.archives()) {
            EXPECT_NO_THROW(backups.validate(archive)) << trial.toStdString() << " " << archive.toStdString();
        }
    }
}

// The history row is written without waiting for the disk: a killed program still loses none that was
// acknowledged (only a power cut could).
TEST_F(KillTrial, SearchKeepsEveryAcknowledgedHistoryRow) {
    for (const Moment& moment : MOMENTS) {
        const Killed killed = run_and_kill(QStringLiteral("search"), moment);
        const QString trial = name(QStringLiteral("search"), moment, killed);
        ASSERT_GE(killed.acknowledged, moment.acks) << trial.toStdString();
        const Database db(AppPaths(killed.root).database());
        expect_intact(db, trial);
        const quorel::Rows history = db.query(QStringLiteral("SELECT query FROM search_history ORDER BY id"));
        ASSERT_TRUE(history.size() == killed.acknowledged || history.size() == killed.acknowledged + 1)
            << trial.toStdString();
        for (qsizetype i = 0; i < history.size(); ++i) {
            EXPECT_EQ(history[i].text(QStringLiteral("query")), trial::search_query(i + 1)) << trial.toStdString();
        }
    }
}

}  // namespace
