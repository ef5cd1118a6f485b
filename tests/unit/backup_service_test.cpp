#include "backup/backup_service.h"

#include "archive/zip_archive.h"
#include "config/database_error.h"
#include "support/failure_of.h"
#include "support/file_bytes.h"
#include "support/scoped_temp_path.h"
#include "support/temp_library.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace quorel {
namespace {

using namespace std::chrono_literals;
using testing::TempLibrary;
using time_point = std::chrono::system_clock::time_point;

// Archive names and the schedule follow local time; fix the zone (with a daylight-saving change) before main()
// starts the application and the tests.
const bool IN_BERLIN_TIME = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

// A moment given in the local time zone (the tests run in Europe/Berlin, see above).
time_point local(int year, int month, int day, int hour, int minute, int second, int micros = 0) {
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::systemTimeZone());
    return time_point(std::chrono::milliseconds(moment.toMSecsSinceEpoch())) + std::chrono::microseconds(micros);
}

QDateTime as_qt(time_point moment) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count());
}

using quorel::testing::failure_of;
using quorel::testing::read_bytes;
using quorel::testing::write_bytes;

void set_modified(const QString& path, time_point moment) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(as_qt(moment), QFileDevice::FileModificationTime));
}

// Every file below `folder`, relative to it, with its bytes.
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), read_bytes(path));
    }
    return files;
}

QStringList file_names(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

QStringList note_titles(const Database& db) {
    QStringList titles;
    for (const Row& row : db.query(QStringLiteral("SELECT title FROM notes ORDER BY id"))) {
        titles.append(row.text(QStringLiteral("title")));
    }
    return titles;
}

QString integrity(const Database& db) {
    return db.one(QStringLiteral("PRAGMA integrity_check"))->values().value(0).toString();
}

// Flips a byte in the middle of an entry's stored data.
void damage_entry(const QString& archive, const QByteArray& entry) {
    QByteArray data = read_bytes(archive);
    auto le16 = [&](qsizetype at) { return quint16(quint8(data[at])) | quint16(quint8(data[at + 1])) << 8; };
    auto le32 = [&](qsizetype at) { return quint32(le16(at)) | quint32(le16(at + 2)) << 16; };
    for (qsizetype pos = data.indexOf("PK\x03\x04"); pos >= 0; pos = data.indexOf("PK\x03\x04", pos + 4)) {
        const quint16 name_length = le16(pos + 26);
        if (data.mid(pos + 30, name_length) == entry) {
            const qsizetype start = pos + 30 + name_length + le16(pos + 28);
            data[start + le32(pos + 18) / 2] = char(data[start + le32(pos + 18) / 2] ^ 0x5a);
            write_bytes(archive, data);
            return;
        }
    }
    FAIL() << "no entry " << entry.toStdString();
}

// A ZIP archive written byte by byte: `stored` entries as they are, then one entry of `zeros` zero bytes deflated
// as a bomb is (one flushed block of a MiB of zeros repeated, about a thousandth of the size), so that a
// gigabyte-sized entry costs a megabyte and no time to make.
QByteArray zip_with_zero_bomb(const QList<std::pair<QByteArray, QByteArray>>& stored, const QByteArray& bomb_name,
                              quint32 zero_mebibytes) {
    QByteArray block;
    {
        const QByteArray mebibyte(1 << 20, '\0');
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray out(1 << 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mebibyte.constData()));
        z.avail_in = static_cast<uInt>(mebibyte.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        block = out.left(out.size() - static_cast<qsizetype>(z.avail_out));
        deflateEnd(&z);
    }
    const uLong block_crc = crc32(0, reinterpret_cast<const Bytef*>(QByteArray(1 << 20, '\0').constData()), 1 << 20);
    uLong bomb_crc = 0;
    QByteArray bomb_data;
    for (quint32 i = 0; i < zero_mebibytes; ++i) {
        bomb_crc = i == 0 ? block_crc : crc32_combine(bomb_crc, block_crc, 1 << 20);
        bomb_data += block;
    }
    bomb_data += QByteArray("\x03\x00", 2);  // the final, empty block

    struct Entry {
        QByteArray name;
        QByteArray data;
        quint16 method;
        quint32 crc;
        quint32 size;
    };
    QList<Entry> entries;
    for (const auto& [name, data] : stored) {
        entries.append({name, data, 0,
                        static_cast<quint32>(
                            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()))),
                        static_cast<quint32>(data.size())});
    }
    entries.append({bomb_name, bomb_data, 8, static_cast<quint32>(bomb_crc), zero_mebibytes << 20});

    auto le = [](QByteArray& out, quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    QByteArray zip;
    QByteArray directory;
    for (const Entry& e : entries) {
        const qsizetype offset = zip.size();
        for (QByteArray* header : {&zip, &directory}) {
            const bool central = header == &directory;
            *header += central ? QByteArray("PK\x01\x02", 4) : QByteArray("PK\x03\x04", 4);
            if (central) {
                le(*header, 20, 2);  // made by
            }
            le(*header, 20, 2);  // version needed
            le(*header, 0, 2);   // flags
            le(*header, e.method, 2);
            le(*header, 0, 4);  // time and date
            le(*header, e.crc, 4);
            le(*header, static_cast<quint64>(e.data.size()), 4);
            le(*header, e.size, 4);
            le(*header, static_cast<quint64>(e.name.size()), 2);
            le(*header, 0, 2);  // extra field
            if (central) {
                le(*header, 0, 2 + 2 + 2 + 4);  // comment, disk, internal and external attributes
                le(*header, static_cast<quint64>(offset), 4);
            }
            *header += e.name;
        }
        zip += e.data;
    }
    const qsizetype directory_offset = zip.size();
    zip += directory;
    zip += QByteArray("PK\x05\x06", 4);
    le(zip, 0, 4);
    le(zip, static_cast<quint64>(entries.size()), 2);
    le(zip, static_cast<quint64>(entries.size()), 2);
    le(zip, static_cast<quint64>(directory.size()), 4);
    le(zip, static_cast<quint64>(directory_offset), 4);
    le(zip, 0, 2);
    return zip;
}

