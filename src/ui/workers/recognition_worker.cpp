#include "ui/workers/recognition_worker.h"

#include "config/errors.h"
#include "config/settings_store.h"
#include "database/database_error.h"

#include <exception>

namespace quorel {

namespace {

bool offered(const QString& code) {
    for (const RecognitionLanguage& language : TextRecognitionService::languages()) {
        if (language.code == code) {
            return true;
        }
    }
    return false;
}

}  // namespace

QStringList RecognitionWorker::languages(const SettingsStore& settings) {
    const ordered_json value = settings.get(LANGUAGES_KEY);
    QStringList codes;
    if (value.is_array()) {
        for (const ordered_json& item : value) {
            const QString code = item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString();
            if (!offered(code)) {
                return {QStringLiteral("eng")};
            }
            if (!codes.contains(code)) {
                codes.append(code);
            }
        }
    }
    return codes.isEmpty() ? QStringList{QStringLiteral("eng")} : codes;
}

void RecognitionWorker::set_languages(SettingsStore& settings, const QStringList& codes) {
    ordered_json list = ordered_json::array();
    for (const QString& code : codes) {
        list.push_back(code.toStdString());
    }
    settings.set(LANGUAGES_KEY, list);
}

RecognitionWorker::RecognitionWorker(const TextRecognitionService& service, QList<RecognitionJob> jobs,
                                     RecognitionOptions options, QObject* parent)
    : Worker(parent), service_(service), jobs_(std::move(jobs)), options_(std::move(options)) {}

RecognitionWorker::~RecognitionWorker() { finish_before_destruction(); }

void RecognitionWorker::run() {
    int succeeded = 0;
    int failed = 0;
    const int total = static_cast<int>(jobs_.size());
    for (int i = 0; i < total; ++i) {
        const RecognitionJob& job = jobs_[i];
        if (is_cancelled()) {
            ++failed;
            Q_EMIT document_finished(job.document_id, false, CANCELLED_MESSAGE);
            continue;
        }
        Q_EMIT progress(i + 1, total, 0, 0, job.title);
        try {
            const RecognitionResult result = service_.recognise(
                job.document_id, options_,
                [&](int page, int pages) { Q_EMIT progress(i + 1, total, page, pages, job.title); },
                [this] { return is_cancelled(); });
            ++succeeded;
            QString message = QStringLiteral("Recognised the text of %1 page(s) of \u201c%2\u201d.")
                                  .arg(result.recognised_pages)
                                  .arg(job.title);
            for (const QString& warning : result.warnings) {
                message += QLatin1Char(' ') + warning;
            }
            Q_EMIT document_finished(job.document_id, true, message);
        } catch (...) {
            ++failed;
            Q_EMIT document_finished(job.document_id, false, failure_sentence(std::current_exception()));
        }
    }
    Q_EMIT finished_all(succeeded, failed, is_cancelled());
}

}  // namespace quorel
