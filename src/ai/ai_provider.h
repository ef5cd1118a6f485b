#pragma once

#include "ai/provider_config.h"
#include "config/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>

namespace quorel {

// One chat message: "role" and "content", sent in that order.
struct ChatMessage {
    QString role;
    QString content;
};

// A request to the model server that failed; the message says what went wrong, as a finished sentence
// the assistant page shows in a toast.
class AIProviderError : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// The request was cancelled by the caller before an answer arrived.
class AIProviderCancelled : public AIProviderError {
public:
    using AIProviderError::AIProviderError;
};

// A chat model server client. `chat` sends one POST and blocks until the whole answer has arrived or the
// time-out has passed. It runs a local event loop of its own, so it may be called from any thread that has
// no event loop running (a worker thread), as long as a QCoreApplication exists.
class AIProvider {
public:
    static constexpr std::chrono::milliseconds REQUEST_TIMEOUT{120'000};
    // A chat answer is text of a few kilobytes; a reply past this is refused unread rather than held in memory.
    static constexpr qint64 MAX_REPLY_BYTES = 16 * 1024 * 1024;
    // Deeper than any answer a model server writes; copying or printing deeper values recurses once per level.
    static constexpr int MAX_REPLY_DEPTH = 100;
    // How often a waiting request looks at the cancel check.
    static constexpr std::chrono::milliseconds CANCEL_POLL{50};

    explicit AIProvider(ProviderConfig config) : config_(std::move(config)) {}
    virtual ~AIProvider() = default;

    const ProviderConfig& config() const { return config_; }

    // Whole-request time-out; REQUEST_TIMEOUT unless changed (tests shorten it).
    std::chrono::milliseconds timeout() const { return timeout_; }
    void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    qint64 max_reply_bytes() const { return max_reply_bytes_; }
    void set_max_reply_bytes(qint64 bytes) { max_reply_bytes_ = bytes; }

    // Asked while a request waits; when it returns true the request is aborted and `chat` throws
    // AIProviderCancelled. Called on the thread that runs `chat`.
    void set_cancel_check(std::function<bool()> check) { cancel_check_ = std::move(check); }

    // The full address that `chat` posts to.
    virtual QString address() const = 0;

    // The model's answer to `messages`. Throws AIProviderError.
    virtual QString chat(const QList<ChatMessage>& messages) const = 0;

    // The configured endpoint with every trailing "/" removed, followed by `path` (which starts with "/").
    QString join_endpoint(const QString& path) const;

protected:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // POSTs `payload` as JSON (UTF-8, non-ASCII as \u escapes) with "Content-Type: application/json" and
    // `headers`, and returns the parsed response body. Only the configured endpoint's scheme, host and port ever
    // receive the request: a redirect elsewhere is refused.
    nlohmann::ordered_json post(const QString& address, const nlohmann::ordered_json& payload,
                                const Headers& headers = {}) const;

    static nlohmann::ordered_json messages_json(const QList<ChatMessage>& messages);

private:
    ProviderConfig config_;
    std::chrono::milliseconds timeout_ = REQUEST_TIMEOUT;
    qint64 max_reply_bytes_ = MAX_REPLY_BYTES;
    std::function<bool()> cancel_check_;
};

}  // namespace quorel
