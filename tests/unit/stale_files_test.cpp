// At every start the sweepers remove what a killed run left in the data folder. They match names only, so a name
// one character off the pattern, with another prefix or in another case is the user's and must stay.
#include "archive/file_copy.h"
#include "backup/backup_service.h"
#include "config/settings_store.h"
#include "services/library_service.h"
#include "support/temp_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorel {
namespace {

using quorel::testing::TempLibrary;

// A link points out of the data folder: to a file holding the entry's bytes, or to a folder.
enum class Kind { File, Folder, LinkToFile, LinkToFolder };

struct Entry {
    QString name;
    Kind kind = Kind::File;
    QByteArray bytes = "left here";
};

struct Sweeper {
    const char* name;
    QString folder;
    std::vector<Entry> swept;
    std::vector<Entry> kept;
    std::function<int()> sweep;
};

void make(const QString& folder, const Entry& entry, const QString& outside) {
    const QString path = QDir(folder).filePath(entry.name);
    switch (entry.kind) {
        case Kind::File: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.write(entry.bytes);
            break;
        }
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
            ASSERT_TRUE(QFile(path + QStringLiteral("/inner/part.db")).open(QIODevice::WriteOnly));
            break;
        case Kind::LinkToFile: {
            QFile target(QDir(outside).filePath(entry.name));
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(entry.bytes);
            target.close();
            ASSERT_TRUE(QFile::link(target.fileName(), path));
            break;
        }
        case Kind::LinkToFolder:
            ASSERT_TRUE(QFile::link(outside, path));
            break;
    }
}

// The name of a managed copy of `bytes`, its hash prefix cut to `hex_digits` digits.
QString copy_name(const TempLibrary& library, const QByteArray& bytes, int hex_digits, const QString& rest) {
    const QString scratch =
        library.write_file(QStringLiteral("scratch-%1").arg(QString::fromLatin1(bytes.toHex())), bytes);
    return LibraryService::file_sha256(scratch).left(hex_digits) + rest;
}

