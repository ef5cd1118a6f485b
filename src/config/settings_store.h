#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace quorel {

using ordered_json = nlohmann::ordered_json;

// The user's preferences and remembered window state: one in-memory mapping that keeps key order,
// rewritten atomically to the settings file on every change.
class SettingsStore {
public:
    static constexpr int MAX_READER_POSITIONS = 200;

    explicit SettingsStore(QString path);

    static ordered_json defaults();

    const QString& path() const { return path_; }

    // Merges the file's object over the mapping; a missing, unreadable or malformed file is ignored.
    void load();
    // The stored value, or `fallback` when the key is absent.
    ordered_json get(const std::string& key, const ordered_json& fallback = nullptr) const;
    void set(const std::string& key, const ordered_json& value);
    // Merges every member of `mapping` (an object) and saves once.
    void update(const ordered_json& mapping);
    ordered_json as_dict() const { return values_; }
    // Writes the file through a temporary "settings-*.json" in the same folder, fsync and rename.
    void save() const;
    // Removes the temporaries a killed save left beside `settings_path`. Call it only while no store saves (at
    // start, under the single-instance lock). Returns how many it removed.
    static int sweep_stale(const QString& settings_path);

    // Convenience readers with the usual conversions; the fallback applies when absent or of another type.
    QString get_string(const std::string& key, const QString& fallback = {}) const;
    qint64 get_int(const std::string& key, qint64 fallback = 0) const;
    double get_double(const std::string& key, double fallback = 0.0) const;
    bool get_bool(const std::string& key, bool fallback = false) const;

    // Stores one reading position, keeping at most MAX_READER_POSITIONS (first inserted dropped first).
    void set_reader_position(qint64 document_id, qint64 position);

private:
    QString path_;
    ordered_json values_;
};

}  // namespace quorel
