#include "ai/openai_compatible_provider.h"

namespace quorel {

QString OpenAICompatibleProvider::chat(const QList<ChatMessage>& messages) const {
    nlohmann::ordered_json payload;
    payload["model"] = config().model.toStdString();
    payload["messages"] = messages_json(messages);

    Headers headers;
    if (!config().api_key.isEmpty()) {
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + config().api_key.toUtf8()});
    }

    const nlohmann::ordered_json data = post(address(), payload, headers);
    const auto choices = data.is_object() ? data.find("choices") : data.end();
    if (choices == data.end() || choices->is_null() || (choices->is_array() && choices->empty())) {
        return {};
    }
    const auto missing = [] {
        return AIProviderError(QStringLiteral("The AI provider's answer holds no message content."));
    };
    if (!choices->is_array() || !choices->front().is_object()) {
        throw missing();
    }
    const nlohmann::ordered_json& first = choices->front();
    const auto message = first.find("message");
    if (message == first.end() || !message->is_object()) {
        throw missing();
    }
    const auto content = message->find("content");
    if (content == message->end()) {
        throw missing();
    }
    if (content->is_null()) {
        return {};
    }
    return QString::fromStdString(content->is_string() ? content->get<std::string>() : content->dump());
}

}  // namespace quorel
