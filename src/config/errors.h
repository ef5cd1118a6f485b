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

// The sentence of a caught failure as a worker reports it: an InvalidInput's or a database failure's message, any
// other error's description, or "Unknown error".
QString failure_sentence(const std::exception_ptr& error);

}  // namespace quorel
