#include "config/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace quorel {

namespace {

struct LogState {
    std::mutex mutex;
    QString path;
    std::FILE* stream = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

QString utc_timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    long fraction = static_cast<long>(micros % 1'000'000);
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%S", &tm);
    QString text = QString::fromLatin1(buffer);
    if (fraction != 0) {
        text += QStringLiteral(".%1").arg(fraction, 6, 10, QLatin1Char('0'));
    }
    return text + QStringLiteral("+00:00");
}

std::string json_string(const QString& value) {
    return nlohmann::json(value.toStdString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void open_stream(LogState& s) { s.stream = std::fopen(QFile::encodeName(s.path).constData(), "ab"); }

// Shifts ".4" to ".5" … the live file to ".1"; the oldest generation is dropped.
void rotate(LogState& s) {
    if (s.stream) {
        std::fclose(s.stream);
        s.stream = nullptr;
    }
    QFile::remove(s.path + QStringLiteral(".%1").arg(Log::BACKUP_COUNT));
    for (int i = Log::BACKUP_COUNT - 1; i >= 1; --i) {
        const QString from = s.path + QStringLiteral(".%1").arg(i);
        if (QFileInfo::exists(from)) {
            QFile::rename(from, s.path + QStringLiteral(".%1").arg(i + 1));
        }
    }
    QFile::rename(s.path, s.path + QStringLiteral(".1"));
    open_stream(s);
}

}  // namespace

QString JsonFormatter::level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return QStringLiteral("DEBUG");
        case LogLevel::Info:
            return QStringLiteral("INFO");
        case LogLevel::Warning:
            return QStringLiteral("WARNING");
        case LogLevel::Error:
            return QStringLiteral("ERROR");
        case LogLevel::Critical:
            return QStringLiteral("CRITICAL");
    }
    return QStringLiteral("INFO");
}

QString JsonFormatter::format(const LogRecord& record) const {
    std::string line = "{\"timestamp\": " + json_string(utc_timestamp());
    line += ", \"level\": " + json_string(level_name(record.level));
    line += ", \"logger\": " + json_string(record.logger);
    line += ", \"message\": " + json_string(record.message);
    if (!record.exception.isEmpty()) {
        line += ", \"exception\": " + json_string(record.exception);
    }
    line += "}";
    return QString::fromStdString(line);
}

void Log::set_file(const QString& file) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.stream) {
        std::fclose(s.stream);
        s.stream = nullptr;
    }
    s.path = file;
    if (!file.isEmpty()) {
        open_stream(s);
    }
}

QString Log::file() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void Log::write(const LogRecord& record) {
    if (static_cast<int>(record.level) < static_cast<int>(LogLevel::Info)) {
        return;
    }
    const QByteArray line = (JsonFormatter().format(record) + QLatin1Char('\n')).toUtf8();
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.stream) {
        return;
    }
    std::fseek(s.stream, 0, SEEK_END);
    const long size = std::ftell(s.stream);
    if (size > 0 && size + line.size() >= MAX_BYTES) {
        rotate(s);
        if (!s.stream) {
            return;
        }
    }
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), s.stream);
    std::fflush(s.stream);
}

QString configure_logging(const QString& log_folder) {
    QDir().mkpath(log_folder);
    QString file = QDir(log_folder).filePath(QStringLiteral("quorel-library.log"));
    Log::set_file(file);
    return file;
}

}  // namespace quorel
