#include "config/settings_store.h"

#include "config/stored_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

namespace quorel {

namespace {

// Writes all bytes to a file descriptor and forces them to the disk.
void write_and_sync(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("Could not write the settings file: ") + std::strerror(errno));
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        throw std::runtime_error(std::string("Could not write the settings file: ") + std::strerror(errno));
    }
}

QString random_part() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    QString part;
    for (int i = 0; i < 8; ++i) {
        part += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    }
    return part;
}

}  // namespace

ordered_json SettingsStore::defaults() {
    ordered_json d = ordered_json::object();
    d["theme"] = "dark";
    d["font_family"] = "Segoe UI";
    d["font_size"] = 10;
    d["reading_width"] = 820;
    d["line_spacing"] = 1.55;
    d["remember_open_tabs"] = true;
    d["restore_last_session"] = true;
    d["left_panel_width"] = 220;
    d["right_panel_width"] = 290;
    d["right_panel_visible"] = true;
    d["startup_page"] = "Dashboard";
    d["ai_provider"] = "None";
    d["ai_endpoint"] = "http://127.0.0.1:11434";
    d["ai_model"] = "";
    d["only_selected_sources"] = true;
    d["never_send_documents_remotely"] = true;
    d["automatic_backup_frequency"] = "weekly";
    d["backup_retention"] = 10;
    d["include_managed_documents"] = false;
    d["check_for_updates"] = false;
    return d;
}

SettingsStore::SettingsStore(QString path) : path_(std::move(path)), values_(defaults()) { load(); }

void SettingsStore::load() {
    QFile file(path_);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    // nlohmann's parser rejects bytes that are not valid UTF-8 inside strings; the whole file must be UTF-8 too.
    const auto decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes) {
        return;
    }
    // A member nested deeper than any setting is unreadable: keeping (copying, saving) such a value recurses
    // once per level and would overflow the stack. It is dropped while parsing, and the other members merge.
    std::set<std::string> unreadable;
    std::string member;
    ordered_json parsed = ordered_json::parse(
        bytes.constData(), bytes.constData() + bytes.size(),
        [&](int depth, ordered_json::parse_event_t event, ordered_json& value) {
            if (depth == 1 && event == ordered_json::parse_event_t::key) {
                member = value.get<std::string>();
            }
            if (depth > MAX_STORED_JSON_DEPTH) {
                unreadable.insert(member);
                return false;
            }
            return true;
        },
        false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return;
    }
    for (auto& [key, value] : parsed.items()) {
        if (!unreadable.count(key) && !value.is_discarded()) {
            values_[key] = value;
        }
    }
}

ordered_json SettingsStore::get(const std::string& key, const ordered_json& fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : *found;
}

int SettingsStore::sweep_stale(const QString& settings_path) {
    // Only names a save makes: "settings-", eight characters of the random alphabet, ".json".
    static const QRegularExpression temporary(QStringLiteral("^settings-[a-z0-9_]{8}\\.json$"));
    QDir folder = QFileInfo(settings_path).absoluteDir();
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch() && folder.remove(name)) {
            ++removed;
        }
    }
    return removed;
}

void SettingsStore::set(const std::string& key, const ordered_json& value) {
    values_[key] = value;
    save();
}

void SettingsStore::update(const ordered_json& mapping) {
    if (mapping.is_object()) {
        for (const auto& [key, value] : mapping.items()) {
            values_[key] = value;
        }
    }
    save();
}

void SettingsStore::save() const {
    const QFileInfo info(path_);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Could not create the folder " + folder.toStdString());
    }
    const std::string text = values_.dump(2, ' ', false, ordered_json::error_handler_t::replace);

    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + QStringLiteral("/settings-") + random_part() + QStringLiteral(".json");
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            throw std::runtime_error(std::string("Could not write the settings file: ") + std::strerror(errno));
        }
    }
    if (fd < 0) {
        throw std::runtime_error("Could not create a temporary settings file.");
    }
    const QByteArray temporary_name = QFile::encodeName(temporary);
    try {
        write_and_sync(fd, text);
        if (::close(fd) != 0) {
            fd = -1;
            throw std::runtime_error(std::string("Could not write the settings file: ") + std::strerror(errno));
        }
        fd = -1;
        if (::rename(temporary_name.constData(), QFile::encodeName(path_).constData()) != 0) {
            throw std::runtime_error(std::string("Could not replace the settings file: ") + std::strerror(errno));
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary_name.constData());
        throw;
    }
}

QString SettingsStore::get_string(const std::string& key, const QString& fallback) const {
    const ordered_json value = get(key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : fallback;
}

qint64 SettingsStore::get_int(const std::string& key, qint64 fallback) const {
    const ordered_json value = get(key);
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        return static_cast<qint64>(value.get<double>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    return fallback;
}

double SettingsStore::get_double(const std::string& key, double fallback) const {
    const ordered_json value = get(key);
    return value.is_number() ? value.get<double>() : fallback;
}

bool SettingsStore::get_bool(const std::string& key, bool fallback) const {
    const ordered_json value = get(key);
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        return value.get<double>() != 0.0;
    }
    return fallback;
}

void SettingsStore::set_reader_position(qint64 document_id, qint64 position) {
    ordered_json positions = get("reader_positions", ordered_json::object());
    if (!positions.is_object()) {
        positions = ordered_json::object();
    }
    positions[std::to_string(document_id)] = position;
    while (positions.size() > static_cast<size_t>(MAX_READER_POSITIONS)) {
        positions.erase(positions.begin());
    }
    set("reader_positions", positions);
}

}  // namespace quorel