TEST(StaleFilesTest, EachSweeperRemovesOnlyTheNamesItsWriterMakes) {
    TempLibrary library;
    LibraryService documents(library.db(), library.paths());
    const BackupService backups(library.paths());
    const QString settings = library.paths().settings();
    // A folder outside the data folder that links in it point to: a sweep must never empty it.
    const QString outside = library.path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString outside_file = library.write_file(QStringLiteral("outside/keep.txt"), "the user's");
    const int outside_files = 1 + 1;  // keep.txt and the target of the managed folder's link

    const QByteArray orphan = "a copy whose import never committed";
    const QByteArray other = "another file of the user's";
    const Sweeper sweepers[] = {
        {"settings",
         QFileInfo(settings).absolutePath(),
         {{"settings-a1b2c3d4.json"}, {"settings-zz_9zz_9.json"}, {"settings-________.json"}},
         {
             {"settings-a1b2c3d.json"},      // one random character short
             {"settings-a1b2c3d4e.json"},    // one too many
             {"settings-A1B2C3D4.json"},     // not the save's alphabet
             {"settings-a1b2-3d4.json"},     // nor is a hyphen
             {"settings_a1b2c3d4.json"},     // another separator
             {"Settings-a1b2c3d4.json"},     // another case
             {".settings-a1b2c3d4.json"},    // a prefix before the name
             {"my-settings-a1b2c3d4.json"},  // the user's own
             {"settings-a1b2c3d4.json.bak"},
             {"settings-a1b2c3d4.jsonx"},
             {"settings-a1b2c3d4.txt"},
             {"settings-mine.json"},
         },
         [&] { return SettingsStore::sweep_stale(settings); }},
        {"managed copies",
         library.paths().managed_documents(),
         {
             {TEMPORARY_PREFIX + "0123456789abcdef.partial"},
             {TEMPORARY_PREFIX + "x"},
             {copy_name(library, orphan, 12, "-orphan.txt"), Kind::File, orphan},
         },
         {
             {".quorel0123456789abcdef.partial"},  // the prefix one character short
             {"quorel-0123456789abcdef.partial"},  // without its dot
             {".Quorel-0123456789abcdef.partial"},
             {"x.quorel-0123456789abcdef.partial"},
             // Named like a copy of their own bytes, but with a hash prefix one digit off, in capitals, without
             // the hyphen or with nothing after it.
             {copy_name(library, other, 11, "-mine.txt"), Kind::File, other},
             {copy_name(library, other, 13, "-mine.txt"), Kind::File, other},
             {copy_name(library, other, 12, "-mine.txt").toUpper(), Kind::File, other},
             {copy_name(library, other, 12, "_mine.txt"), Kind::File, other},
             {QStringLiteral("my-") + copy_name(library, other, 12, "-mine.txt"), Kind::File, other},
             {copy_name(library, other, 12, "-"), Kind::File, other},
             // The right name for other bytes, and a link to the right bytes.
             {copy_name(library, other, 12, "-lookalike.txt"), Kind::File, "not those bytes"},
             {copy_name(library, orphan, 12, "-link.txt"), Kind::LinkToFile, orphan},
         },
         [&] { return documents.sweep_stale_copies(); }},
        {"backups",
         library.paths().backups(),
         {
             {TEMPORARY_PREFIX + "backup-a1B2c3", Kind::Folder},
             {TEMPORARY_PREFIX + "restore-Zz9yX8", Kind::Folder},
             {TEMPORARY_PREFIX + "x"},
             {".QuorelLibrary-Backup-20240101-000000.zip.1f2e3d4c5b6a7980.partial"},
             {".x.partial"},
             // libzip's own temporary of an archive killed as it closed.
             {".QuorelLibrary-Backup-20240101-000000.zip.1f2e3d4c5b6a7980.partial.aB3dE9"},
             // A link is removed, never followed.
             {TEMPORARY_PREFIX + "backup-link", Kind::LinkToFolder},
         },
         {
             {"QuorelLibrary-Backup-20240101-000000.zip"},
             {"QuorelLibrary-PreRestore-20240101-000000.zip"},
             {".quorel", Kind::Folder},                // the prefix one character short
             {".quorelbackup-a1B2c3", Kind::Folder},   // without its hyphen
             {"quorel-backup-a1B2c3", Kind::Folder},   // without its dot
             {".Quorel-backup-a1B2c3", Kind::Folder},  // another case
             {".X.PARTIAL"},
             {"x.partial"},  // not hidden
             {".partial"},   // nothing between the dots
             {".x.partia"},
             {".x.partial2"},
             {".x.partial.zip"},
             {".x.partial.aB3dE"},  // libzip's suffix one character short
         },
         [&] { return backups.sweep_stale(); }},
    };
    for (const Sweeper& sweeper : sweepers) {
        SCOPED_TRACE(sweeper.name);
        ASSERT_TRUE(QDir().mkpath(sweeper.folder));
        for (const Entry& entry : sweeper.swept) {
            make(sweeper.folder, entry, outside);
        }
        for (const Entry& entry : sweeper.kept) {
            make(sweeper.folder, entry, outside);
        }
        EXPECT_EQ(sweeper.sweep(), static_cast<int>(sweeper.swept.size()));
        for (const Entry& entry : sweeper.swept) {
            EXPECT_FALSE(QFileInfo(QDir(sweeper.folder).filePath(entry.name)).exists() ||
                         QFileInfo(QDir(sweeper.folder).filePath(entry.name)).isSymLink())
                << entry.name.toStdString() << " was left";
        }
        for (const Entry& entry : sweeper.kept) {
            const QFileInfo kept(QDir(sweeper.folder).filePath(entry.name));
            EXPECT_TRUE(kept.exists() || kept.isSymLink()) << entry.name.toStdString() << " was swept";
            if (entry.kind == Kind::Folder) {
                EXPECT_TRUE(QFileInfo::exists(kept.filePath() + QStringLiteral("/inner/part.db")))
                    << entry.name.toStdString() << " was emptied";
            }
        }
        EXPECT_EQ(sweeper.sweep(), 0) << "a second sweep finds nothing";
    }
    EXPECT_TRUE(QFileInfo::exists(outside_file));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files).size(), outside_files);
}

}  // namespace
}  // namespace quorel