// The largest file below `folder`, in bytes.
qint64 largest_file(const QString& folder) {
    qint64 largest = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        largest = std::max(largest, QFileInfo(it.next()).size());
    }
    return largest;
}

using quorel::testing::ScopedTempPath;

class BackupServiceTest : public ::testing::Test {
protected:
    BackupService service() {
        return BackupService(lib_.paths(), [this] { return now_; });
    }

    void add_note(const QString& title) {
        lib_.db().execute(QStringLiteral("INSERT INTO notes (title, body) VALUES (?, ?)"),
                          {title, QStringLiteral("…")});
    }

    QString backups() { return lib_.paths().backups(); }

    // A stand-in archive file (prune and the schedule never open it).
    QString placeholder(const QString& name, time_point modified) {
        const QString path = QDir(backups()).filePath(name);
        write_bytes(path, "PK placeholder");
        set_modified(path, modified);
        return path;
    }

    // What a failed operation must leave alone.
    struct LiveData {
        QStringList notes;
        QByteArray settings;
        QMap<QString, QByteArray> managed;
        QStringList backups;
        bool operator==(const LiveData&) const = default;
    };
    LiveData live() {
        return {note_titles(lib_.db()), read_bytes(lib_.paths().settings()), tree(lib_.paths().managed_documents()),
                file_names(backups())};
    }

    TempLibrary lib_;
    time_point now_ = local(2026, 3, 14, 9, 5, 7, 123456);
};

TEST_F(BackupServiceTest, CreateWritesTheDatabaseManifestAndSettingsCompressed) {
    add_note(QStringLiteral("Nicene Creed"));
    write_bytes(lib_.paths().settings(), R"({"theme": "light", "font_family": "Gentium"})");
    write_bytes(QDir(lib_.paths().managed_documents()).filePath("0123456789ab-Tome.pdf"), "%PDF-1.4");

    const QString archive = service().create();
    EXPECT_EQ(archive, QDir(backups()).filePath(QStringLiteral("QuorelLibrary-Backup-20260314-090507.zip")));
    EXPECT_EQ(file_names(backups()), QStringList{QStringLiteral("QuorelLibrary-Backup-20260314-090507.zip")});

    const ZipArchive reader = ZipArchive::open(archive, QStringLiteral("test"));
    EXPECT_EQ(reader.entry_names(), (QStringList{QStringLiteral("quorel_library.db"), QStringLiteral("manifest.json"),
                                                 QStringLiteral("settings.json")}));
    int error = 0;
    zip_t* raw = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(raw, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(raw, 0); ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(raw, static_cast<zip_uint64_t>(i), 0, &stat), 0);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
    }
    zip_discard(raw);

    const ScopedTempPath scratch;
    reader.extract_all(scratch.path());
    EXPECT_EQ(read_bytes(scratch.path() + "/manifest.json"),
              QByteArray("{\n"
                         "  \"application\": \"Quorel Library\",\n"
                         "  \"version\": 1,\n"
                         "  \"created_at\": \"2026-03-14T08:05:07.123456+00:00\",\n"
                         "  \"includes_managed_documents\": false\n"
                         "}"));
    EXPECT_EQ(read_bytes(scratch.path() + "/settings.json"), read_bytes(lib_.paths().settings()));
    const Database copy(scratch.path() + "/quorel_library.db");
    EXPECT_EQ(note_titles(copy), QStringList{QStringLiteral("Nicene Creed")});
    EXPECT_EQ(integrity(copy), QStringLiteral("ok"));

    const nlohmann::ordered_json manifest = service().validate(archive);
    EXPECT_EQ(manifest.dump(),
              R"({"application":"Quorel Library","version":1,)"
              R"("created_at":"2026-03-14T08:05:07.123456+00:00","includes_managed_documents":false})");
}

