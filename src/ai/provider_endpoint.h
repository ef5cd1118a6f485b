#pragma once

#include <QString>
#include <QUrl>

namespace quorel {

// The configured model-server address as a URL: http or https, a host, an optional port and path, and nothing
// else. Throws AIProviderError with a sentence for an empty or malformed address and for one that holds a user
// name or password (which would travel to the server with every prompt).
QUrl checked_endpoint(const QString& endpoint);

// Whether the endpoint's host is this machine's loopback: "localhost", 127.0.0.0/8 or ::1. Anything else,
// including an address that cannot be read, counts as remote whatever the provider is called.
bool is_loopback_endpoint(const QString& endpoint);

// "scheme://host:port" of `url`, without user name, password or path: what a message may show of an address.
QString origin_text(const QUrl& url);

// Whether `target` (a redirect) stays on the scheme, host and port of `origin` and carries no user info.
bool same_origin(const QUrl& origin, const QUrl& target);

}  // namespace quorel
