#include "ai/provider_endpoint.h"

#include "ai/ai_provider.h"

#include <QHostAddress>

namespace quorel {

namespace {

int effective_port(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

}  // namespace

QUrl checked_endpoint(const QString& endpoint) {
    const QString text = endpoint.trimmed();
    if (text.isEmpty()) {
        throw AIProviderError(
            QStringLiteral("No AI provider address is set. Enter the model server's address in Settings."));
    }
    QUrl url(text, QUrl::StrictMode);
    // The user info is checked before anything that echoes the address, so a password never reaches a toast.
    if (url.isValid() && (!url.userName().isEmpty() || !url.password().isEmpty())) {
        throw AIProviderError(
            QStringLiteral("The AI provider address must not hold a user name or password; remove them from the "
                           "address in Settings."));
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw AIProviderError(
            QStringLiteral("The AI provider address \u201c%1\u201d is not a valid web address such as "
                           "http://127.0.0.1:11434.")
                .arg(text));
    }
    return url;
}

bool is_loopback_endpoint(const QString& endpoint) {
    const QUrl url(endpoint.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString origin_text(const QUrl& url) {
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(effective_port(url));
    return origin.toString();
}

bool same_origin(const QUrl& origin, const QUrl& target) {
    return target.isValid() && target.userInfo().isEmpty() &&
           target.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0 &&
           target.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
           effective_port(target) == effective_port(origin);
}

}  // namespace quorel