TEST(BackupTimestampTest, ManifestTimeIsUtcWithMicrosecondsUnlessZero) {
    const time_point whole = time_point(std::chrono::seconds(1'773'475'507));  // 2026-03-14 08:05:07 UTC
    EXPECT_EQ(BackupService::iso_utc(whole), QStringLiteral("2026-03-14T08:05:07+00:00"));
    EXPECT_EQ(BackupService::iso_utc(whole + 5us), QStringLiteral("2026-03-14T08:05:07.000005+00:00"));
    EXPECT_EQ(BackupService::iso_utc(whole + 250ms), QStringLiteral("2026-03-14T08:05:07.250000+00:00"));
}

TEST_F(BackupServiceTest, ASecondBackupInTheSameSecondFailsAndLeavesTheFirst) {
    const QString first = service().create();
    const QByteArray bytes = read_bytes(first);
    try {
        service().create();
        FAIL() << "second backup was written";
    } catch (const BackupExistsError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("A backup with this filename already exists."));
    }
    EXPECT_EQ(read_bytes(first), bytes);
    EXPECT_EQ(file_names(backups()), QStringList{QFileInfo(first).fileName()});
}

TEST_F(BackupServiceTest, AFailedBackupLeavesNoArchiveAndNoTemporaryFolder) {
    QTemporaryDir other_root;
    const AppPaths other(other_root.path());
    other.ensure();
    write_bytes(other.database(), QByteArray(8192, 'x'));  // not a database
    const ScopedTempPath scratch;

    EXPECT_THROW(BackupService(other).create(), DatabaseError);
    EXPECT_TRUE(file_names(other.backups()).isEmpty());
    EXPECT_TRUE(tree(scratch.sandbox()).isEmpty());
}

TEST_F(BackupServiceTest, ABackupTakenWhileAnotherConnectionWritesRestoresIntact) {
    add_note(QStringLiteral("Before"));
    std::atomic_bool stop{false};
    std::atomic_int commits{0};
    std::thread writer([&] {
        const Database db(lib_.paths().database());
        while (!stop) {
            db.connect([&](Connection& c) {
                for (int i = 0; i < 10; ++i) {
                    c.execute(QStringLiteral("INSERT INTO notes (title, body) VALUES (?, ?)"),
                              {QStringLiteral("Batch %1").arg(commits.load()), QString(4000, QLatin1Char('w'))});
                }
            });
            ++commits;
        }
    });
    while (commits < 30) {
        std::this_thread::sleep_for(1ms);
    }
    const QString archive = service().create();
    stop = true;
    writer.join();

    now_ += 1s;
    service().restore(archive);
    const qint64 restored = lib_.db().one(QStringLiteral("SELECT COUNT(*) AS n FROM notes"))->integer("n");
    EXPECT_EQ(integrity(lib_.db()), QStringLiteral("ok"));
    EXPECT_GE(restored, 1 + 30 * 10);
    // Only whole transactions of ten rows, plus the first note.
    EXPECT_EQ((restored - 1) % 10, 0);
    EXPECT_LT(restored, 1 + commits.load() * 10 + 1);
}

TEST_F(BackupServiceTest, RestoreReplacesTheDataAfterASafetyCopyAndBeatsOpenConnectionsAndAStaleLog) {
    add_note(QStringLiteral("Kept"));
    const QByteArray settings = R"({"theme": "light"})";
    write_bytes(lib_.paths().settings(), settings);
    const QString archive = service().create();

    add_note(QStringLiteral("Added later"));
    write_bytes(lib_.paths().settings(), R"({"theme": "dark"})");
    // An open connection whose writes stay in the write-ahead log.
    sqlite3* open = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(lib_.paths().database()).constData(), &open), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(open,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "INSERT INTO notes (title, body) VALUES ('In the log', '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(QFileInfo(lib_.paths().database() + "-wal").size(), 0);

    now_ += 60s;
    service().restore(archive);

    QStringList seen;
    sqlite3_exec(
        open, "SELECT title FROM notes ORDER BY id",
        [](void* out, int, char** values, char**) {
            static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0]));
            return 0;
        },
        &seen, nullptr);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Kept")});
    sqlite3_close(open);

    EXPECT_EQ(note_titles(lib_.db()), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(integrity(lib_.db()), QStringLiteral("ok"));
    EXPECT_EQ(read_bytes(lib_.paths().settings()), settings);

    const QString safety = QDir(backups()).filePath(QStringLiteral("QuorelLibrary-PreRestore-20260314-090607.zip"));
    ASSERT_TRUE(QFileInfo::exists(safety));
    EXPECT_FALSE(service().validate(safety)["includes_managed_documents"].get<bool>());
    const ScopedTempPath scratch;
    ZipArchive::open(safety, QStringLiteral("test")).extract_all(scratch.path());
    EXPECT_EQ(note_titles(Database(scratch.path() + "/quorel_library.db")),
              (QStringList{QStringLiteral("Kept"), QStringLiteral("Added later"), QStringLiteral("In the log")}));
    EXPECT_EQ(read_bytes(scratch.path() + "/settings.json"), QByteArray(R"({"theme": "dark"})"));
}

