#include "ui/pages/assistant/ai_page.h"

#include "ai/provider_endpoint.h"
#include "ai/provider_factory.h"
#include "config/errors.h"
#include "config/settings_store.h"
#include "ui/components/card.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/palette.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace quorel {

namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// The first `count` code points of `text` (never half a surrogate pair).
QString first_characters(const QString& text, qsizetype count) {
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count) {
        return text;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), count);
}

QString exchange_paragraph(const QString& label, const QString& html_text) {
    return QStringLiteral("<p><b>%1</b><br>%2</p>").arg(label, html_text);
}

QString provider_name(const SettingsStore& settings) {
    const QString name = settings.get_string("ai_provider", QStringLiteral("None")).trimmed();
    return name.isEmpty() ? QStringLiteral("None") : name;
}

}  // namespace

AIPage::AIPage(const RetrievalService& retrieval, const SettingsStore& settings, TaskRunner& tasks, QWidget* parent)
    : Page(parent),
      retrieval_(retrieval),
      settings_(settings),
      tasks_(tasks),
      request_timeout_(AIProvider::REQUEST_TIMEOUT) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(12);
    layout->addLayout(page_header(QStringLiteral("AI Assistant"),
                                  QStringLiteral("Optional and source-aware. Every core library feature works without "
                                                 "an AI provider, and answers always list the local chunks they were "
                                                 "drawn from.")));

    auto* card = new Card;
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    info_icon_ = new QLabel;
    info_icon_->setAlignment(Qt::AlignTop);
    row->addWidget(info_icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(label(QStringLiteral("Local providers are preferred. Remote transmission is blocked while "
                                          "\u201cNever send local documents remotely\u201d is enabled in Settings."),
                           QStringLiteral("Muted"), true));
    // Named for tests, so it takes the faint look from its own style sheet (set with the colours in refresh).
    provider_line_ = label(QString(), QStringLiteral("AssistantProvider"), true);
    texts->addWidget(provider_line_);
    row->addLayout(texts, 1);
    card->add_layout(row);
    layout->addWidget(card);

    only_sources_ = new QCheckBox(QStringLiteral("Answer only from selected library sources"));
    only_sources_->setObjectName(QStringLiteral("AssistantOnlySources"));
    only_sources_->setChecked(settings_.get_bool("only_selected_sources", true));
    layout->addWidget(only_sources_);

    view_ = new QTextBrowser;
    view_->setObjectName(QStringLiteral("AssistantTranscript"));
    // Answers come from a server: nothing in them may open or fetch anything.
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    view_->setPlaceholderText(
        QStringLiteral("Ask a question below. Answers cite the numbered passages of your "
                       "library they were drawn from."));
    layout->addWidget(view_, 1);

    waiting_ = new QWidget;
    waiting_->setObjectName(QStringLiteral("AssistantWaiting"));
    auto* waiting_row = new QHBoxLayout(waiting_);
    waiting_row->setContentsMargins(0, 0, 0, 0);
    waiting_row->setSpacing(10);
    waiting_line_ = label(QString(), QStringLiteral("Muted"));
    waiting_row->addWidget(waiting_line_, 1);
    cancel_button_ = action_button(QStringLiteral("Cancel"), QStringLiteral("close"), [this] { cancel(); });
    cancel_button_->setObjectName(QStringLiteral("AssistantCancel"));
    waiting_row->addWidget(cancel_button_);
    waiting_->hide();
    layout->addWidget(waiting_);

    auto* ask_row = new QHBoxLayout;
    ask_row->setSpacing(8);
    question_ = new SearchField(QStringLiteral("Ask about indexed sources\u2026"));
    ask_row->addWidget(question_, 1);
    ask_button_ = action_button(
        QStringLiteral("Ask"), QStringLiteral("ai"), [this] { ask(); }, true);
    ask_row->addWidget(ask_button_);
    layout->addLayout(ask_row);
    connect(question_, &QLineEdit::returnPressed, this, &AIPage::ask);

    wait_tick_ = new QTimer(this);
    wait_tick_->setInterval(WAIT_TICK_MS);
    connect(wait_tick_, &QTimer::timeout, this, &AIPage::update_waiting_line);

    apply_colors();
    update_provider_line();
}

