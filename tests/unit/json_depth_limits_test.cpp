// Every JSON reader of the core refuses values nested deeper than its limit before building them (copying or
// printing one recurses once per level). The far-too-deep cases live beside each reader; these pin the boundary
// itself: a document exactly at the limit reads, one level more is refused.
#include "archive/zip_archive.h"
#include "backup/backup_service.h"
#include "config/errors.h"
#include "config/settings_store.h"
#include "config/stored_json.h"
#include "services/content_pack_service.h"
#include "services/dataset_reader.h"
#include "support/qt_printers.h"
#include "support/temp_library.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace quorel {
namespace {

using quorel::testing::TempLibrary;

// `levels` nested arrays around one number: a document whose deepest value sits `levels` containers down.
std::string nested(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + "1" + std::string(static_cast<size_t>(levels), ']');
}

// The refusal of `read`, or nothing when it reads the document.
std::optional<QString> refusal_of(const std::function<void()>& read) {
    try {
        read();
    } catch (const InvalidInput& error) {
        return error.message();
    }
    return std::nullopt;
}

QString write_file(const TempLibrary& library, const QString& name, const std::string& text) {
    return library.write_file(name, QByteArray::fromStdString(text));
}

struct Reader {
    const char* name;
    int limit;
    // Reads a document `levels` containers deep (its own top level included): nothing when it was read, else why
    // it was not.
    std::function<std::optional<QString>(TempLibrary&, int levels)> read;
    QString refusal;
};

TEST(JsonDepthLimitTest, EachReaderTakesADocumentAtItsLimitAndRefusesOneLevelMore) {
    const Reader readers[] = {
        {"stored value", 64,
         [](TempLibrary&, int levels) -> std::optional<QString> {
             if (parse_stored_json<nlohmann::json>(nested(levels))) {
                 return std::nullopt;
             }
             return QStringLiteral("unreadable");
         },
         QStringLiteral("unreadable")},
        {"settings file", 64,
         [](TempLibrary& library, int levels) -> std::optional<QString> {
             // Only the deep member is dropped; the others still merge.
             const SettingsStore settings(write_file(library, QStringLiteral("settings.json"),
                                                     R"({"theme": "light", "deep": )" + nested(levels - 1) + "}"));
             EXPECT_EQ(settings.get_string("theme"), QStringLiteral("light"));
             if (settings.get("deep").is_array()) {
                 return std::nullopt;
             }
             return QStringLiteral("dropped");
         },
         QStringLiteral("dropped")},
        {"JSON dataset", 1000,
         [](TempLibrary& library, int levels) {
             // The list and its record are two of the levels.
             const QString path = write_file(library, QStringLiteral("deep.json"),
                                             R"([{"book": "Ruth", "deep": )" + nested(levels - 2) + "}]");
             return refusal_of([&] { EXPECT_EQ(rows_from_file(path).size(), 1); });
         },
         QStringLiteral("The JSON dataset could not be read: it is nested more than 1000 levels deep.")},
        {"content pack", 1000,
         [](TempLibrary& library, int levels) {
             const QString path = write_file(
                 library, QStringLiteral("pack.json"),
                 R"({"name": "Deep", "readings": [{"slug": "deep-one", "title": "T", "url": "https://example.org/t",)"
                 R"( "access_type": "free", "license_note": "Public domain"}], "deep": )" +
                     nested(levels - 1) + "}");
             return refusal_of([&] { load_pack(path); });
         },
         QStringLiteral("That file is not valid JSON: it is nested more than 1000 levels deep.")},
        {"backup manifest", 100,
         [](TempLibrary& library, int levels) {
             const QString path = library.path(QStringLiteral("deep-manifest.zip"));
             QFile::remove(path);
             ZipArchive archive = ZipArchive::create(path);
             archive.add_bytes(BackupService::DATABASE_ENTRY, QByteArrayLiteral("not read by validate"));
             archive.add_bytes(BackupService::MANIFEST_ENTRY,
                               QByteArray::fromStdString(R"({"application": "Quorel Library", "version": 1, "deep": )" +
                                                         nested(levels - 1) + "}"));
             archive.close();
             return refusal_of([&] { BackupService(library.paths()).validate(path); });
         },
         QStringLiteral("The backup manifest cannot be read: it is nested too deeply.")},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        TempLibrary library;
        EXPECT_EQ(reader.read(library, reader.limit), std::nullopt) << "at the limit";
        EXPECT_EQ(reader.read(library, reader.limit + 1), reader.refusal) << "one level more";
    }
}

}  // namespace
}  // namespace quorel