TEST_F(BackupServiceTest, ManagedDocumentsTravelUnderManagedLibraryAndRestoreWithoutDeletingOthers) {
    const QDir managed(lib_.paths().managed_documents());
    write_bytes(managed.filePath("0123456789ab-Confessions.pdf"), "%PDF-1.7 confessions");
    write_bytes(managed.filePath("course/week 1/notes.txt"), "week one");
    write_bytes(managed.filePath(QStringLiteral("fedcba012345-Théologie — ΘΕΟΣ.txt")), "logos");

    const QString archive = service().create({}, true);
    const QStringList entries = ZipArchive::open(archive, QStringLiteral("test")).entry_names();
    EXPECT_TRUE(entries.contains(QStringLiteral("managed-library/0123456789ab-Confessions.pdf")));
    EXPECT_TRUE(entries.contains(QStringLiteral("managed-library/course/week 1/notes.txt")));
    EXPECT_TRUE(entries.contains(QStringLiteral("managed-library/fedcba012345-Théologie — ΘΕΟΣ.txt")));
    EXPECT_TRUE(service().validate(archive)["includes_managed_documents"].get<bool>());

    QFile::remove(managed.filePath("course/week 1/notes.txt"));
    QFile::remove(managed.filePath(QStringLiteral("fedcba012345-Théologie — ΘΕΟΣ.txt")));
    write_bytes(managed.filePath("0123456789ab-Confessions.pdf"), "changed");
    write_bytes(managed.filePath("fedcba987654-Other.epub"), "other");
    now_ += 1s;
    service().restore(archive);

    EXPECT_EQ(tree(managed.path()), (QMap<QString, QByteArray>{
                                        {QStringLiteral("0123456789ab-Confessions.pdf"), "%PDF-1.7 confessions"},
                                        {QStringLiteral("course/week 1/notes.txt"), "week one"},
                                        {QStringLiteral("fedcba012345-Théologie — ΘΕΟΣ.txt"), "logos"},
                                        {QStringLiteral("fedcba987654-Other.epub"), "other"},
                                    }));
    // The safety copy holds no managed documents.
    const QString safety = QDir(backups()).filePath(QStringLiteral("QuorelLibrary-PreRestore-20260314-090508.zip"));
    EXPECT_EQ(ZipArchive::open(safety, QStringLiteral("test")).entry_names().filter(QStringLiteral("managed-library/")),
              QStringList());
}

