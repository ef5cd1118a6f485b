#include "ai/provider_factory.h"

#include "ai/ollama_provider.h"
#include "ai/openai_compatible_provider.h"
#include "ai/provider_endpoint.h"
#include "config/settings_store.h"

namespace quorel {

ProviderConfig provider_config(const QString& name, const QString& endpoint, const QString& model) {
    ProviderConfig config;
    config.name = name;
    config.endpoint = endpoint;
    config.model = model;
    // A local provider's name says what software it is, not where it runs: the address decides.
    config.remote = !is_local_provider(name) || !is_loopback_endpoint(endpoint);
    return config;
}

bool never_send_documents_remotely(const SettingsStore& settings) {
    return settings.get_bool("never_send_documents_remotely", true);
}

bool sending_documents_blocked(const ProviderConfig& config, const SettingsStore& settings) {
    return config.remote && never_send_documents_remotely(settings);
}

std::unique_ptr<AIProvider> make_provider(const ProviderConfig& config) {
    if (config.name == QLatin1String("None")) {
        return nullptr;
    }
    if (config.name == QLatin1String("Ollama")) {
        return std::make_unique<OllamaProvider>(config);
    }
    return std::make_unique<OpenAICompatibleProvider>(config);
}

}  // namespace quorel
