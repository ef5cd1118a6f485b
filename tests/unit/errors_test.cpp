// failure_sentence is the one place a failure becomes what the user reads: every kind of exception must give its
// finished sentence, and the ones the program did not expect must also reach the log.
#include "config/errors.h"

#include "ai/ai_provider.h"
#include "config/database_error.h"
#include "config/logging.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace quorel {
namespace {

// The records written to `path`, one JSON object a line.
std::vector<nlohmann::json> records(const QString& path) {
    QFile file(path);
    std::vector<nlohmann::json> result;
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            result.push_back(nlohmann::json::parse(line.toStdString()));
        }
    }
    return result;
}

std::exception_ptr raised(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

class FailureSentenceTest : public ::testing::Test {
protected:
    void SetUp() override { log_file_ = configure_logging(dir_.filePath(QStringLiteral("logs"))); }
    void TearDown() override { Log::set_file({}); }
    QTemporaryDir dir_;
    QString log_file_;
};

TEST_F(FailureSentenceTest, EachKindOfFailureGivesItsSentenceAndTheUnexpectedOnesAreLogged) {
    const QString unknown = QStringLiteral("An unknown error occurred.");
    const struct {
        const char* kind;
        std::function<void()> raise;  // empty: no exception at all
        QString sentence;
        const char* logged_message;  // nullptr: nothing is logged
        QString logged_detail;
    } cases[] = {
        {"invalid input",
         [] { throw InvalidInput(QStringLiteral("The title \u201cR\u00f6mer\u201d is taken.")); },
         QStringLiteral("The title \u201cR\u00f6mer\u201d is taken."),
         nullptr,
         {}},
        {"a kind of invalid input",
         [] { throw DuplicateDocumentError(QStringLiteral("That file is already in the library.")); },
         QStringLiteral("That file is already in the library."),
         nullptr,
         {}},
        {"a cancelled request",
         [] { throw AIProviderCancelled(QStringLiteral("The request was cancelled.")); },
         QStringLiteral("The request was cancelled."),
         nullptr,
         {}},
        {"database failure",
         [] { throw DatabaseError(SQLITE_FULL, QStringLiteral("database or disk is full \u2014 f\u00fcr /data")); },
         QStringLiteral("database or disk is full \u2014 f\u00fcr /data"), "Database failure",
         QStringLiteral("database or disk is full \u2014 f\u00fcr /data")},
        {"standard exception in UTF-8",
         [] {
             throw std::runtime_error(
                 "Datei \xc3\xbc"
                 "berf\xc3\xbcllt");
         },
         QStringLiteral("Datei \u00fcberf\u00fcllt"), "Unexpected failure",
         QStringLiteral("Datei \u00fcberf\u00fcllt")},
        {"the library's own exception", [] { throw std::bad_alloc(); }, QStringLiteral("std::bad_alloc"),
         "Unexpected failure", QStringLiteral("std::bad_alloc")},
        {"standard exception that says nothing", [] { throw std::runtime_error(" "); }, unknown, "Unexpected failure",
         QString()},
        {"not a standard exception", [] { throw 7; }, unknown, "Unexpected failure",
         QStringLiteral("an exception of no standard type")},
        {"no exception", {}, unknown, "Unexpected failure", QStringLiteral("no exception was given")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const size_t before = records(log_file_).size();
        const std::exception_ptr error = c.raise ? raised(c.raise) : std::exception_ptr();
        EXPECT_EQ(failure_sentence(error), c.sentence);
        std::vector<nlohmann::json> logged = records(log_file_);
        logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(before));
        if (!c.logged_message) {
            EXPECT_TRUE(logged.empty());
            continue;
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0]["level"], "ERROR");
        EXPECT_EQ(logged[0]["message"], c.logged_message);
        EXPECT_EQ(QString::fromStdString(logged[0].value("exception", std::string())), c.logged_detail);
    }
}

}  // namespace
}  // namespace quorel
