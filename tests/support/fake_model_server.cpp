#include "support/fake_model_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace quorel::testing {

namespace {

using ordered_json = nlohmann::ordered_json;

// The parsed request once `data` holds all of it.
std::optional<FakeRequest> complete_request(const QByteArray& data) {
    const qsizetype header_end = data.indexOf("\r\n\r\n");
    if (header_end < 0) {
        return std::nullopt;
    }
    FakeRequest request;
    const QList<QByteArray> lines = data.left(header_end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (data.size() < header_end + 4 + length) {
        return std::nullopt;
    }
    request.body = data.mid(header_end + 4, length);
    return request;
}

QByteArray json_bytes(const ordered_json& value) { return QByteArray::fromStdString(value.dump()); }

}  // namespace

FakeModelServer::FakeModelServer() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) {
        qFatal("the fake model server cannot listen on 127.0.0.1");
    }
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            serve(socket);
        }
    });
}

QString FakeModelServer::endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

FakeReply FakeModelServer::protocol_reply(const FakeRequest& request) const {
    if (request.method != "POST") {
        return {405, "Method Not Allowed", json_bytes({{"error", "method not allowed"}})};
    }
    ordered_json payload;
    try {
        payload = ordered_json::parse(request.body.toStdString());
    } catch (const nlohmann::json::exception&) {
        return {400, "Bad Request", json_bytes({{"error", "invalid JSON body"}})};
    }
    const std::string model = payload.value("model", "");
    const std::string content = answer_.toStdString();
    if (request.path == "/api/chat") {
        return {200, "OK",
                json_bytes({{"model", model},
                            {"created_at", "2026-12-21T01:00:00.000000Z"},
                            {"message", {{"role", "assistant"}, {"content", content}}},
                            {"done_reason", "stop"},
                            {"done", true},
                            {"total_duration", 4883318000LL},
                            {"eval_count", 42}})};
    }
    if (request.path == "/v1/chat/completions") {
        return {
            200, "OK",
            json_bytes({{"id", "chatcmpl-fake"},
                        {"object", "chat.completion"},
                        {"created", 1766278800},
                        {"model", model},
                        {"choices", ordered_json::array({{{"index", 0},
                                                          {"message", {{"role", "assistant"}, {"content", content}}},
                                                          {"finish_reason", "stop"}}})},
                        {"usage", {{"prompt_tokens", 120}, {"completion_tokens", 42}, {"total_tokens", 162}}}})};
    }
    return {404, "Not Found", "404 page not found"};
}

void FakeModelServer::serve(QTcpSocket* socket) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const std::optional<FakeRequest> request = complete_request(*buffer);
        if (!request) {
            return;
        }
        buffer->clear();
        requests_.append(*request);
        FakeReply reply = handler_ ? handler_(*request) : protocol_reply(*request);
        if (reply.delay_ms == 0) {
            reply.delay_ms = delay_ms_;
        }
        const QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason +
                                 "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                                 QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(reply.delay_ms, this, [alive, bytes] {
            if (alive && alive->state() == QAbstractSocket::ConnectedState) {
                alive->write(bytes);
                alive->disconnectFromHost();
            }
        });
    });
}

}  // namespace quorel::testing
