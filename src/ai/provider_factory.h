#pragma once

#include "ai/ai_provider.h"
#include "ai/provider_config.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorel {

class SettingsStore;

// Provider names as offered on the Settings page; "None" means that nothing is ever sent.
inline const QStringList PROVIDER_NAMES = {QStringLiteral("None"), QStringLiteral("Ollama"),
                                           QStringLiteral("LM Studio"), QStringLiteral("llama.cpp"),
                                           QStringLiteral("OpenAI-compatible API")};
// The providers that run on the user's machine; every other name except "None" is remote.
inline const QStringList LOCAL_PROVIDERS = {QStringLiteral("Ollama"), QStringLiteral("LM Studio"),
                                            QStringLiteral("llama.cpp")};

inline bool is_local_provider(const QString& name) { return LOCAL_PROVIDERS.contains(name); }

// A configuration for the named provider (no key). `remote` unless the name is a local provider and the endpoint's
// host is a loopback address.
ProviderConfig provider_config(const QString& name, const QString& endpoint, const QString& model);

// The privacy setting "never_send_documents_remotely". It is on unless the stored value is false or 0 (older
// settings files store 0 and 1): a missing or unreadable value keeps the user's documents on this machine.
bool never_send_documents_remotely(const SettingsStore& settings);

// Whether passages of the user's documents must not go to the provider `config` describes: it is remote and the
// privacy setting is on. Every request that carries document text asks this first.
bool sending_documents_blocked(const ProviderConfig& config, const SettingsStore& settings);

// "Ollama" speaks the Ollama protocol, every other provider the OpenAI-compatible one. Null for "None".
std::unique_ptr<AIProvider> make_provider(const ProviderConfig& config);

}  // namespace quorel
