#include "config/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorel::ordered_json;
using quorel::SettingsStore;

namespace {

QByteArray read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList temporary_files(const QString& folder) { return QDir(folder).entryList({"settings-*.json"}, QDir::Files); }

std::vector<std::string> keys(const ordered_json& object) {
    std::vector<std::string> result;
    for (const auto& item : object.items()) {
        result.push_back(item.key());
    }
    return result;
}

}  // namespace

TEST(SettingsStore, DefaultsInOrder) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("config/settings.json"));
    const std::vector<std::string> expected = {"theme",
                                               "font_family",
                                               "font_size",
                                               "reading_width",
                                               "line_spacing",
                                               "remember_open_tabs",
                                               "restore_last_session",
                                               "left_panel_width",
                                               "right_panel_width",
                                               "right_panel_visible",
                                               "startup_page",
                                               "ai_provider",
                                               "ai_endpoint",
                                               "ai_model",
                                               "only_selected_sources",
                                               "never_send_documents_remotely",
                                               "automatic_backup_frequency",
                                               "backup_retention",
                                               "include_managed_documents",
                                               "check_for_updates"};
    EXPECT_EQ(keys(store.as_dict()), expected);
    EXPECT_EQ(store.get("theme"), "dark");
    EXPECT_EQ(store.get("line_spacing"), 1.55);
    EXPECT_TRUE(store.get("open_tabs").is_null());
    EXPECT_EQ(store.get("open_tabs", ordered_json::array()), ordered_json::array());
    EXPECT_FALSE(QFile::exists(dir.filePath("config/settings.json"))) << "nothing is written before a change";
}

TEST(SettingsStore, BrokenFilesYieldExactlyTheDefaults) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"array", "[1, 2, 3]"},
        {"truncated object", "{\"theme\": \"light\", \"font_size\": "},
        {"not UTF-8", "{\"theme\": \"li\xff\xfeght\"}"},
        {"string", "\"light\""},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        write(path, bytes);
        SettingsStore store(path);
        EXPECT_EQ(store.as_dict(), SettingsStore::defaults()) << name;
    }
}

TEST(SettingsStore, MergeKeepsPositionsAndUnknownKeys) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    write(path, R"({"mystery": {"a": 1}, "theme": "light", "open_tabs": ["Library"]})");
    SettingsStore store(path);
    EXPECT_EQ(store.get("theme"), "light");
    auto order = keys(store.as_dict());
    EXPECT_EQ(order.front(), "theme") << "a default keeps its position";
    EXPECT_EQ(order[20], "mystery");
    EXPECT_EQ(order[21], "open_tabs");

    store.set("font_size", 12);
    SettingsStore reread(path);
    EXPECT_EQ(keys(reread.as_dict()), order) << "the unknown key survives a save in its place";
    EXPECT_EQ(reread.get("mystery"), (ordered_json{{"a", 1}}));
    EXPECT_EQ(reread.get("font_size"), 12);
}

TEST(SettingsStore, SaveFormatIsIndentedUtf8WithoutTrailingNewline) {
    QTemporaryDir dir;
    const QString path = dir.filePath("config/settings.json");
    SettingsStore store(path);
    store.set("ai_model", "llama — “test”");
    const QByteArray bytes = read(path);
    EXPECT_TRUE(bytes.startsWith("{\n  \"theme\": \"dark\",\n  \"font_family\": \"Segoe UI\""));
    EXPECT_TRUE(bytes.contains("\"ai_model\": \"llama — “test”\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("}"));
    EXPECT_TRUE(temporary_files(dir.filePath("config")).isEmpty());
}

TEST(SettingsStore, SetThemeWritesFileAndLeavesNoTemporary) {
    QTemporaryDir dir;
    const QString path = dir.filePath("config/settings.json");
    SettingsStore store(path);
    store.set("theme", "light");
    EXPECT_EQ(SettingsStore(path).get("theme"), "light");
    EXPECT_TRUE(temporary_files(dir.filePath("config")).isEmpty());
}

TEST(SettingsStore, FailedSaveKeepsOldFileAndRemovesTemporary) {
    QTemporaryDir dir;
    // The settings path is a non-empty folder, so the final rename fails.
    const QString path = dir.filePath("settings.json");
    QDir().mkpath(path + "/inside");
    SettingsStore store(path);
    EXPECT_THROW(store.set("theme", "light"), std::runtime_error);
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(SettingsStore, UpdateMergesAndSavesOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    SettingsStore store(path);
    store.update({{"left_panel_width", 240}, {"open_tabs", {"Dashboard", "Library"}}, {"sidebar_collapsed", true}});
    SettingsStore reread(path);
    EXPECT_EQ(reread.get_int("left_panel_width"), 240);
    EXPECT_TRUE(reread.get_bool("sidebar_collapsed"));
    EXPECT_EQ(reread.get("open_tabs").size(), 2u);
}

TEST(SettingsStore, ReaderPositionsDropFirstInserted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    SettingsStore store(path);
    ordered_json initial = ordered_json::object();
    for (int id = 1; id <= 200; ++id) {
        initial[std::to_string(id)] = id * 10;
    }
    store.set("reader_positions", initial);
    store.set_reader_position(1, 999);  // re-read of the first: keeps its place
    store.set_reader_position(201, 5);
    const ordered_json positions = SettingsStore(path).get("reader_positions");
    ASSERT_EQ(positions.size(), 200u);
    EXPECT_FALSE(positions.contains("1")) << "the first inserted goes even though it was read last";
    EXPECT_EQ(positions.begin().key(), "2");
    EXPECT_EQ(positions["201"], 5);
}

TEST(SettingsStore, AMemberNestedTooDeepIsDroppedAndTheOthersMerge) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const int levels = 200000;
    write(path, QByteArray(R"({"theme": "light", "mystery": )") + QByteArray(levels, '[') + QByteArray(levels, ']') +
                    R"(, "font_size": 14, "open_tabs": ["Library"]})");
    SettingsStore store(path);
    EXPECT_EQ(store.get("theme"), "light");
    EXPECT_EQ(store.get("font_size"), 14);
    EXPECT_EQ(store.get("open_tabs"), ordered_json::array({"Library"}));
    EXPECT_TRUE(store.get("mystery").is_null());
    store.set("ai_model", "m");  // saving must not meet the deep value
    EXPECT_FALSE(SettingsStore(path).as_dict().contains("mystery"));
}

TEST(SettingsStore, SweepRemovesOnlyTheTemporariesOfASave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("config/settings.json");
    write(path, R"({"theme": "light"})");
    const QStringList left = {"settings-a1b2c3d4.json", "settings-zz_9zz_9.json"};
    const QStringList kept = {"settings.json", "settings-mine.json", "settings-a1b2c3d4.json.bak", "notes.json"};
    for (const QString& name : left + kept) {
        if (name != "settings.json") {
            write(dir.filePath("config/" + name), "{}");
        }
    }
    EXPECT_EQ(SettingsStore::sweep_stale(path), 2);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(QDir(dir.filePath("config")).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(SettingsStore(path).get("theme"), "light");
}
