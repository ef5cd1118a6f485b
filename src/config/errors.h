#pragma once

#include <QString>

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

}  // namespace quorel
