#include "ai/ai_provider.h"
#include "services/library_service.h"
#include "support/fake_model_server.h"
#include "support/page_fixture.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/pages/assistant/ai_page.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

using namespace quorel;
using testing::child;
using testing::FakeModelServer;
using testing::FakeReply;
using testing::PageFixture;

namespace {

constexpr int ANSWER_WAIT_MS = 10000;

// The question field and the Ask button keep the object names the theme styles them by (GlobalSearch, Primary);
// each is the only one of its kind on the page.
SearchField* question_field(const QWidget* page) {
    auto* field = page->findChild<SearchField*>();
    if (field == nullptr) {
        QTest::qFail("no question field", __FILE__, __LINE__);
        throw std::runtime_error("no question field");
    }
    return field;
}

// A library with two short documents about grace, so that retrieval finds passages.
struct AssistantFixture {
    explicit AssistantFixture(const ordered_json& settings = ordered_json::object()) : fixture(settings) {
        import("augustine.txt", "Augustine teaches that grace precedes every good will of the human heart.");
        import("pelagius.txt", "Pelagius held that the will can choose the good without prior grace.");
        page = std::make_unique<AIPage>(fixture.services().retrieval(), fixture.settings, fixture.tasks());
        page->resize(900, 700);
        notes = std::make_unique<QSignalSpy>(page.get(), &Page::notify);
    }

    void import(const QString& name, const QByteArray& text) {
        fixture.services().library().import_document(fixture.library.write_file(QStringLiteral("in/") + name, text));
    }

    void ask(const QString& question) {
        question_field(page.get())->setText(question);
        child<QPushButton>(page.get(), QStringLiteral("Primary"))->click();
    }

    // The transcript as plain lines.
    QString transcript() const {
        QString text = child<QTextBrowser>(page.get(), QStringLiteral("AssistantTranscript"))->toPlainText();
        text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return text;
    }
    QString question_text() const { return question_field(page.get())->text(); }

    QStringList toasts() const {
        QStringList list;
        for (const QList<QVariant>& args : *notes) {
            list.append(args.at(1).toString() + QStringLiteral(": ") + args.at(0).toString());
        }
        return list;
    }

    PageFixture fixture;
    std::unique_ptr<AIPage> page;
    std::unique_ptr<QSignalSpy> notes;
};

ordered_json provider_settings(const QString& provider, const QString& endpoint, bool never_send = true) {
    return {{"ai_provider", provider.toStdString()},
            {"ai_endpoint", endpoint.toStdString()},
            {"ai_model", "llama3"},
            {"never_send_documents_remotely", never_send}};
}

QString prompt_of(const testing::FakeRequest& request) {
    const auto body = nlohmann::json::parse(request.body.toStdString());
    return QString::fromStdString(body.at("messages").at(0).at("content").get<std::string>());
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closed_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace

class AssistantTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Prompts::reset(); }

