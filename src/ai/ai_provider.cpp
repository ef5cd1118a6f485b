#include "ai/ai_provider.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace quorel {

QString AIProvider::join_endpoint(const QString& path) const {
    QString base = config_.endpoint;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + path;
}

nlohmann::ordered_json AIProvider::messages_json(const QList<ChatMessage>& messages) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ChatMessage& message : messages) {
        nlohmann::ordered_json item;
        item["role"] = message.role.toStdString();
        item["content"] = message.content.toStdString();
        list.push_back(std::move(item));
    }
    return list;
}

nlohmann::ordered_json AIProvider::post(const QString& address, const nlohmann::ordered_json& payload,
                                        const Headers& headers) const {
    // ensure_ascii: every non-ASCII character goes out as a \u escape.
    const std::string body = payload.dump(-1, ' ', true);

    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Content-Type", "application/json");
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }

    // A manager and loop of the calling thread: the call is synchronous and needs no event loop of the caller.
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray::fromStdString(body)));
    bool timed_out = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        reply->abort();
        loop.quit();
    });
    timer.start(timeout_);
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();

    if (timed_out) {
        throw AIProviderError(QStringLiteral("The AI provider did not answer within %1 seconds (timed out).")
                                  .arg(QString::number(static_cast<double>(timeout_.count()) / 1000.0)));
    }
    if (reply->error() != QNetworkReply::NoError) {
        QString reason;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 400) {
            // HTTP/2 carries no reason phrase; the status code is the clearest description left.
            reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
            if (reason.isEmpty()) {
                reason = QStringLiteral("HTTP status %1").arg(status);
            }
        }
        if (reason.isEmpty()) {
            reason = reply->errorString();
        }
        throw AIProviderError(QStringLiteral("Could not reach the AI provider: %1").arg(reason));
    }

    const QByteArray bytes = reply->readAll();
    try {
        return nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::parse_error& error) {
        throw AIProviderError(
            QStringLiteral("The AI provider's answer is not valid JSON: %1").arg(QString::fromUtf8(error.what())));
    }
}

}  // namespace quorel