TEST_F(BackupServiceTest, BadArchivesFailWithTheirMessageAndChangeNothing) {
    add_note(QStringLiteral("Live"));
    write_bytes(lib_.paths().settings(), R"({"theme": "light"})");
    write_bytes(QDir(lib_.paths().managed_documents()).filePath("aa-Live.txt"), "live");
    const QString good = service().create();
    const ScopedTempPath scratch;
    ZipArchive::open(good, QStringLiteral("test")).extract_all(scratch.path());
    const QString db = scratch.path() + "/quorel_library.db";
    const QByteArray manifest = read_bytes(scratch.path() + "/manifest.json");

    auto build = [&](const QString& name, const std::function<void(ZipArchive&)>& fill) {
        const QString path = lib_.path("incoming/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        ZipArchive writer = ZipArchive::create(path);
        fill(writer);
        writer.close();
        return path;
    };
    const QString damaged_db = build("damaged-db.zip", [&](ZipArchive& w) {
        w.add_file("quorel_library.db", db);
        w.add_bytes("manifest.json", manifest);
    });
    damage_entry(damaged_db, "quorel_library.db");
    const QString damaged_manifest = build("damaged-manifest.zip", [&](ZipArchive& w) {
        w.add_file("quorel_library.db", db);
        w.add_bytes("manifest.json", manifest, ZipArchive::Compression::Store);
        w.add_bytes("managed-library/zz.txt", "zz");
    });
    damage_entry(damaged_manifest, "manifest.json");
    const QString truncated = lib_.path("incoming/truncated.zip");
    write_bytes(truncated, read_bytes(good).left(read_bytes(good).size() / 2));

    const QString invalid = QStringLiteral("Not a valid Quorel Library backup.");
    const struct {
        const char* label;
        QString archive;
        QString message;  // exact, or a prefix when ending in "…"
    } cases[] = {
        {"not a zip", lib_.write_file("incoming/notes.zip", "These are my notes, not an archive.\n"),
         QStringLiteral("Could not open notes.zip as a ZIP archive…")},
        {"empty file", lib_.write_file("incoming/empty.zip", ""), QStringLiteral("Could not open empty.zip as a ZIP…")},
        {"truncated", truncated, QStringLiteral("Could not open truncated.zip as a ZIP archive…")},
        {"missing file", lib_.path("incoming/absent.zip"),
         QStringLiteral("Could not open absent.zip as a ZIP archive…")},
        {"no manifest", build("no-manifest.zip", [&](ZipArchive& w) { w.add_file("quorel_library.db", db); }), invalid},
        {"no database", build("no-db.zip", [&](ZipArchive& w) { w.add_bytes("manifest.json", manifest); }), invalid},
        {"database in a folder",
         build("nested.zip",
               [&](ZipArchive& w) {
                   w.add_file("backup/quorel_library.db", db);
                   w.add_bytes("backup/manifest.json", manifest);
               }),
         invalid},
        {"damaged database", damaged_db, QStringLiteral("Backup archive is corrupt at quorel_library.db.")},
        {"damaged manifest", damaged_manifest, QStringLiteral("Backup archive is corrupt at manifest.json.")},
        {"manifest not JSON",
         build("bad-manifest.zip",
               [&](ZipArchive& w) {
                   w.add_file("quorel_library.db", db);
                   w.add_bytes("manifest.json", "{\"application\": ");
               }),
         QStringLiteral("The backup manifest cannot be read: …")},
    };

    const LiveData before = live();
    for (const auto& c : cases) {
        for (const bool restoring : {false, true}) {
            QString message = QStringLiteral("(no error)");
            try {
                if (restoring) {
                    service().restore(c.archive);
                } else {
                    service().validate(c.archive);
                }
            } catch (const BackupError& error) {
                message = error.message();
            }
            if (c.message.endsWith(QChar(0x2026))) {
                EXPECT_TRUE(message.startsWith(c.message.chopped(1))) << c.label << ": " << message.toStdString();
            } else {
                EXPECT_EQ(message, c.message) << c.label;
            }
        }
        EXPECT_TRUE(live() == before) << c.label;
    }
}

TEST_F(BackupServiceTest, AnArchiveOfANewerFormatIsRefusedAndTheLibraryIsUntouched) {
    add_note(QStringLiteral("In the backup"));
    const QString good = service().create();
    const ScopedTempPath scratch;
    ZipArchive::open(good, QStringLiteral("test")).extract_all(scratch.path());
    QFile::remove(good);
    add_note(QStringLiteral("Written later"));
    write_bytes(lib_.paths().settings(), R"({"theme": "light"})");
    write_bytes(QDir(lib_.paths().managed_documents()).filePath("aa-Live.txt"), "live");

    const QString newer = QStringLiteral(
        "This backup was made by a newer version of Quorel Library (archive format "
        "%1). Update the program to restore it.");
    const struct {
        const char* label;
        QByteArray version;  // the manifest's "version" as JSON; empty: none
        QString message;     // empty: the archive is accepted
    } cases[] = {
        {"the next format", "2", newer.arg(2)},
        {"beyond any signed number", "18446744073709551615", newer.arg(QStringLiteral("18446744073709551615"))},
        {"this program's format", "1", {}},
        {"no version at all", {}, {}},
    };
    for (const auto& c : cases) {
        const QString archive = lib_.path(QStringLiteral("incoming/%1.zip").arg(c.label));
        QDir().mkpath(QFileInfo(archive).absolutePath());
        {
            ZipArchive writer = ZipArchive::create(archive);
            writer.add_file("quorel_library.db", scratch.path() + "/quorel_library.db");
            writer.add_bytes("manifest.json", c.version.isEmpty() ? QByteArray(R"({"application": "Quorel Library"})")
                                                                  : R"({"application": "Quorel Library", "version": )" +
                                                                        c.version + "}");
            writer.close();
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(failure_of([&] { service().validate(archive); }), QStringLiteral("<no failure>")) << c.label;
            continue;
        }
        const LiveData before = live();
        EXPECT_EQ(failure_of([&] { service().validate(archive); }), c.message) << c.label;
        EXPECT_EQ(failure_of([&] { service().restore(archive); }), c.message) << c.label;
        // Refused before the safety copy: the live notes, settings and managed copies stay, no archive is added.
        EXPECT_TRUE(live() == before) << c.label;
        EXPECT_EQ(note_titles(lib_.db()),
                  (QStringList{QStringLiteral("In the backup"), QStringLiteral("Written later")}))
            << c.label;
    }
}

TEST_F(BackupServiceTest, ADatabaseEntryThatIsNotADatabaseLeavesTheLiveDatabaseAlone) {
    add_note(QStringLiteral("Live"));
    const QString good = service().create();
    const ScopedTempPath scratch;
    ZipArchive::open(good, QStringLiteral("test")).extract_all(scratch.path());
    const QString archive = lib_.path("garbage-db.zip");
    {
        ZipArchive writer = ZipArchive::create(archive);
        writer.add_bytes("quorel_library.db", QByteArray(4096, 'g'));
        writer.add_file("manifest.json", scratch.path() + "/manifest.json");
        writer.close();
    }
    now_ += 1s;
    EXPECT_THROW(service().restore(archive), BackupError);
    EXPECT_EQ(note_titles(lib_.db()), QStringList{QStringLiteral("Live")});
    EXPECT_EQ(integrity(lib_.db()), QStringLiteral("ok"));
}

TEST(ConfinedEntryPathTest, NamesAreMadeRelativeWithoutParentParts) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("quorel_library.db"), QStringLiteral("quorel_library.db")},
        {QStringLiteral("managed-library/sub/a.pdf"), QStringLiteral("managed-library/sub/a.pdf")},
        {QStringLiteral("../../../outside.txt"), QStringLiteral("outside.txt")},
        {QStringLiteral("managed-library/../../climb.txt"), QStringLiteral("managed-library/climb.txt")},
        {QStringLiteral("/etc/absolute.txt"), QStringLiteral("etc/absolute.txt")},
        {QStringLiteral("C:\\Windows\\drive.txt"), QStringLiteral("Windows/drive.txt")},
        {QStringLiteral("D:relative.txt"), QStringLiteral("relative.txt")},
        {QStringLiteral("..\\..\\back.txt"), QStringLiteral("back.txt")},
        {QStringLiteral("./a/./b/"), QStringLiteral("a/b")},
        {QStringLiteral("../.."), QString()},
        {QStringLiteral("..."), QStringLiteral("...")},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ZipArchive::confined_entry_path(name), expected) << name.toStdString();
    }
}

