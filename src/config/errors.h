#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace quorel {

// A failure meant for the user: the message is a finished English sentence that pages show as it is.
class InvalidInput : public std::runtime_error {
public:
    explicit InvalidInput(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The same bytes were imported before.
class DuplicateDocumentError : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// A content pack that cannot be read or installed.
class ContentPackError : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// What the user reads when a failure carries no description of its own.
inline const QString UNKNOWN_FAILURE = QStringLiteral("An unknown error occurred.");

// The one place a caught failure becomes the sentence the user reads: an InvalidInput's message, a database
// failure's message, any other standard error's description (UTF-8), or UNKNOWN_FAILURE. Every failure other than
// an InvalidInput is one the program did not expect, so it is also written to the log.
QString failure_sentence(const std::exception_ptr& error);

}  // namespace quorel
