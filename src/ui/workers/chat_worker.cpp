#include "ui/workers/chat_worker.h"

#include <exception>

namespace quorel {

ChatWorker::ChatWorker(std::unique_ptr<AIProvider> provider, QList<ChatMessage> messages, QObject* parent)
    : Worker(parent), provider_(std::move(provider)), messages_(std::move(messages)) {
    provider_->set_cancel_check([this] { return is_cancelled(); });
}

ChatWorker::~ChatWorker() { finish_before_destruction(); }

void ChatWorker::run() {
    try {
        const QString answer = provider_->chat(messages_);
        // A cancel that came after the answer still wins: the user asked not to see it.
        if (is_cancelled()) {
            Q_EMIT cancelled();
        } else {
            Q_EMIT answered(answer);
        }
    } catch (const AIProviderCancelled&) {
        Q_EMIT cancelled();
    } catch (const InvalidInput& error) {
        Q_EMIT failed(error.message());
    } catch (const std::exception& error) {
        Q_EMIT failed(QString::fromUtf8(error.what()));
    } catch (...) {
        Q_EMIT failed(QStringLiteral("The request to the AI provider failed."));
    }
}

}  // namespace quorel
