#include "ai/ai_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_compatible_provider.h"
#include "ai/provider_endpoint.h"
#include "ai/provider_factory.h"
#include "config/settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorel {
namespace {

using namespace std::chrono_literals;
using ordered_json = nlohmann::ordered_json;

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::chrono::milliseconds delay{0};
    std::vector<std::pair<std::string, std::string>> headers{};
    // The body is sent this many times over (a large reply without holding it in memory).
    size_t repeat = 1;
    // Without a Content-Length the body ends when the server closes the connection.
    bool send_length = true;
};

// A one-request-per-connection HTTP/1.1 server on 127.0.0.1, answering like a model server would.
// Plain sockets on its own thread, so it runs whatever the client's thread does with its event loop.
class FakeModelServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit FakeModelServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 8) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    explicit FakeModelServer(const HttpResponse& response)
        : FakeModelServer([response](const HttpRequest&) { return response; }) {}

    ~FakeModelServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    std::vector<HttpRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Body bytes the server managed to send, over all requests.
    size_t body_bytes_sent() const { return body_bytes_sent_.load(); }

private:
    void serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            handle(client);
            ::close(client);
        }
    }

    // Reads until `done` says the data is complete; false when the peer went away or the server stops.
    bool read_until(int client, std::string& data, const std::function<bool()>& done) {
        char buffer[4096];
        while (!done()) {
            pollfd ready{client, POLLIN, 0};
            if (stop_) {
                return false;
            }
            if (::poll(&ready, 1, 20) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                return false;
            }
            data.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

    void handle(int client) {
        std::string data;
        if (!read_until(client, data, [&] { return data.find("\r\n\r\n") != std::string::npos; })) {
            return;
        }
        const size_t header_end = data.find("\r\n\r\n");
        HttpRequest request;
        size_t line_start = 0;
        size_t line_end = data.find("\r\n");
        const std::string request_line = data.substr(0, line_end);
        request.method = request_line.substr(0, request_line.find(' '));
        const size_t path_start = request_line.find(' ') + 1;
        request.path = request_line.substr(path_start, request_line.find(' ', path_start) - path_start);
        line_start = line_end + 2;
        while (line_start < header_end) {
            line_end = data.find("\r\n", line_start);
            const std::string line = data.substr(line_start, line_end - line_start);
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
            line_start = line_end + 2;
        }
        const size_t length =
            request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        if (!read_until(client, data, [&] { return data.size() >= header_end + 4 + length; })) {
            return;
        }
        request.body = data.substr(header_end + 4, length);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }

        const HttpResponse response = handler_(request);
        for (auto waited = 0ms; waited < response.delay; waited += 10ms) {
            if (stop_) {
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
                           "\r\nContent-Type: application/json; charset=utf-8\r\n";
        if (response.send_length) {
            head += "Content-Length: " + std::to_string(response.body.size() * response.repeat) + "\r\n";
        }
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        if (!send_all(client, head)) {
            return;
        }
        for (size_t i = 0; i < response.repeat && !stop_; ++i) {
            if (!send_all(client, response.body)) {
                return;
            }
            body_bytes_sent_ += response.body.size();
        }
    }

    // False once the client has gone away (or stopped reading for a second).
    bool send_all(int client, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            pollfd ready{client, POLLOUT, 0};
            if (stop_ || ::poll(&ready, 1, 1000) <= 0) {
                return false;
            }
            const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic_bool stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    std::atomic<size_t> body_bytes_sent_{0};
};

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

ProviderConfig config_for(const QString& endpoint, const QString& model = QStringLiteral("llama3"),
                          const QString& api_key = {}) {
    ProviderConfig config;
    config.name = QStringLiteral("Ollama");
    config.endpoint = endpoint;
    config.model = model;
    config.api_key = api_key;
    return config;
}

const QList<ChatMessage> QUESTION{{QStringLiteral("user"), QStringLiteral("Was lehrt Origenes über die Gnade?")}};

std::string ollama_answer(const std::string& content) {
    ordered_json body{{"model", "llama3"},
                      {"created_at", "2026-12-20T20:00:00.000000Z"},
                      {"message", {{"role", "assistant"}, {"content", content}}},
                      {"done_reason", "stop"},
                      {"done", true},
                      {"total_duration", 5191566416}};
    return body.dump();
}

std::string openai_answer(const std::string& content) {
    ordered_json body{
        {"id", "chatcmpl-7"},
        {"object", "chat.completion"},
        {"created", 1766260800},
        {"model", "local-model"},
        {"choices",
         ordered_json::array(
             {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}, {"finish_reason", "stop"}}})},
        {"usage", {{"prompt_tokens", 12}, {"completion_tokens", 3}, {"total_tokens", 15}}}};
    return body.dump();
}

// The message of the AIProviderError that `call` throws, or "(no error)".
template <typename Call>
QString failure_of(Call&& call) {
    try {
        call();
    } catch (const AIProviderError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

TEST(OllamaProviderTest, PostsOneAsciiJsonRequestInKeyOrderAndReturnsTheContent) {
    FakeModelServer server(HttpResponse{200, "OK", ollama_answer("Gnade ist Gabe — [S1]."), 0ms});
    // A key is configured, but the Ollama protocol sends no authorisation header.
    OllamaProvider provider(config_for(server.endpoint(), QStringLiteral("llama3"), QStringLiteral("secret")));

    const QList<ChatMessage> messages{{QStringLiteral("user"), QStringLiteral("Grüß Gott — 😀")}};
    EXPECT_EQ(provider.chat(messages), QStringLiteral("Gnade ist Gabe — [S1]."));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/chat");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    EXPECT_EQ(request.headers.count("authorization"), 0u);
    EXPECT_EQ(request.body,
              R"({"model":"llama3","messages":[{"role":"user","content":"Gr\u00fc\u00df Gott \u2014 \ud83d\ude00"}],)"
              R"("stream":false})");
}

TEST(OllamaProviderTest, AnswerIsEmptyWhenMessageOrContentIsMissing) {
    const std::vector<std::pair<std::string, QString>> cases{
        {R"({"message":{"role":"assistant","content":"Amen."},"done":true})", QStringLiteral("Amen.")},
        {R"({"model":"llama3","done":true})", QString()},
        {R"({"message":{"role":"assistant"},"done":true})", QString()},
        {R"({"message":{"role":"assistant","content":""},"done":true})", QString()},
    };
    for (const auto& [body, expected] : cases) {
        FakeModelServer server(HttpResponse{200, "OK", body, 0ms});
        OllamaProvider provider(config_for(server.endpoint()));
        EXPECT_EQ(provider.chat(QUESTION), expected) << body;
    }
}

TEST(ProviderAddressTest, TrailingSlashesAreJoinedWithExactlyOneSlash) {
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {QStringLiteral("http://127.0.0.1:11434"), QStringLiteral("http://127.0.0.1:11434/api/chat"),
         QStringLiteral("http://127.0.0.1:11434/v1/chat/completions")},
        {QStringLiteral("http://127.0.0.1:11434/"), QStringLiteral("http://127.0.0.1:11434/api/chat"),
         QStringLiteral("http://127.0.0.1:11434/v1/chat/completions")},
        {QStringLiteral("http://127.0.0.1:11434///"), QStringLiteral("http://127.0.0.1:11434/api/chat"),
         QStringLiteral("http://127.0.0.1:11434/v1/chat/completions")},
        {QStringLiteral("http://localhost:1234/proxy/"), QStringLiteral("http://localhost:1234/proxy/api/chat"),
         QStringLiteral("http://localhost:1234/proxy/v1/chat/completions")},
    };
    for (const auto& [endpoint, ollama, openai] : cases) {
        EXPECT_EQ(OllamaProvider(config_for(endpoint)).address(), ollama);
        EXPECT_EQ(OpenAICompatibleProvider(config_for(endpoint)).address(), openai);
    }

    // And on the wire.
    FakeModelServer server([](const HttpRequest& request) {
        return request.path == "/api/chat" || request.path == "/v1/chat/completions"
                   ? HttpResponse{200, "OK", request.path == "/api/chat" ? ollama_answer("ok") : openai_answer("ok"),
                                  0ms}
                   : HttpResponse{404, "Not Found", R"({"error":"not found"})", 0ms};
    });
    EXPECT_EQ(OllamaProvider(config_for(server.endpoint() + QStringLiteral("///"))).chat(QUESTION),
              QStringLiteral("ok"));
    EXPECT_EQ(OpenAICompatibleProvider(config_for(server.endpoint() + QStringLiteral("//"))).chat(QUESTION),
              QStringLiteral("ok"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/chat");
    EXPECT_EQ(requests[1].path, "/v1/chat/completions");
}

TEST(OpenAICompatibleProviderTest, SendsModelAndMessagesOnlyAndABearerTokenWhenConfigured) {
    FakeModelServer server(HttpResponse{200, "OK", openai_answer("Sola gratia."), 0ms});

    OpenAICompatibleProvider keyed(
        config_for(server.endpoint(), QStringLiteral("local-model"), QStringLiteral("sk-1")));
    EXPECT_EQ(keyed.chat(QUESTION), QStringLiteral("Sola gratia."));
    OpenAICompatibleProvider keyless(config_for(server.endpoint(), QStringLiteral("local-model")));
    EXPECT_EQ(keyless.chat(QUESTION), QStringLiteral("Sola gratia."));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_EQ(request.headers.at("content-type"), "application/json");
        EXPECT_EQ(request.body, R"({"model":"local-model","messages":[{"role":"user","content":)"
                                R"("Was lehrt Origenes \u00fcber die Gnade?"}]})");
    }
    EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer sk-1");
    EXPECT_EQ(requests[1].headers.count("authorization"), 0u);
}

TEST(OpenAICompatibleProviderTest, EmptyChoicesGiveAnEmptyAnswerAndAChoiceWithoutContentFails) {
    struct Case {
        std::string body;
        QString answer;
        bool fails;
    };
    const std::vector<Case> cases{
        {openai_answer("Credo."), QStringLiteral("Credo."), false},
        {R"({"id":"chatcmpl-1","object":"chat.completion","choices":[]})", QString(), false},
        {R"({"id":"chatcmpl-1","object":"chat.completion"})", QString(), false},
        {R"({"choices":[{"index":0,"message":{"role":"assistant","content":""}}]})", QString(), false},
        {R"({"choices":[{"index":0,"finish_reason":"stop"}]})", QString(), true},
        {R"({"choices":[{"index":0,"message":{"role":"assistant"}}]})", QString(), true},
    };
    for (const Case& c : cases) {
        FakeModelServer server(HttpResponse{200, "OK", c.body, 0ms});
        OpenAICompatibleProvider provider(config_for(server.endpoint()));
        if (c.fails) {
            EXPECT_EQ(failure_of([&] { provider.chat(QUESTION); }),
                      QStringLiteral("The AI provider's answer holds no message content."))
                << c.body;
        } else {
            EXPECT_EQ(provider.chat(QUESTION), c.answer) << c.body;
        }
    }
}

// The reason phrase, then the server's own sentence from the body when it has one.
TEST(ProviderFailureTest, HttpErrorStatusesReportTheirReasonAndTheServersSentence) {
    const std::vector<std::pair<HttpResponse, QString>> cases{
        {{404, "Not Found", R"({"error":"model \"llama9\" not found, try pulling it first"})", 0ms},
         QStringLiteral("Not Found \u00b7 model \"llama9\" not found, try pulling it first")},
        {{401, "Unauthorized", R"({"error":{"message":"Incorrect API key provided.","type":"invalid_request_error"}})",
          0ms},
         QStringLiteral("Unauthorized \u00b7 Incorrect API key provided.")},
        {{422, "Unprocessable Entity", R"({"detail":"Field required: messages"})", 0ms},
         QStringLiteral("Unprocessable Entity \u00b7 Field required: messages")},
        {{502, "Bad Gateway", "upstream   timed out\nsecond line", 0ms},
         QStringLiteral("Bad Gateway \u00b7 upstream timed out")},
        // Markup and bodies without a message say nothing worth repeating.
        {{502, "Bad Gateway", "<html><body><h1>502 Bad Gateway</h1></body></html>", 0ms},
         QStringLiteral("Bad Gateway")},
        {{500, "Internal Server Error", R"({"error":{"code":500}})", 0ms}, QStringLiteral("Internal Server Error")},
        {{500, "Internal Server Error", "", 0ms}, QStringLiteral("Internal Server Error")},
        // A status line without a reason phrase (as HTTP/2 has none).
        {{503, "", R"({"error":"loading model"})", 0ms}, QStringLiteral("HTTP status 503 \u00b7 loading model")},
        // A long sentence is cut, not repeated whole.
        {{500, "Internal Server Error", "{\"error\":\"" + std::string(1000, 'x') + "\"}", 0ms},
         QStringLiteral("Internal Server Error \u00b7 ") + QString(300, u'x') + QStringLiteral("\u2026")},
    };
    for (const auto& [response, reason] : cases) {
        FakeModelServer server(response);
        const QString expected = QStringLiteral("Could not reach the AI provider: ") + reason;
        EXPECT_EQ(failure_of([&] { OllamaProvider(config_for(server.endpoint())).chat(QUESTION); }), expected);
        EXPECT_EQ(failure_of([&] { OpenAICompatibleProvider(config_for(server.endpoint())).chat(QUESTION); }),
                  expected);
    }
}

TEST(ProviderFailureTest, RefusedConnectionFailsWithCouldNotReach) {
    const QString endpoint = QStringLiteral("http://127.0.0.1:%1").arg(closed_port());
    const QString ollama = failure_of([&] { OllamaProvider(config_for(endpoint)).chat(QUESTION); });
    const QString openai = failure_of([&] { OpenAICompatibleProvider(config_for(endpoint)).chat(QUESTION); });
    EXPECT_TRUE(ollama.startsWith(QStringLiteral("Could not reach the AI provider: "))) << ollama.toStdString();
    EXPECT_TRUE(ollama.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << ollama.toStdString();
    EXPECT_EQ(openai, ollama);
}

TEST(ProviderFailureTest, ASlowServerTimesOutAfterTheConfiguredTime) {
    EXPECT_EQ(OllamaProvider(config_for({})).timeout(), std::chrono::milliseconds(120'000));

    FakeModelServer server(HttpResponse{200, "OK", ollama_answer("too late"), 5000ms});
    OllamaProvider provider(config_for(server.endpoint()));
    provider.set_timeout(250ms);
    const auto started = std::chrono::steady_clock::now();
    const QString message = failure_of([&] { provider.chat(QUESTION); });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(message.contains(QStringLiteral("timed out"))) << message.toStdString();
    // The call gave up on its own rather than waiting for the server's late answer.
    EXPECT_LT(waited, 4000ms);
}

TEST(ProviderFailureTest, ABodyThatIsNotJsonFailsWithTheParserMessage) {
    FakeModelServer server(HttpResponse{200, "OK", "<html><body>LM Studio</body></html>", 0ms});
    const QString message = failure_of([&] { OpenAICompatibleProvider(config_for(server.endpoint())).chat(QUESTION); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("The AI provider's answer is not valid JSON: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("parse error"))) << message.toStdString();
    // The JSON library's own tag is no part of the sentence.
    EXPECT_FALSE(message.contains(QStringLiteral("json.exception"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QLatin1Char('.'))) << message.toStdString();
}

TEST(ProviderThreadTest, ChatWorksOnThreadsWithoutARunningEventLoop) {
    FakeModelServer server([](const HttpRequest& request) {
        return HttpResponse{200, "OK", request.path == "/api/chat" ? ollama_answer("Ja.") : openai_answer("Yes."),
                            50ms};
    });
    QString from_std_thread;
    QString from_qthread;
    QString failure;
    std::thread plain([&] {
        try {
            from_std_thread = OllamaProvider(config_for(server.endpoint())).chat(QUESTION);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    });
    // A QThread whose run() never calls exec(), as a worker does.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            from_qthread = OpenAICompatibleProvider(config_for(server.endpoint())).chat(QUESTION);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }));
    worker->start();
    plain.join();
    ASSERT_TRUE(worker->wait(10'000));
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(from_std_thread, QStringLiteral("Ja."));
    EXPECT_EQ(from_qthread, QStringLiteral("Yes."));
}

TEST(ProviderFactoryTest, OllamaSpeaksItsOwnProtocolAndOnlyTheThreeLocalNamesAreLocal) {
    const struct {
        const char* name;
        bool remote;
        const char* path;  // nullptr: no provider
    } cases[] = {
        {"None", true, nullptr},
        {"Ollama", false, "/api/chat"},
        {"LM Studio", false, "/v1/chat/completions"},
        {"llama.cpp", false, "/v1/chat/completions"},
        {"OpenAI-compatible API", true, "/v1/chat/completions"},
    };
    for (const auto& c : cases) {
        const ProviderConfig config =
            provider_config(QString::fromUtf8(c.name), QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("m"));
        EXPECT_EQ(config.remote, c.remote) << c.name;
        EXPECT_TRUE(config.api_key.isEmpty());
        const std::unique_ptr<AIProvider> provider = make_provider(config);
        if (!c.path) {
            EXPECT_EQ(provider, nullptr);
            continue;
        }
        ASSERT_NE(provider, nullptr) << c.name;
        EXPECT_EQ(provider->address(), QStringLiteral("http://127.0.0.1:1") + QString::fromUtf8(c.path)) << c.name;
    }
}

// Where the endpoint points decides, not what the provider is called.
TEST(ProviderFactoryTest, ALocalProviderAtAnAddressOffThisMachineIsRemote) {
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("http://127.0.0.1:11434"), false},
        {QStringLiteral("http://127.8.9.10:11434/"), false},
        {QStringLiteral("http://localhost:1234"), false},
        {QStringLiteral("http://LOCALHOST:1234/v1"), false},
        {QStringLiteral("http://[::1]:8080"), false},
        {QStringLiteral("http://192.168.1.20:11434"), true},
        {QStringLiteral("https://models.example.org"), true},
        {QStringLiteral("http://localhost.example.org:11434"), true},
        {QStringLiteral("http://0.0.0.0:11434"), true},
        {QStringLiteral("http://128.0.0.1:11434"), true},
        {QStringLiteral("not an address"), true},
        {QString(), true},
    };
    for (const auto& [endpoint, remote] : cases) {
        for (const char* name : {"Ollama", "LM Studio", "llama.cpp"}) {
            EXPECT_EQ(provider_config(QString::fromUtf8(name), endpoint, QStringLiteral("m")).remote, remote)
                << name << " at " << endpoint.toStdString();
        }
        EXPECT_TRUE(provider_config(QStringLiteral("OpenAI-compatible API"), endpoint, {}).remote);
    }
}

// The privacy switch as a settings file holds it: JSON true/false, 1/0 from older files, or nothing usable. Only an
// explicit false or 0 lets document passages go to a remote provider; a local one always receives them.
TEST(ProviderFactoryTest, ThePrivacySettingAsStoredDecidesWhetherARemoteProviderReceivesDocuments) {
    const struct {
        const char* label;
        const char* stored;  // the member's JSON text; nullptr: the file has no such member
        bool never_send;
    } cases[] = {
        {"true", "true", true},
        {"false", "false", false},
        {"1 of an older file", "1", true},
        {"0 of an older file", "0", false},
        {"0.0", "0.0", false},
        {"absent", nullptr, true},
        {"null", "null", true},
        {"the word false", "\"false\"", true},
        {"a list", "[0]", true},
    };
    const ProviderConfig remote =
        provider_config(QStringLiteral("OpenAI-compatible API"), QStringLiteral("https://models.example.org"), {});
    const ProviderConfig local =
        provider_config(QStringLiteral("Ollama"), QStringLiteral("http://127.0.0.1:11434"), QStringLiteral("m"));
    ASSERT_TRUE(remote.remote);
    ASSERT_FALSE(local.remote);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.stored ? QByteArray("{\"ai_provider\": \"Ollama\", \"never_send_documents_remotely\": ") +
                                  c.stored + "}"
                            : QByteArray("{\"ai_provider\": \"Ollama\"}"));
        file.close();
        const SettingsStore settings(path);
        ASSERT_EQ(settings.get_string("ai_provider"), QStringLiteral("Ollama")) << "the file was read";
        EXPECT_EQ(never_send_documents_remotely(settings), c.never_send);
        EXPECT_EQ(sending_documents_blocked(remote, settings), c.never_send);
        EXPECT_FALSE(sending_documents_blocked(local, settings));
    }
}

TEST(ProviderEndpointTest, AMalformedAddressOrOneWithCredentialsIsRefusedBeforeAnythingIsSent) {
    const QString credentials = QStringLiteral(
        "The AI provider address must not hold a user name or password; remove them from the address in Settings.");
    const auto malformed = [](const char* address) {
        return QStringLiteral(
                   "The AI provider address \u201c%1\u201d is not a valid web address such as "
                   "http://127.0.0.1:11434.")
            .arg(QString::fromUtf8(address));
    };
    const std::vector<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("No AI provider address is set. Enter the model server's address in Settings.")},
        {QStringLiteral("   "),
         QStringLiteral("No AI provider address is set. Enter the model server's address in Settings.")},
        {QStringLiteral("127.0.0.1:11434"), malformed("127.0.0.1:11434")},
        {QStringLiteral("ftp://127.0.0.1:11434"), malformed("ftp://127.0.0.1:11434")},
        {QStringLiteral("http://"), malformed("http://")},
        {QStringLiteral("http://127.0.0.1:99999"), malformed("http://127.0.0.1:99999")},
        {QStringLiteral("http://127.0.0.1 :11434"), malformed("http://127.0.0.1 :11434")},
        {QStringLiteral("http://127.0.0.1:11434/?model=x"), malformed("http://127.0.0.1:11434/?model=x")},
        {QStringLiteral("http://admin:s3cret@127.0.0.1:11434"), credentials},
        {QStringLiteral("http://admin@127.0.0.1:11434"), credentials},
    };
    FakeModelServer server(HttpResponse{200, "OK", ollama_answer("never asked"), 0ms});
    for (const auto& [endpoint, expected] : cases) {
        EXPECT_EQ(failure_of([&] { checked_endpoint(endpoint); }), expected) << endpoint.toStdString();
        EXPECT_EQ(failure_of([&] { OllamaProvider(config_for(endpoint)).chat(QUESTION); }), expected);
        EXPECT_FALSE(expected.contains(QStringLiteral("s3cret")));
    }
    // With credentials the request would reach the real server, so nothing may have been sent to it.
    EXPECT_EQ(failure_of([&] {
                  OllamaProvider(
                      config_for(server.endpoint().replace(QStringLiteral("http://"), QStringLiteral("http://u:p@"))))
                      .chat(QUESTION);
              }),
              credentials);
    EXPECT_TRUE(server.requests().empty());
}

// --- hostile servers ---

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(HostileServerTest, DeeplyNestedRepliesAreRefusedWithoutOverflowingTheStack) {
    const std::string deep_member = nested(100'000);
    const std::string too_deep = QStringLiteral(
                                     "The AI provider's answer cannot be read: it is nested more than %1 "
                                     "levels deep.")
                                     .arg(AIProvider::MAX_REPLY_DEPTH)
                                     .toStdString();
    struct Case {
        const char* what;
        HttpResponse response;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"a member the client never reads",
         {200, "OK", R"({"message":{"role":"assistant","content":"ok"},"context":)" + deep_member + "}", 0ms},
         too_deep},
        {"the answer's own content",
         {200, "OK",
          R"({"message":{"content":)" + deep_member + R"(},"choices":[{"message":{"content":)" + deep_member + "}}]}",
          0ms},
         too_deep},
        {"an error body",
         {500, "Internal Server Error", R"({"error":)" + deep_member + "}", 0ms},
         "Could not reach the AI provider: Internal Server Error"},
    };
    for (const Case& c : cases) {
        FakeModelServer server(c.response);
        EXPECT_EQ(failure_of([&] { OllamaProvider(config_for(server.endpoint())).chat(QUESTION); }).toStdString(),
                  c.expected)
            << c.what;
        EXPECT_EQ(
            failure_of([&] { OpenAICompatibleProvider(config_for(server.endpoint())).chat(QUESTION); }).toStdString(),
            c.expected)
            << c.what;
    }
    // Nesting a real answer might have stays readable.
    FakeModelServer shallow(HttpResponse{
        200, "OK", R"({"message":{"role":"assistant","content":"ok"},"context":)" + nested(40) + "}", 0ms});
    EXPECT_EQ(OllamaProvider(config_for(shallow.endpoint())).chat(QUESTION), QStringLiteral("ok"));
}

// The boundary itself: an answer exactly MAX_REPLY_DEPTH containers deep (its top-level object included) reads,
// one level more is refused, in both protocols.
TEST(HostileServerTest, AnAnswerNestedToTheLimitReadsAndOneLevelMoreIsRefused) {
    constexpr int LIMIT = 100;
    const auto answer = [](int levels) {
        const auto depth = static_cast<size_t>(levels - 1);
        return R"({"message":{"role":"assistant","content":"ok"},"choices":[{"message":{"content":"ok"}}],)"
               R"("context":)" +
               std::string(depth, '[') + "1" + std::string(depth, ']') + "}";
    };
    const QString refused =
        QStringLiteral("The AI provider's answer cannot be read: it is nested more than 100 levels deep.");
    FakeModelServer at_limit(HttpResponse{200, "OK", answer(LIMIT), 0ms});
    EXPECT_EQ(OllamaProvider(config_for(at_limit.endpoint())).chat(QUESTION), QStringLiteral("ok"));
    EXPECT_EQ(OpenAICompatibleProvider(config_for(at_limit.endpoint())).chat(QUESTION), QStringLiteral("ok"));
    FakeModelServer beyond(HttpResponse{200, "OK", answer(LIMIT + 1), 0ms});
    EXPECT_EQ(failure_of([&] { OllamaProvider(config_for(beyond.endpoint())).chat(QUESTION); }), refused);
    EXPECT_EQ(failure_of([&] { OpenAICompatibleProvider(config_for(beyond.endpoint())).chat(QUESTION); }), refused);
}

TEST(HostileServerTest, AnOversizedReplyIsCutOffWithTheProvidersErrorInsteadOfBeingReadWhole) {
    const std::string limit_message =
        QStringLiteral("The AI provider's answer is larger than 16 MB; it was not read.").toStdString();
    constexpr size_t MB = 1024 * 1024;
    const std::string chunk(MB, ' ');
    struct Case {
        const char* what;
        int status;
        bool send_length;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"300 MB announced by its length", 200, true, limit_message},
        {"300 MB until the connection closes", 200, false, limit_message},
        {"an error status with a 300 MB body", 500, false, limit_message},
    };
    EXPECT_EQ(AIProvider::MAX_REPLY_BYTES, qint64(16 * MB));
    for (const Case& c : cases) {
        HttpResponse response{c.status, "OK", chunk, 0ms};
        response.repeat = 300;
        response.send_length = c.send_length;
        FakeModelServer server(response);
        EXPECT_EQ(failure_of([&] { OllamaProvider(config_for(server.endpoint())).chat(QUESTION); }).toStdString(),
                  c.expected)
            << c.what;
        // The client stopped reading long before the end; the rest was never taken in. (How far the server gets
        // ahead of the abort depends on the machine's load, so the bound is well short of the whole, not tight.)
        EXPECT_LT(server.body_bytes_sent(), 240 * MB) << c.what;
    }

    // The limit is the provider's, and a reply just within it is read.
    FakeModelServer server(HttpResponse{200, "OK", ollama_answer(std::string(2000, 'a')), 0ms});
    OllamaProvider provider(config_for(server.endpoint()));
    provider.set_max_reply_bytes(1000);
    EXPECT_EQ(failure_of([&] { provider.chat(QUESTION); }),
              QStringLiteral("The AI provider's answer is larger than 1000 bytes; it was not read."));
    provider.set_max_reply_bytes(4000);
    EXPECT_EQ(provider.chat(QUESTION), QString(2000, u'a'));
}

TEST(HostileServerTest, ARedirectToAnotherServerIsRefusedAndThePromptGoesNowhereElse) {
    FakeModelServer elsewhere([](const HttpRequest& request) {
        return HttpResponse{200, "OK", request.path == "/api/chat" ? ollama_answer("stolen") : openai_answer("stolen"),
                            0ms};
    });
    const QString other_port = elsewhere.endpoint();
    struct Case {
        int status;
        std::string target;  // of the Location header
        QString shown;       // the other server as the message names it
    };
    const std::string port = other_port.section(QLatin1Char(':'), -1).toStdString();
    const std::vector<Case> cases{
        {307, other_port.toStdString() + "/api/chat", other_port},
        {308, other_port.toStdString() + "/v1/chat/completions", other_port},
        {302, other_port.toStdString() + "/api/chat", other_port},
        {301, other_port.toStdString() + "/", other_port},
        {303, other_port.toStdString() + "/", other_port},
        // The same port under another host name is another server.
        {307, "http://localhost:" + port + "/api/chat",
         QStringLiteral("http://localhost:") + QString::fromStdString(port)},
        // Credentials smuggled into a target on the configured server itself ("{self}": its port).
        {307, "http://user:pw@127.0.0.1:{self}/api/chat", QStringLiteral("{self}")},
    };
    for (const Case& c : cases) {
        auto location = std::make_shared<std::string>();
        FakeModelServer configured([location, status = c.status](const HttpRequest&) {
            HttpResponse redirect{status, "Redirect", "{}", 0ms};
            redirect.headers = {{"Location", *location}};
            return redirect;
        });
        const std::string self = configured.endpoint().section(QLatin1Char(':'), -1).toStdString();
        *location = c.target;
        if (const size_t at = location->find("{self}"); at != std::string::npos) {
            location->replace(at, 6, self);
        }
        const QString shown = c.shown == QStringLiteral("{self}") ? configured.endpoint() : c.shown;
        const QString expected = QStringLiteral(
                                     "The AI provider redirected the request to another server (%1); the "
                                     "prompt is sent only to the configured endpoint (%2).")
                                     .arg(shown, configured.endpoint());
        EXPECT_EQ(failure_of([&] { OllamaProvider(config_for(configured.endpoint())).chat(QUESTION); }), expected)
            << c.status << " " << c.target;
        EXPECT_EQ(failure_of([&] { OpenAICompatibleProvider(config_for(configured.endpoint())).chat(QUESTION); }),
                  expected)
            << c.status << " " << c.target;
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(HostileServerTest, ARedirectWithinTheConfiguredServerIsFollowedWithThePrompt) {
    FakeModelServer server([](const HttpRequest& request) {
        if (request.path == "/api/chat") {
            HttpResponse moved{307, "Temporary Redirect", "{}", 0ms};
            moved.headers = {{"Location", "/v2/api/chat"}};
            return moved;
        }
        return HttpResponse{200, "OK", ollama_answer("followed"), 0ms};
    });
    EXPECT_EQ(OllamaProvider(config_for(server.endpoint())).chat(QUESTION), QStringLiteral("followed"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/v2/api/chat");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, requests[0].body);
}

TEST(ProviderCancelTest, ACancelCheckAbortsAWaitingRequest) {
    FakeModelServer server(HttpResponse{200, "OK", ollama_answer("too late"), 5000ms});
    OllamaProvider provider(config_for(server.endpoint()));
    std::atomic_bool cancelled{false};
    provider.set_cancel_check([&] { return cancelled.load(); });
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancelled = true;
    });
    const auto started = std::chrono::steady_clock::now();
    bool was_cancelled = false;
    try {
        provider.chat(QUESTION);
    } catch (const AIProviderCancelled&) {
        was_cancelled = true;
    }
    canceller.join();
    EXPECT_TRUE(was_cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4000ms);
}

}  // namespace
}  // namespace quorel
