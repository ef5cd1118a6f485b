#pragma once

#include "services/text_recognition_service.h"
#include "ui/workers/worker.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

class SettingsStore;

struct RecognitionJob {
    qint64 document_id = 0;
    QString title;
};

// Recognises the text of one document after the other. Cancelling stops the page in progress; the document it
// belonged to is left as it was, and every later one is reported as cancelled.
class RecognitionWorker : public Worker {
    Q_OBJECT

public:
    // The settings key of the recognition languages: a list of Tesseract codes.
    static constexpr const char* LANGUAGES_KEY = "ocr_languages";
    static inline const QString CANCELLED_MESSAGE = QStringLiteral("Cancelled before its text was recognised");

    // The stored languages, or English when the value is absent, empty or not a list of offered codes.
    static QStringList languages(const SettingsStore& settings);
    static void set_languages(SettingsStore& settings, const QStringList& codes);

    RecognitionWorker(const TextRecognitionService& service, QList<RecognitionJob> jobs, RecognitionOptions options,
                      QObject* parent = nullptr);
    ~RecognitionWorker() override;

Q_SIGNALS:
    // `index` counts documents from 1; `page` counts the document's recognised pages from 1 (0 before the first).
    void progress(int index, int total, int page, int pages, const QString& title);
    void document_finished(qint64 document_id, bool succeeded, const QString& message);
    void finished_all(int succeeded, int failed, bool cancelled);

protected:
    void run() override;

private:
    const TextRecognitionService& service_;
    const QList<RecognitionJob> jobs_;
    const RecognitionOptions options_;
};

}  // namespace quorel
