#include "ai/ollama_provider.h"

namespace quorel {

QString OllamaProvider::chat(const QList<ChatMessage>& messages) const {
    nlohmann::ordered_json payload;
    payload["model"] = config().model.toStdString();
    payload["messages"] = messages_json(messages);
    payload["stream"] = false;

    const nlohmann::ordered_json data = post(address(), payload);
    if (!data.is_object()) {
        return {};
    }
    const auto message = data.find("message");
    if (message == data.end() || !message->is_object()) {
        return {};
    }
    const auto content = message->find("content");
    if (content == message->end() || content->is_null()) {
        return {};
    }
    return QString::fromStdString(content->is_string() ? content->get<std::string>() : content->dump());
}

}  // namespace quorel