AIPage::~AIPage() = default;

void AIPage::apply_colors() {
    info_icon_->setPixmap(icons::pixmap(QStringLiteral("info"), quorel::palette().info, 18));
    provider_line_->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(quorel::palette().faint));
}

bool AIPage::is_waiting() const { return !request_.isNull(); }

void AIPage::refresh() {
    guard([this] {
        apply_colors();
        update_provider_line();
        if (!transcript_.isEmpty()) {
            render_transcript();
        }
    });
}

void AIPage::ask() {
    guard([this] {
        if (is_waiting()) {
            Q_EMIT notify(BUSY, QStringLiteral("warning"));
            return;
        }
        const QString question = question_->text().trimmed();
        if (question.isEmpty()) {
            return;
        }
        update_provider_line();
        const QList<SourceChunk> sources = retrieval_.retrieve(question);
        const bool only_sources = only_sources_->isChecked();
        if (only_sources && sources.isEmpty()) {
            append(exchange_paragraph(QStringLiteral("You"), escaped(question)) +
                   exchange_paragraph(QStringLiteral("Quorel Library"), UNSUPPORTED));
            return;
        }

        const QString name = provider_name(settings_);
        if (name == QLatin1String("None")) {
            QString fragment = exchange_paragraph(QStringLiteral("Retrieved sources for"), escaped(question));
            for (qsizetype i = 0; i < sources.size(); ++i) {
                fragment += QStringLiteral("<p>[%1] <b>%2</b><br>%3\u2026</p>")
                                .arg(QString::number(i + 1), escaped(sources[i].reference()),
                                     escaped(first_characters(sources[i].text, SOURCE_PREVIEW_CHARACTERS)));
            }
            if (sources.isEmpty()) {
                fragment += QStringLiteral("<p>No sources found.</p>");
            }
            fragment += QStringLiteral(
                "<p class=\"muted\">Configure a local provider in Settings to generate an answer from these "
                "sources.</p>");
            append(fragment);
            return;
        }
        start_request(question, sources, only_sources);
    });
}

void AIPage::start_request(const QString& question, const QList<SourceChunk>& sources, bool only_sources) {
    const QString endpoint = settings_.get_string("ai_endpoint").trimmed();
    try {
        checked_endpoint(endpoint);
    } catch (const AIProviderError&) {
        Q_EMIT notify(QStringLiteral("AI provider error: ") + failure_sentence(std::current_exception()),
                      QStringLiteral("danger"));
        return;
    }
    const ProviderConfig config = provider_config(provider_name(settings_), endpoint, settings_.get_string("ai_model"));
    if (sending_documents_blocked(config, settings_)) {
        Q_EMIT notify(BLOCKED_TOAST, QStringLiteral("warning"));
        Prompts::warning(this, BLOCKED_TITLE, BLOCKED_TEXT);
        return;
    }

    // The job owns the provider and a copy of the prompt; it never sees the page.
    std::shared_ptr<AIProvider> provider = make_provider(config);
    provider->set_timeout(request_timeout_);
    const QList<ChatMessage> messages{
        {QStringLiteral("user"), RetrievalService::build_grounded_prompt(question, sources, only_sources)}};
    pending_question_ = question;
    pending_provider_ = config.name;
    pending_sources_ = sources;

    request_ = tasks_.start(
        this, QString(),
        [provider, messages](const TaskControl& control) {
            provider->set_cancel_check(control.cancelled_check());
            return provider->chat(messages);
        },
        [this](const QString& answer) {
            // A cancel that came after the answer still wins: the user asked not to see it.
            if (request_->is_cancelled()) {
                show_cancelled();
            } else {
                show_answer(answer);
            }
        },
        [this](const QString& sentence) {
            // A cancelled request ends in the provider's "cancelled" failure; that is no error to the user.
            if (request_->is_cancelled()) {
                show_cancelled();
            } else {
                show_failure(sentence);
            }
        });

    waited_.start();
    cancel_button_->setEnabled(true);
    update_waiting_line();
    waiting_->show();
    wait_tick_->start();
}