TEST_F(BackupServiceTest, EntriesClimbingOutOfTheFolderLandInsideIt) {
    const QString good = service().create();
    const ScopedTempPath scratch;
    const QString parts = scratch.sandbox() + "/parts";
    ZipArchive::open(good, QStringLiteral("test")).extract_all(parts);

    const QString archive = lib_.path("climbing.zip");
    {
        ZipArchive writer = ZipArchive::create(archive);
        writer.add_file("quorel_library.db", parts + "/quorel_library.db");
        writer.add_file("manifest.json", parts + "/manifest.json");
        writer.add_bytes("../../../outside.txt", "1");
        writer.add_bytes("/absolute/evil.txt", "2");
        writer.add_bytes("C:\\drive\\evil.txt", "3");
        writer.add_bytes("managed-library/../../climb.txt", "4");
        writer.close();
    }

    // Straight extraction: everything stays below the target folder.
    const QString target = scratch.sandbox() + "/a/b/c/target";
    ZipArchive::open(archive, QStringLiteral("test")).extract_all(target);
    QStringList outside;
    for (const QString& file : tree(scratch.sandbox()).keys()) {
        if (!file.startsWith(QLatin1String("a/b/c/target/")) && !file.startsWith(QLatin1String("parts/"))) {
            outside.append(file);
        }
    }
    EXPECT_EQ(outside, QStringList());
    EXPECT_EQ(read_bytes(target + "/outside.txt"), "1");
    EXPECT_EQ(read_bytes(target + "/absolute/evil.txt"), "2");
    EXPECT_EQ(read_bytes(target + "/drive/evil.txt"), "3");
    EXPECT_EQ(read_bytes(target + "/managed-library/climb.txt"), "4");

    // Through a restore: the temporary folder below TMPDIR is removed again, nothing lands beside it, and
    // the climbing managed entry ends up inside the managed documents folder.
    QDir(scratch.sandbox() + "/a").removeRecursively();
    now_ += 1s;
    service().restore(archive);
    EXPECT_EQ(tree(scratch.path()), (QMap<QString, QByteArray>{}));
    for (const QString& file : tree(scratch.sandbox()).keys()) {
        EXPECT_TRUE(file.startsWith(QLatin1String("parts/"))) << file.toStdString();
    }
    EXPECT_EQ(read_bytes(QDir(lib_.paths().managed_documents()).filePath("climb.txt")), "4");
    EXPECT_FALSE(QFileInfo::exists(lib_.root() + "/outside.txt"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(lib_.root()).absolutePath() + "/outside.txt"));
}

