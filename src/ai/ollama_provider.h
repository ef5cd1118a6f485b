#pragma once

#include "ai/ai_provider.h"

namespace quorel {

// The Ollama chat protocol: POST {endpoint}/api/chat with "model", "messages", "stream": false.
class OllamaProvider : public AIProvider {
public:
    using AIProvider::AIProvider;

    QString address() const override { return join_endpoint(QStringLiteral("/api/chat")); }
    // The text at "message" → "content"; empty when either is missing.
    QString chat(const QList<ChatMessage>& messages) const override;
};

}  // namespace quorel
