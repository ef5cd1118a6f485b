#include "config/logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quorel::Log;
using quorel::LogLevel;
using quorel::LogRecord;

namespace {

QList<QByteArray> lines(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<QByteArray> result = file.readAll().split('\n');
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    return result;
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override { file_ = quorel::configure_logging(dir_.filePath("logs")); }
    void TearDown() override { Log::set_file({}); }
    QTemporaryDir dir_;
    QString file_;
};

}  // namespace

TEST_F(LoggingTest, RecordHasExactKeysOrderAndSeparators) {
    Log::info("Created pre-migration database backup at /tmp/a — b.db");
    Log::critical("crash", "Unhandled exception", "Traceback\nstd::runtime_error: boom");
    const auto records = lines(file_);
    ASSERT_EQ(records.size(), 2);
    const QByteArray& first = records[0];
    const QRegularExpression shape(
        R"(^\{"timestamp": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?\+00:00", "level": "INFO", "logger": "root", )"
        R"("message": "Created pre-migration database backup at /tmp/a — b.db"\}$)");
    EXPECT_TRUE(shape.match(QString::fromUtf8(first)).hasMatch()) << first.toStdString();
    EXPECT_TRUE(first.contains("\xE2\x80\x94")) << "the em dash is UTF-8, not an escape";

    const auto crash = nlohmann::ordered_json::parse(records[1].toStdString());
    std::vector<std::string> keys;
    for (const auto& item : crash.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"timestamp", "level", "logger", "message", "exception"}));
    EXPECT_EQ(crash["level"], "CRITICAL");
    EXPECT_EQ(crash["logger"], "crash");
    EXPECT_EQ(crash["exception"], "Traceback\nstd::runtime_error: boom");
}

TEST_F(LoggingTest, DebugRecordsAreDropped) {
    Log::write({LogLevel::Debug, "root", "hidden", {}});
    EXPECT_TRUE(lines(file_).isEmpty());
}

TEST_F(LoggingTest, RotatesBeforeReachingTheLimitAndKeepsFiveOldFiles) {
    // Each record is one line; find its length, then fill the file up to just below the boundary.
    const QString message(900, QLatin1Char('x'));
    Log::info(message);
    const qint64 record = QFileInfo(file_).size();
    QFile::resize(file_, 0);
    const qint64 fit = (Log::MAX_BYTES - 1) / record;  // records that keep the size below the limit
    for (qint64 i = 0; i < fit; ++i) {
        Log::info(message);
    }
    EXPECT_EQ(QFileInfo(file_).size(), fit * record);
    EXPECT_FALSE(QFile::exists(file_ + ".1"));
    Log::info(message);  // would reach the limit: goes into a fresh file
    EXPECT_EQ(QFileInfo(file_).size(), record);
    EXPECT_EQ(QFileInfo(file_ + ".1").size(), fit * record);

    for (int generation = 0; generation < 7; ++generation) {
        const qint64 size = QFileInfo(file_).size();
        QFile::resize(file_, Log::MAX_BYTES - 10);  // make the next record cross the boundary
        (void)size;
        Log::info("next generation");
    }
    const QStringList files = QDir(dir_.filePath("logs")).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 6) << files.join(", ").toStdString();
    EXPECT_TRUE(files.contains("quorel-library.log.5"));
    EXPECT_FALSE(files.contains("quorel-library.log.6"));
}
