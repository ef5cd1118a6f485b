#pragma once

#include <QString>

#include <mutex>

namespace quorel {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

// One log record before formatting.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString logger = QStringLiteral("root");
    QString message;
    QString exception;  // empty when the record carries no error
};

// Formats a record as one JSON line (without the newline).
class JsonFormatter {
public:
    static QString level_name(LogLevel level);
    QString format(const LogRecord& record) const;
};

// Process-wide JSON-lines log with size rotation. Safe from any thread; each record is written whole.
class Log {
public:
    static constexpr qint64 MAX_BYTES = 2'000'000;
    static constexpr int BACKUP_COUNT = 5;

    // Installs `file` as the only destination. Until then records are dropped.
    static void set_file(const QString& file);
    static QString file();
    static void write(const LogRecord& record);

    static void info(const QString& message) { write({LogLevel::Info, QStringLiteral("root"), message, {}}); }
    static void critical(const QString& logger, const QString& message, const QString& exception) {
        write({LogLevel::Critical, logger, message, exception});
    }
};

// Creates the folder, makes "quorel-library.log" in it the root logger's only destination at INFO,
// and returns the file's path.
QString configure_logging(const QString& log_folder);

}  // namespace quorel
