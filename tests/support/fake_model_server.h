#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace quorel::testing {

struct FakeRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct FakeReply {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    int delay_ms = 0;
};

// A model server on 127.0.0.1 inside the test's own event loop: HTTP/1.1, one request per connection, answering
// POST /api/chat in the Ollama chat protocol and POST /v1/chat/completions in the OpenAI-compatible one (other
// paths 404, other methods 405), with the configured answer text. The client must run on another thread (a
// worker), since this server is served by the interface thread's event loop.
class FakeModelServer : public QObject {
public:
    using Handler = std::function<FakeReply(const FakeRequest&)>;

    FakeModelServer();

    QString endpoint() const;
    // The content of the model's message in the protocol-faithful answer.
    void set_answer(const QString& content) { answer_ = content; }
    // Each answer waits this long first (a slow model).
    void set_delay(int milliseconds) { delay_ms_ = milliseconds; }
    // Replaces the protocol-faithful answer.
    void set_handler(Handler handler) { handler_ = std::move(handler); }

    const QList<FakeRequest>& requests() const { return requests_; }

    // The answer the protocols define for `request`.
    FakeReply protocol_reply(const FakeRequest& request) const;

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QString answer_ = QStringLiteral("An answer.");
    int delay_ms_ = 0;
    Handler handler_;
    QList<FakeRequest> requests_;
};

}  // namespace quorel::testing