void AIPage::show_answer(const QString& answer) {
    guard([&] {
        QStringList references;
        for (qsizetype i = 0; i < pending_sources_.size(); ++i) {
            references.append(
                QStringLiteral("[S%1] %2").arg(QString::number(i + 1), escaped(pending_sources_[i].reference())));
        }
        append(exchange_paragraph(QStringLiteral("You"), escaped(pending_question_)) +
               exchange_paragraph(QStringLiteral("Assistant"),
                                  escaped(answer).replace(QLatin1Char('\n'), QStringLiteral("<br>"))) +
               QStringLiteral("<p class=\"muted\"><b>Local sources used</b><br>%1</p>")
                   .arg(references.join(QStringLiteral("<br>"))));
        // A question typed while this one was waiting is the user's next one: keep it.
        if (question_->text().trimmed() == pending_question_) {
            question_->clear();
        }
    });
    finish_request();
}

void AIPage::show_failure(const QString& sentence) {
    Q_EMIT notify(QStringLiteral("AI provider error: ") + sentence, QStringLiteral("danger"));
    finish_request();
}

void AIPage::show_cancelled() {
    Q_EMIT notify(CANCELLED, QStringLiteral("info"));
    finish_request();
}

void AIPage::cancel() {
    if (!is_waiting()) {
        return;
    }
    request_->cancel();
    cancel_button_->setEnabled(false);
    waiting_line_->setText(QStringLiteral("Cancelling\u2026"));
}

void AIPage::finish_request() {
    wait_tick_->stop();
    waiting_->hide();
    // The task deletes itself once this delivery returns.
    request_.clear();
    pending_sources_.clear();
}

void AIPage::update_waiting_line() {
    if (!is_waiting() || request_->is_cancelled()) {
        return;
    }
    const qint64 seconds = waited_.isValid() ? waited_.elapsed() / 1000 : 0;
    waiting_line_->setText(QStringLiteral("Waiting for %1 to answer\u2026 %2 s").arg(pending_provider_).arg(seconds));
}

void AIPage::append(const QString& fragment) {
    transcript_.append(fragment + QStringLiteral("<hr>"));
    render_transcript();
}

void AIPage::render_transcript() {
    view_->setHtml(rich_text(transcript_.join(QString())));
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

void AIPage::update_provider_line() {
    const QString name = provider_name(settings_);
    if (name == QLatin1String("None")) {
        provider_line_->setText(
            QStringLiteral("Provider: None \u00b7 answers list the retrieved passages; nothing is sent anywhere."));
        return;
    }
    const QString endpoint = settings_.get_string("ai_endpoint").trimmed();
    const QString model = settings_.get_string("ai_model").trimmed();
    QString where;
    try {
        where = checked_endpoint(endpoint).toString();
    } catch (const AIProviderError&) {
        where = endpoint.isEmpty() ? QStringLiteral("no address set") : QStringLiteral("address not valid");
    }
    const ProviderConfig config = provider_config(name, endpoint, model);
    QStringList facts{QStringLiteral("Provider: ") + name,
                      model.isEmpty() ? QStringLiteral("no model set") : QStringLiteral("model ") + model, where,
                      config.remote ? QStringLiteral("remote") : QStringLiteral("local")};
    if (sending_documents_blocked(config, settings_)) {
        facts.append(QStringLiteral("blocked by your privacy setting"));
    }
    provider_line_->setText(facts.join(QStringLiteral(" \u00b7 ")));
}

}  // namespace quorel