TEST_F(BackupServiceTest, ArchivesAreTheZipFilesOfTheBackupsFolderNewestFirst) {
    const QString older = placeholder("QuorelLibrary-Backup-20260301-100000.zip", now_ - 72h);
    const QString newer = placeholder("QuorelLibrary-Backup-20260313-100000.zip", now_ - 24h);
    const QString safety = placeholder("QuorelLibrary-PreRestore-20260312-100000.zip", now_ - 48h);
    const QString users = placeholder("my own copy.zip", now_ - 120h);
    placeholder("readme.txt", now_);
    placeholder("sub/QuorelLibrary-Backup-20260314-000000.zip", now_);

    EXPECT_EQ(service().archives(), (QStringList{newer, safety, older, users}));
    EXPECT_TRUE(BackupService::is_safety_copy(safety));
    EXPECT_FALSE(BackupService::is_safety_copy(users));

    QDir(backups()).removeRecursively();
    EXPECT_EQ(service().archives(), QStringList());
}

TEST_F(BackupServiceTest, PruneKeepsTheNewestRegularArchivesAndEverySafetyCopy) {
    QStringList regular;
    for (int day = 1; day <= 4; ++day) {
        regular.append(placeholder(QStringLiteral("QuorelLibrary-Backup-2026030%1-120000.zip").arg(day),
                                   now_ - std::chrono::hours(24 * (10 - day))));
    }
    const QString users = placeholder("by hand.zip", now_ - 2400h);
    const QString safety_old = placeholder("QuorelLibrary-PreRestore-20250101-120000.zip", now_ - 9000h);
    const QString safety_new = placeholder("QuorelLibrary-PreRestore-20260310-120000.zip", now_ - 1h);

    EXPECT_EQ(service().prune(0), 0);
    EXPECT_EQ(service().prune(-3), 0);
    EXPECT_EQ(service().archives().size(), 7);

    EXPECT_EQ(service().prune(2), 3);
    EXPECT_EQ(service().archives(), (QStringList{safety_new, regular[3], regular[2], safety_old}));
}

TEST_F(BackupServiceTest, RunScheduledFollowsTheFrequency) {
    const struct {
        const char* frequency;
        bool made;
    } cases[] = {
        {"never", false}, {"hourly", false}, {"", false},     {"weekly", true},
        {"Weekly", true}, {"WEEKLY", true},  {"daily", true}, {"monthly", false},
    };
    placeholder("QuorelLibrary-Backup-20260306-090507.zip", now_ - 24h * 8);
    for (const auto& c : cases) {
        const std::optional<QString> made = service().run_scheduled(QString::fromLatin1(c.frequency));
        EXPECT_EQ(made.has_value(), c.made) << c.frequency;
        if (made) {
            EXPECT_NO_THROW(service().validate(*made));
            QFile::remove(*made);
        }
    }
}

TEST_F(BackupServiceTest, WeeklyBackupIsDueAfterSevenDaysOfTheLocalClock) {
    const QString newest = placeholder("QuorelLibrary-Backup-20260307-100000.zip", now_ - (24h * 6 + 23h));
    // A newer safety copy does not count as a backup.
    placeholder("QuorelLibrary-PreRestore-20260314-080000.zip", now_ - 1h);
    EXPECT_EQ(service().run_scheduled(QStringLiteral("weekly")), std::nullopt);

    set_modified(newest, now_ - 24h * 7);
    const std::optional<QString> made = service().run_scheduled(QStringLiteral("weekly"));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(QFileInfo(*made).fileName(), QStringLiteral("QuorelLibrary-Backup-20260314-090507.zip"));

    // Across the change to summer time, noon to noon a week later is seven days although 167 hours passed.
    QFile::remove(*made);
    now_ = local(2026, 3, 29, 12, 0, 0);
    set_modified(newest, local(2026, 3, 22, 12, 0, 0));
    ASSERT_EQ(now_ - local(2026, 3, 22, 12, 0, 0), 167h);
    EXPECT_TRUE(service().run_scheduled(QStringLiteral("weekly")).has_value());
}

TEST_F(BackupServiceTest, RunScheduledPrunesToTheRetentionAndKeepsSafetyCopies) {
    QStringList regular;  // oldest first
    for (int i = 0; i < 12; ++i) {
        regular.append(
            placeholder(QStringLiteral("QuorelLibrary-Backup-202601%1-120000.zip").arg(i + 1, 2, 10, QLatin1Char('0')),
                        now_ - std::chrono::hours(24 * 60 - 24 * i)));
    }
    QStringList safety;
    for (int i = 0; i < 3; ++i) {
        safety.append(placeholder(QStringLiteral("QuorelLibrary-PreRestore-2025120%1-120000.zip").arg(i + 1),
                                  now_ - std::chrono::hours(24 * 90 - 24 * i)));
    }

    const std::optional<QString> made = service().run_scheduled(QStringLiteral("weekly"), 10);
    ASSERT_TRUE(made.has_value());
    QStringList expected{*made};
    for (int i = 11; i >= 3; --i) {
        expected.append(regular[i]);
    }
    for (int i = 2; i >= 0; --i) {
        expected.append(safety[i]);
    }
    EXPECT_EQ(service().archives(), expected);
}