    // The outcomes that never reach a model server.
    void local_outcomes_send_nothing_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("only_sources");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no provider lists the passages")
            << "None" << true << "grace"
            << QStringList{"Retrieved sources for\ngrace", "[1] augustine", "[2] pelagius",
                           "Configure a local provider in Settings to generate an answer from these sources."};
        QTest::newRow("no provider, no match, unrestricted")
            << "None" << false << "zebra" << QStringList{"Retrieved sources for\nzebra", "No sources found."};
        QTest::newRow("restricted and no match, even with a provider")
            << "Ollama" << true << "zebra" << QStringList{"You\nzebra", "Quorel Library\n" + AIPage::UNSUPPORTED};
        QTest::newRow("markup in the question is shown literally")
            << "None" << false << "<b>grace</b> & <i>will</i>" << QStringList{"<b>grace</b> & <i>will</i>"};
    }
    void local_outcomes_send_nothing() {
        QFETCH(QString, provider);
        QFETCH(bool, only_sources);
        QFETCH(QString, question);
        QFETCH(QStringList, expected);
        FakeModelServer server;
        AssistantFixture f(provider_settings(provider, server.endpoint()));
        child<QCheckBox>(f.page.get(), QStringLiteral("AssistantOnlySources"))->setChecked(only_sources);
        f.ask(question);
        QVERIFY(!f.page->is_waiting());
        const QString transcript = f.transcript();
        for (const QString& text : expected) {
            QVERIFY2(transcript.contains(text), qPrintable(transcript));
        }
        QCOMPARE(f.question_text(), question);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(f.toasts(), QStringList());
    }

    void passages_are_cut_at_420_characters() {
        AssistantFixture f;
        f.import("long.txt", "Sanctification " + QByteArray(600, 'x'));
        f.ask("Sanctification");
        const QString transcript = f.transcript();
        QVERIFY(transcript.contains("Sanctification " + QString(420 - 15, u'x') + QStringLiteral("\u2026")));
        QVERIFY(!transcript.contains(QString(420 - 14, u'x')));
    }

    // Each provider speaks its protocol; the answer is shown with the sources it was given.
    void grounded_answer_with_sources_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("endpoint_suffix");
        QTest::addColumn<bool>("never_send");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("Ollama") << "Ollama"
                                << "" << true << QByteArray("/api/chat");
        QTest::newRow("LM Studio") << "LM Studio"
                                   << "/" << true << QByteArray("/v1/chat/completions");
        QTest::newRow("llama.cpp") << "llama.cpp"
                                   << "//" << true << QByteArray("/v1/chat/completions");
        QTest::newRow("remote allowed by the setting") << "OpenAI-compatible API"
                                                       << "" << false << QByteArray("/v1/chat/completions");
    }
    void grounded_answer_with_sources() {
        QFETCH(QString, provider);
        QFETCH(QString, endpoint_suffix);
        QFETCH(bool, never_send);
        QFETCH(QByteArray, path);
        FakeModelServer server;
        server.set_answer(QStringLiteral("Grace comes first [S1].\nPelagius disagreed [S2]."));
        AssistantFixture f(provider_settings(provider, server.endpoint() + endpoint_suffix, never_send));
        f.ask(QStringLiteral("grace"));
        QVERIFY(f.page->is_waiting());
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);

        QCOMPARE(f.toasts(), QStringList());
        QCOMPARE(server.requests().size(), 1);
        const testing::FakeRequest& request = server.requests().front();
        QCOMPARE(request.path, path);
        QVERIFY(!request.headers.contains("authorization"));
        const QString prompt = prompt_of(request);
        QVERIFY(prompt.startsWith(QStringLiteral("Use only these sources. If they do not support a claim, say so.")));
        QVERIFY(prompt.contains(QStringLiteral("[S1] augustine\nAugustine teaches")));
        QVERIFY(prompt.endsWith(QStringLiteral("QUESTION\ngrace")));

        const QString transcript = f.transcript();
        QVERIFY2(transcript.contains(QStringLiteral("Assistant\nGrace comes first [S1].\nPelagius disagreed [S2].")),
                 qPrintable(transcript));
        QVERIFY2(transcript.contains(QStringLiteral("Local sources used\n[S1] augustine\n[S2] pelagius")),
                 qPrintable(transcript));
        QCOMPARE(f.question_text(), QString());
        QVERIFY(!child<QWidget>(f.page.get(), QStringLiteral("AssistantWaiting"))->isVisibleTo(f.page.get()));

        // The transcript runs on: a second exchange is added below the first.
        server.set_answer(QStringLiteral("Second answer."));
        f.ask(QStringLiteral("will"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QVERIFY(f.transcript().indexOf(QStringLiteral("Grace comes first")) <
                f.transcript().indexOf(QStringLiteral("Second answer.")));
    }

    // A question in plain words retrieves the passages holding any of its words, in the forms they are written
    // in, the passage with more of the rarer words first.
    void a_plain_question_is_grounded_in_passages_with_any_of_its_words() {
        FakeModelServer server;
        server.set_answer(QStringLiteral("Augustine [S1]."));
        AssistantFixture f(provider_settings(QStringLiteral("Ollama"), server.endpoint()));
        const QString question = QStringLiteral("Who said grace is preceding the will?");
        f.ask(question);
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QCOMPARE(f.toasts(), QStringList());
        QCOMPARE(server.requests().size(), 1);
        const QString prompt = prompt_of(server.requests().front());
        QVERIFY2(prompt.contains(QStringLiteral("[S1] augustine\nAugustine teaches")), qPrintable(prompt));
        QVERIFY2(prompt.contains(QStringLiteral("[S2] pelagius\nPelagius held")), qPrintable(prompt));
        QVERIFY(prompt.endsWith(QStringLiteral("QUESTION\n") + question));
    }

    // A failure is a danger toast and changes nothing else.
    void provider_failures_are_toasts_data() {
        QTest::addColumn<QString>("endpoint");  // "{server}" is the fake server
        QTest::addColumn<int>("status");        // 0: the protocol's own answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delay_ms");
        QTest::addColumn<QString>("toast");
        const QString prefix = QStringLiteral("danger: AI provider error: ");
        QTest::newRow("HTTP error with the server's sentence")
            << "{server}" << 404 << QByteArray(R"({"error":"model 'llama3' not found"})") << 0
            << prefix + "Could not reach the AI provider: Not Found \u00b7 model 'llama3' not found";
        QTest::newRow("garbage answer") << "{server}" << 200 << QByteArray("<html>LM Studio</html>") << 0
                                        << prefix + "The AI provider's answer is not valid JSON: ";
        QTest::newRow("no answer within the time-out")
            << "{server}" << 0 << QByteArray() << 5000
            << prefix + "The AI provider did not answer within 0.3 seconds (timed out).";
        QTest::newRow("nothing listening")
            << QStringLiteral("http://127.0.0.1:%1").arg(closed_port()) << 0 << QByteArray() << 0
            << prefix + "Could not reach the AI provider: Connection refused";
        QTest::newRow("malformed address") << "http//127.0.0.1:11434" << 0 << QByteArray() << 0
                                           << prefix +
                                                  "The AI provider address \u201chttp//127.0.0.1:11434\u201d is "
                                                  "not a valid web address such as http://127.0.0.1:11434.";
        QTest::newRow("credentials in the address")
            << "http://admin:s3cret@127.0.0.1:11434" << 0 << QByteArray() << 0
            << prefix +
                   "The AI provider address must not hold a user name or password; remove them from the address "
                   "in Settings.";
    }
    void provider_failures_are_toasts() {
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delay_ms);
        QFETCH(QString, toast);
        FakeModelServer server;
        server.set_delay(delay_ms);
        if (status != 0) {
            server.set_handler([=](const testing::FakeRequest&) { return FakeReply{status, "Not Found", body}; });
        }
        AssistantFixture f(
            provider_settings(QStringLiteral("Ollama"), endpoint.replace("{server}", server.endpoint())));
        f.page->set_request_timeout(std::chrono::milliseconds(300));
        f.ask(QStringLiteral("grace"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QCOMPARE(f.toasts().size(), 1);
        QVERIFY2(f.toasts().front().startsWith(toast), qPrintable(f.toasts().front()));
        QCOMPARE(f.transcript(), QString());
        QCOMPARE(f.question_text(), QStringLiteral("grace"));
    }

    void cancel_gives_up_the_waiting_question() {
        FakeModelServer server;
        server.set_delay(8000);
        AssistantFixture f(provider_settings(QStringLiteral("Ollama"), server.endpoint()));
        f.ask(QStringLiteral("grace"));
        auto* waiting = child<QWidget>(f.page.get(), QStringLiteral("AssistantWaiting"));
        QVERIFY(waiting->isVisibleTo(f.page.get()));
        QTRY_COMPARE(server.requests().size(), 1);

        QElapsedTimer clock;
        clock.start();
        child<QPushButton>(f.page.get(), QStringLiteral("AssistantCancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("info: ") + AIPage::CANCELLED});
        QVERIFY(!waiting->isVisibleTo(f.page.get()));
        QCOMPARE(f.transcript(), QString());
        QCOMPARE(f.question_text(), QStringLiteral("grace"));

        // The next question is asked normally, and a page closed while waiting goes at once.
        server.set_delay(0);
        f.ask(QStringLiteral("grace"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QVERIFY(f.transcript().contains(QStringLiteral("An answer.")));
        server.set_delay(8000);
        f.ask(QStringLiteral("will"));
        QVERIFY(f.page->is_waiting());
        clock.restart();
        f.page.reset();
        QVERIFY(clock.elapsed() < 4000);
    }

    void a_second_question_waits_for_the_first() {
        FakeModelServer server;
        server.set_delay(600);
        AssistantFixture f(provider_settings(QStringLiteral("Ollama"), server.endpoint()));
        f.ask(QStringLiteral("grace"));
        f.ask(QStringLiteral("will"));
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("warning: ") + AIPage::BUSY});
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(prompt_of(server.requests().front()).endsWith(QStringLiteral("QUESTION\ngrace")));
        // The question typed meanwhile is the user's next one and stays in the field.
        QCOMPARE(f.question_text(), QStringLiteral("will"));
    }

    // Remote is decided by the name and by where the address points; nothing reaches the server.
    void remote_providers_are_blocked_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("remote by name") << "OpenAI-compatible API"
                                        << "{server}";
        QTest::newRow("Ollama at another machine") << "Ollama"
                                                   << "http://192.0.2.10:11434";
        QTest::newRow("LM Studio under a look-alike name") << "LM Studio"
                                                           << "http://localhost.example.org:1234";
        QTest::newRow("an unknown provider name") << "Cloud"
                                                  << "{server}";
    }
    void remote_providers_are_blocked() {
        QFETCH(QString, provider);
        QFETCH(QString, endpoint);
        FakeModelServer server;
        AssistantFixture f(provider_settings(provider, endpoint.replace("{server}", server.endpoint())));
        f.ask(QStringLiteral("grace"));
        QVERIFY(!f.page->is_waiting());
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("warning: ") + AIPage::BLOCKED_TOAST});
        const QList<Prompts::Record> records = Prompts::records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.front().kind, Prompts::Kind::Warning);
        QCOMPARE(records.front().title, AIPage::BLOCKED_TITLE);
        QCOMPARE(records.front().text, AIPage::BLOCKED_TEXT);
        QTest::qWait(100);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(f.transcript(), QString());
        QVERIFY(child<QLabel>(f.page.get(), QStringLiteral("AssistantProvider"))
                    ->text()
                    .endsWith(QStringLiteral("remote \u00b7 blocked by your privacy setting")));
    }

    // The request runs on the task runner: the interface thread keeps handling timers, input and the server while
    // it waits.
    void the_window_keeps_working_while_an_answer_is_pending() {
        FakeModelServer server;
        server.set_delay(1500);
        AssistantFixture f(provider_settings(QStringLiteral("Ollama"), server.endpoint()));
        f.page->show();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);

        f.ask(QStringLiteral("grace"));
        QVERIFY(f.page->is_waiting());
        auto* field = question_field(f.page.get());
        field->clear();
        QTest::keyClicks(field, QStringLiteral("next question"));
        QCOMPARE(field->text(), QStringLiteral("next question"));
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 1400);
        QVERIFY(f.page->is_waiting());
        QVERIFY(f.transcript().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!f.page->is_waiting(), ANSWER_WAIT_MS);
        QVERIFY(f.transcript().contains(QStringLiteral("An answer.")));
        QCOMPARE(field->text(), QStringLiteral("next question"));
    }

    void provider_line_follows_the_settings_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << "None"
                              << ""
                              << "Provider: None \u00b7 answers list the retrieved passages; nothing is sent anywhere.";
        QTest::newRow("local") << "Ollama"
                               << "http://127.0.0.1:11434"
                               << "Provider: Ollama \u00b7 model llama3 \u00b7 http://127.0.0.1:11434 \u00b7 local";
        QTest::newRow("credentials are never shown")
            << "Ollama"
            << "http://me:pw@127.0.0.1:11434"
            << "Provider: Ollama \u00b7 model llama3 \u00b7 address not valid \u00b7 local";
    }
    void provider_line_follows_the_settings() {
        QFETCH(QString, provider);
        QFETCH(QString, endpoint);
        QFETCH(QString, line);
        AssistantFixture f;
        QCOMPARE(
            child<QLabel>(f.page.get(), QStringLiteral("AssistantProvider"))->text(),
            QStringLiteral("Provider: None \u00b7 answers list the retrieved passages; nothing is sent anywhere."));
        f.fixture.settings.update(provider_settings(provider, endpoint));
        f.page->refresh();
        QCOMPARE(child<QLabel>(f.page.get(), QStringLiteral("AssistantProvider"))->text(), line);
    }
};

QTEST_MAIN(AssistantTest)
#include "assistant_test.moc"
