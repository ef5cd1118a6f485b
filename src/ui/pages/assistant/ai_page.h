#pragma once

#include "ai/retrieval_service.h"
#include "ui/pages/page.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class QWidget;

namespace quorel {

class SearchField;
class SettingsStore;
class Task;
class TaskRunner;

// Answers questions from the passages of the user's library: the passages alone while no provider is configured,
// otherwise a grounded answer from the model server (asked on the task runner, one question at a time) followed by the
// numbered local sources it was given. Keeps a transcript for as long as the page lives.
class AIPage : public Page {
    Q_OBJECT

public:
    static constexpr int SOURCE_PREVIEW_CHARACTERS = 420;
    // How often the waiting line updates its elapsed time.
    static constexpr int WAIT_TICK_MS = 1000;

    inline static const QString UNSUPPORTED =
        QStringLiteral("The selected library sources do not support an answer to this question.");
    inline static const QString BUSY = QStringLiteral(
        "A question is already being answered. Wait for its answer or press \u201cCancel\u201d before asking another.");
    inline static const QString BLOCKED_TOAST =
        QStringLiteral("Remote transmission is blocked by your privacy setting.");
    inline static const QString BLOCKED_TITLE = QStringLiteral("Remote transmission blocked");
    inline static const QString BLOCKED_TEXT =
        QStringLiteral("Your privacy setting prevents sending local document text to this remote provider.");
    inline static const QString CANCELLED = QStringLiteral("The question was cancelled; nothing was added.");

    AIPage(const RetrievalService& retrieval, const SettingsStore& settings, TaskRunner& tasks,
           QWidget* parent = nullptr);
    ~AIPage() override;

    // Keeps the transcript; rebuilds its colours and the provider line.
    void refresh() override;

    // The model request's time-out (AIProvider::REQUEST_TIMEOUT unless changed; tests shorten it).
    void set_request_timeout(std::chrono::milliseconds timeout) { request_timeout_ = timeout; }

    // Whether a question is waiting for the model server.
    bool is_waiting() const;

public Q_SLOTS:
    // Asks the question in the field (the Ask button and Return).
    void ask();
    // Gives up the question that is waiting, if any.
    void cancel();

private:
    void start_request(const QString& question, const QList<SourceChunk>& sources, bool only_sources);
    // How the waiting question ended: exactly one of these runs for each request.
    void show_answer(const QString& answer);
    void show_failure(const QString& sentence);
    void show_cancelled();
    void finish_request();
    void append(const QString& fragment);
    void render_transcript();
    void apply_colors();
    void update_provider_line();
    void update_waiting_line();

    const RetrievalService& retrieval_;
    const SettingsStore& settings_;
    TaskRunner& tasks_;
    QStringList transcript_;
    std::chrono::milliseconds request_timeout_;

    QLabel* info_icon_ = nullptr;
    QLabel* provider_line_ = nullptr;
    QCheckBox* only_sources_ = nullptr;
    QTextBrowser* view_ = nullptr;
    SearchField* question_ = nullptr;
    QPushButton* ask_button_ = nullptr;
    QWidget* waiting_ = nullptr;
    QLabel* waiting_line_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QTimer* wait_tick_ = nullptr;

    // The model request while it waits; a child of the page, so closing the page cancels it.
    QPointer<Task> request_;
    QString pending_question_;
    QString pending_provider_;
    QList<SourceChunk> pending_sources_;
    QElapsedTimer waited_;
};

}  // namespace quorel