TEST_F(BackupServiceTest, RunScheduledNeverFails) {
    QTemporaryDir empty_root;
    const AppPaths fresh(empty_root.path());
    EXPECT_EQ(BackupService(fresh).run_scheduled(QStringLiteral("daily")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(fresh.backups()));

    QTemporaryDir broken_root;
    const AppPaths broken(broken_root.path());
    broken.ensure();
    write_bytes(broken.database(), QByteArray(8192, 'x'));
    std::optional<QString> made;
    EXPECT_NO_THROW(made = BackupService(broken).run_scheduled(QStringLiteral("daily")));
    EXPECT_EQ(made, std::nullopt);
    EXPECT_TRUE(file_names(broken.backups()).isEmpty());
}

TEST_F(BackupServiceTest, RestoreRefusesBombsAndNeverWritesThem) {
    add_note(QStringLiteral("Live"));
    const QString good = service().create();
    const ScopedTempPath scratch;
    ZipArchive::open(good, QStringLiteral("test")).extract_all(scratch.path());
    const QList<std::pair<QByteArray, QByteArray>> backup = {
        {"quorel_library.db", read_bytes(scratch.path() + "/quorel_library.db")},
        {"manifest.json", read_bytes(scratch.path() + "/manifest.json")},
    };
    // About 4 GiB of zeros from about 4 MB: an entry nothing uses, and one planted among the managed copies.
    for (const QByteArray& bomb : {QByteArray("unused/padding.bin"), QByteArray("managed-library/planted.pdf")}) {
        SCOPED_TRACE(bomb.toStdString());
        const QString archive = lib_.path("incoming/bomb.zip");
        write_bytes(archive, zip_with_zero_bomb(backup, bomb, 4000));
        ASSERT_LT(QFileInfo(archive).size(), 8 << 20);
        const LiveData before = live();
        for (const bool restoring : {false, true}) {
            try {
                restoring ? service().restore(archive) : void(service().validate(archive));
                ADD_FAILURE() << "accepted";
            } catch (const BackupError& error) {
                EXPECT_TRUE(error.message().endsWith(QStringLiteral("the entry %1 is too large.").arg(bomb)))
                    << error.message().toStdString();
            }
        }
        EXPECT_TRUE(live() == before);
        EXPECT_LT(largest_file(lib_.root()), 64 << 20);
    }
}

TEST_F(BackupServiceTest, RestoreRefusesAnArchiveThatWouldNotFitTheDisk) {
    add_note(QStringLiteral("In the backup"));
    QByteArray document(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < document.size(); ++i) {
        document[i] = static_cast<char>((i * 7919 + (i >> 9) * 104729) & 0xFF);
    }
    write_bytes(QDir(lib_.paths().managed_documents()).filePath("0123456789ab-Large.pdf"), document);
    const QString archive = service().create({}, true);
    add_note(QStringLiteral("Added later"));
    now_ += 1s;

    qint64 free_bytes = 4 << 20;
    QString asked;
    const BackupService tight(
        lib_.paths(), [this] { return now_; },
        [&](const QString& folder) {
            asked = folder;
            return free_bytes;
        });
    const LiveData before = live();
    try {
        tight.restore(archive);
        ADD_FAILURE() << "restored onto a disk without room";
    } catch (const BackupError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The backup needs ")));
        EXPECT_TRUE(error.message().endsWith(QStringLiteral(" MB of free disk space to be restored; 4 MB are free.")))
            << error.message().toStdString();
    }
    EXPECT_TRUE(live() == before) << "no safety copy, nothing replaced";
    EXPECT_TRUE(asked.startsWith(backups())) << asked.toStdString();

    free_bytes = 1LL << 40;
    tight.restore(archive);
    EXPECT_EQ(note_titles(lib_.db()), QStringList{QStringLiteral("In the backup")});
}

TEST_F(BackupServiceTest, RestoreRefusesStoredValuesThatStartUpCouldNotRead) {
    const QString deep = "{\"version\": " + QString(200000, QLatin1Char('[')) + QString(200000, QLatin1Char(']')) + "}";
    lib_.db().execute(QStringLiteral("INSERT INTO app_meta (key, value) VALUES ('starter_library_v1', ?)"), {deep});
    const QString archive = service().create();
    lib_.db().execute(QStringLiteral("DELETE FROM app_meta WHERE key = 'starter_library_v1'"));
    add_note(QStringLiteral("Live"));
    now_ += 1s;
    const LiveData before = live();
    EXPECT_EQ(failure_of([&] { service().restore(archive); }),
              QStringLiteral("Not a valid Quorel Library backup: its stored value starter_library_v1 cannot be read."));
    EXPECT_TRUE(live() == before);
}

}  // namespace
}  // namespace quorel
