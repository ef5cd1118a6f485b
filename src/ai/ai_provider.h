#pragma once

#include "ai/provider_config.h"
#include "config/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>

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

// A chat model server client. `chat` sends one POST and blocks until the whole answer has arrived or the
// time-out has passed. It runs a local event loop of its own, so it may be called from any thread that has
// no event loop running (a worker thread), as long as a QCoreApplication exists.
class AIProvider {
public:
    static constexpr std::chrono::milliseconds REQUEST_TIMEOUT{120'000};

    explicit AIProvider(ProviderConfig config) : config_(std::move(config)) {}
    virtual ~AIProvider() = default;

    const ProviderConfig& config() const { return config_; }

    // Whole-request time-out; REQUEST_TIMEOUT unless changed (tests shorten it).
    std::chrono::milliseconds timeout() const { return timeout_; }
    void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // The full address that `chat` posts to.
    virtual QString address() const = 0;

    // The model's answer to `messages`. Throws AIProviderError.
    virtual QString chat(const QList<ChatMessage>& messages) const = 0;

    // The configured endpoint with every trailing "/" removed, followed by `path` (which starts with "/").
    QString join_endpoint(const QString& path) const;

protected:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // POSTs `payload` as JSON (UTF-8, non-ASCII as \u escapes) with "Content-Type: application/json" and
    // `headers`, and returns the parsed response body.
    nlohmann::ordered_json post(const QString& address, const nlohmann::ordered_json& payload,
                                const Headers& headers = {}) const;

    static nlohmann::ordered_json messages_json(const QList<ChatMessage>& messages);

private:
    ProviderConfig config_;
    std::chrono::milliseconds timeout_ = REQUEST_TIMEOUT;
};

}  // namespace quorel
