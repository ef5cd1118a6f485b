#include "ai/ai_provider.h"

#include "ai/provider_endpoint.h"
#include "config/json_error.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace quorel {

namespace {

constexpr qsizetype MAX_SERVER_SENTENCE = 300;
constexpr qint64 READ_BUFFER_BYTES = 1024 * 1024;

// Parses `bytes`, refusing values nested deeper than MAX_REPLY_DEPTH before they are built. Throws AIProviderError.
nlohmann::ordered_json parse_reply(const QByteArray& bytes) {
    bool too_deep = false;
    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(
            bytes.constData(), bytes.constData() + bytes.size(),
            [&](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
                too_deep = too_deep || depth > AIProvider::MAX_REPLY_DEPTH;
                return !too_deep;
            });
    } catch (const nlohmann::json::exception& error) {
        throw AIProviderError(
            QStringLiteral("The AI provider's answer is not valid JSON: %1").arg(json_error_sentence(error.what())));
    }
    if (too_deep) {
        throw AIProviderError(QStringLiteral("The AI provider's answer cannot be read: it is nested more than %1 "
                                             "levels deep.")
                                  .arg(AIProvider::MAX_REPLY_DEPTH));
    }
    return parsed;
}

// The server's own account of an error status: "error" as text, "error" → "message", "message" or "detail" of a
// JSON body, or the first line of a plain-text body. Empty for markup, unreadable JSON and bodies that say nothing.
QString server_sentence(const QByteArray& body) {
    QString sentence;
    std::optional<nlohmann::ordered_json> parsed;
    try {
        parsed = parse_reply(body);
    } catch (const AIProviderError&) {
    }
    if (parsed) {
        if (parsed->is_object()) {
            const auto text_at = [](const nlohmann::ordered_json& object, const char* key) -> QString {
                const auto found = object.find(key);
                return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                                   : QString();
            };
            const auto error = parsed->find("error");
            if (error != parsed->end() && error->is_object()) {
                sentence = text_at(*error, "message");
            }
            for (const char* key : {"error", "message", "detail"}) {
                if (sentence.trimmed().isEmpty()) {
                    sentence = text_at(*parsed, key);
                }
            }
        }
    } else {
        // Markup, and JSON that cannot be read, say nothing a user could act on.
        const QString text = QString::fromUtf8(body).trimmed();
        if (!text.startsWith(QLatin1Char('<')) && !text.startsWith(QLatin1Char('{')) &&
            !text.startsWith(QLatin1Char('['))) {
            sentence = text.section(QLatin1Char('\n'), 0, 0);
        }
    }
    sentence = sentence.simplified();
    if (sentence.size() > MAX_SERVER_SENTENCE) {
        sentence = sentence.left(MAX_SERVER_SENTENCE) + QStringLiteral("\u2026");
    }
    return sentence;
}

QString size_text(qint64 bytes) {
    constexpr qint64 MB = 1024 * 1024;
    if (bytes >= MB && bytes % MB == 0) {
        return QStringLiteral("%1 MB").arg(bytes / MB);
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

QString AIProvider::join_endpoint(const QString& path) const {
    QString base = config_.endpoint.trimmed();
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
    const QUrl origin = checked_endpoint(config_.endpoint);
    const QUrl url(address);
    // ensure_ascii: every non-ASCII character goes out as a \u escape.
    const std::string body = payload.dump(-1, ' ', true);

    QNetworkRequest request{url};
    request.setRawHeader("Content-Type", "application/json");
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // Every redirect is put to the check below before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    // A manager and loop of the calling thread: the call is synchronous and needs no event loop of the caller.
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QTimer cancel_poll;
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray::fromStdString(body)));
    // Qt reads on a thread of its own; a bounded buffer makes it wait for us instead of taking in the whole reply.
    reply->setReadBufferSize(READ_BUFFER_BYTES);

    enum class Stop { None, TimedOut, Cancelled, TooLarge, Redirected };
    Stop stop = Stop::None;
    QUrl refused_target;
    QByteArray received;
    const auto give_up = [&](Stop why) {
        if (stop == Stop::None) {
            stop = why;
        }
        reply->abort();
        loop.quit();
    };

    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        const QUrl resolved = url.resolved(target);
        if (same_origin(origin, resolved)) {
            received.clear();
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refused_target = resolved;
        give_up(Stop::Redirected);
    });
    // Read as the bytes arrive so that Qt's buffer stays small and an oversized reply is cut off early.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > max_reply_bytes_) {
            give_up(Stop::TooLarge);
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        received += reply->read(max_reply_bytes_ + 1 - received.size());
        if (received.size() > max_reply_bytes_) {
            give_up(Stop::TooLarge);
        }
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { give_up(Stop::TimedOut); });
    if (cancel_check_) {
        QObject::connect(&cancel_poll, &QTimer::timeout, &loop, [&] {
            if (cancel_check_()) {
                give_up(Stop::Cancelled);
            }
        });
        cancel_poll.start(CANCEL_POLL);
    }
    timer.start(timeout_);
    if (!reply->isFinished() && !(cancel_check_ && cancel_check_())) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else if (!reply->isFinished()) {
        give_up(Stop::Cancelled);
    }
    timer.stop();
    cancel_poll.stop();
    if (stop == Stop::None && reply->bytesAvailable() > 0) {
        received += reply->read(max_reply_bytes_ + 1 - received.size());
        if (received.size() > max_reply_bytes_) {
            stop = Stop::TooLarge;
        }
    }

    switch (stop) {
        case Stop::TimedOut:
            throw AIProviderError(QStringLiteral("The AI provider did not answer within %1 seconds (timed out).")
                                      .arg(QString::number(static_cast<double>(timeout_.count()) / 1000.0)));
        case Stop::Cancelled:
            throw AIProviderCancelled(QStringLiteral("The question was cancelled before the AI provider answered."));
        case Stop::TooLarge:
            throw AIProviderError(QStringLiteral("The AI provider's answer is larger than %1; it was not read.")
                                      .arg(size_text(max_reply_bytes_)));
        case Stop::Redirected:
            throw AIProviderError(QStringLiteral("The AI provider redirected the request to another server (%1); the "
                                                 "prompt is sent only to the configured endpoint (%2).")
                                      .arg(origin_text(refused_target), origin_text(origin)));
        case Stop::None:
            break;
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
            const QString sentence = server_sentence(received);
            if (!sentence.isEmpty()) {
                reason += QStringLiteral(" \u00b7 ") + sentence;
            }
        }
        if (reason.isEmpty()) {
            reason = reply->errorString();
        }
        throw AIProviderError(QStringLiteral("Could not reach the AI provider: %1").arg(reason));
    }
    return parse_reply(received);
}

}  // namespace quorel
