#pragma once

#include <QString>

namespace quorel {

// The settings of one model-server provider, as chosen on the Settings page.
struct ProviderConfig {
    QString name = QStringLiteral("None");
    // Base address of the model server: scheme, host, port and an optional path.
    QString endpoint;
    QString model;
    // Bearer token; sent only when not empty.
    QString api_key;
    // Whether the provider runs outside the user's machine (sending_documents_blocked applies the privacy rule).
    bool remote = false;
};

}  // namespace quorel
