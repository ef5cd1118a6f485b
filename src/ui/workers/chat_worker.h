#pragma once

#include "ai/ai_provider.h"
#include "ui/workers/worker.h"

#include <QList>
#include <QString>

#include <memory>

namespace quorel {

// Sends one chat request to a model server and reports how it ended: exactly one of `answered`, `failed` or
// `cancelled`. Cancelling aborts the request within AIProvider::CANCEL_POLL.
class ChatWorker : public Worker {
    Q_OBJECT

public:
    ChatWorker(std::unique_ptr<AIProvider> provider, QList<ChatMessage> messages, QObject* parent = nullptr);
    ~ChatWorker() override;

Q_SIGNALS:
    void answered(const QString& answer);
    void failed(const QString& message);
    void cancelled();

protected:
    void run() override;

private:
    std::unique_ptr<AIProvider> provider_;
    const QList<ChatMessage> messages_;
};

}  // namespace quorel
