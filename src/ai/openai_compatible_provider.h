#pragma once

#include "ai/ai_provider.h"

namespace quorel {

// The OpenAI-compatible chat-completions protocol (also LM Studio and llama.cpp servers):
// POST {endpoint}/v1/chat/completions with "model" and "messages", and a bearer token when one is configured.
class OpenAICompatibleProvider : public AIProvider {
public:
    using AIProvider::AIProvider;

    QString address() const override { return join_endpoint(QStringLiteral("/v1/chat/completions")); }
    // The text at "choices"[0] → "message" → "content"; empty when "choices" is absent or empty.
    // A first choice without a message content is a failure.
    QString chat(const QList<ChatMessage>& messages) const override;
};

}  // namespace quorel
