#include "ui/pages/library/library_jobs.h"

#include "config/quoted.h"
#include "services/library_service.h"
#include "services/text_recognition_service.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/components/recognition_languages_button.h"
#include "ui/pages/page_helpers.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

namespace {

// A progress bar with its cancel button, hidden until a job runs.
QWidget* progress_row(const QString& name, QProgressBar* bar, QPushButton* cancel) {
    auto* box = new QWidget;
    box->setObjectName(name);
    bar->setTextVisible(true);
    auto* row = h_layout({bar, cancel});
    row->setStretch(0, 1);
    box->setLayout(row);
    box->hide();
    return box;
}

}  // namespace

LibraryJobs::LibraryJobs(const LibraryService& library, TaskRunner& tasks, QWidget* parent)
    : QWidget(parent), library_(library), import_(tasks), recognition_(tasks) {
    import_bar_ = new QProgressBar;
    import_bar_->setObjectName(QStringLiteral("LibraryProgressBar"));
    import_cancel_ =
        action_button(QStringLiteral("Cancel import"), QStringLiteral("close"), [this] { cancel_import(); });
    import_cancel_->setObjectName(QStringLiteral("LibraryCancelImport"));
    import_box_ = progress_row(QStringLiteral("LibraryImportProgress"), import_bar_, import_cancel_);

    recognition_bar_ = new QProgressBar;
    recognition_bar_->setObjectName(QStringLiteral("LibraryRecognitionBar"));
    recognition_cancel_ =
        action_button(QStringLiteral("Cancel recognition"), QStringLiteral("close"), [this] { cancel_recognition(); });
    recognition_cancel_->setObjectName(QStringLiteral("LibraryCancelRecognition"));
    recognition_box_ =
        progress_row(QStringLiteral("LibraryRecognitionProgress"), recognition_bar_, recognition_cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(import_box_);
    layout->addWidget(recognition_box_);
    hide();
}

void LibraryJobs::show_box(QWidget* box, bool shown) {
    box->setVisible(shown);
    // Without a job the page keeps no room (nor spacing) for the rows.
    setVisible(!import_box_->isHidden() || !recognition_box_->isHidden());
}

void LibraryJobs::enable_recognition(const TextRecognitionService& recognition, const SettingsStore& settings) {
    recognition_service_ = &recognition;
    settings_ = &settings;
}

// --- imports ---

void LibraryJobs::import_files(const QStringList& files, Source source) {
    if (import_running()) {
        Q_EMIT notify(QStringLiteral("An import is already running; wait for it to finish or cancel it."),
                      QStringLiteral("warning"));
        return;
    }
    source_ = source;
    names_.clear();
    failures_.clear();
    QList<ImportFile> batch;
    for (const QString& file : files) {
        batch.append({batch.size() + 1, file});
        names_.append(QFileInfo(file).fileName());
    }
    import_bar_->setRange(0, static_cast<int>(batch.size()));
    import_bar_->setValue(0);
    import_bar_->setFormat(QStringLiteral("Preparing the import\u2026"));
    import_cancel_->setEnabled(true);
    show_box(import_box_, true);
    import_.start_import(
        this, library_, std::move(batch), {},
        {[this](const BatchStep& step) { on_import_step(step); },
         [this](const BatchOutcome& outcome) { on_imported(outcome); }},
        [this](const BatchTotals& totals) { on_import_finished(totals); },
        [this](const QString& sentence) {
            show_box(import_box_, false);
            Q_EMIT notify(sentence, QStringLiteral("danger"));
            Q_EMIT finished();
        });
}

void LibraryJobs::cancel_import() {
    if (!import_.cancel()) {
        Q_EMIT notify(QStringLiteral("No import is running."), QStringLiteral("info"));
        return;
    }
    import_cancel_->setEnabled(false);
    Q_EMIT status(QStringLiteral("Cancellation requested; the current file will finish safely."));
}

void LibraryJobs::on_import_step(const BatchStep& step) {
    import_bar_->setValue(step.index - 1);
    import_bar_->setFormat(document_batch::import_progress(step));
    if (!import_.cancelled()) {
        Q_EMIT status(QStringLiteral("Importing %1 of %2: %3").arg(step.index).arg(step.total).arg(step.name));
    }
}

void LibraryJobs::on_imported(const BatchOutcome& outcome) {
    import_bar_->setValue(std::min(import_bar_->maximum(), import_bar_->value() + 1));
    if (!outcome.succeeded) {
        failures_.append(QStringLiteral("%1: %2").arg(names_.value(outcome.id - 1), outcome.message));
    }
}

void LibraryJobs::on_import_finished(const BatchTotals& totals) {
    show_box(import_box_, false);
    const bool folder = source_ == Source::Folder;
    QString message = folder ? QStringLiteral("Imported %1 document(s) from the folder.").arg(totals.succeeded)
                             : QStringLiteral("Imported %1 document(s).").arg(totals.succeeded);
    if (totals.failed > 0) {
        message += folder ? QStringLiteral(" %1 could not be read.").arg(totals.failed)
                          : QStringLiteral(" %1 failed.").arg(totals.failed);
    }
    Q_EMIT notify(message, totals.failed > 0 ? QStringLiteral("warning") : QStringLiteral("success"));
    if (totals.failed > 0) {
        Prompts::warning(this,
                         folder ? QStringLiteral("Import completed with errors")
                                : QStringLiteral("Some documents were not imported"),
                         failures_.mid(0, MAX_FAILURE_LINES).join(QLatin1Char('\n')));
    }
    names_.clear();
    failures_.clear();
    Q_EMIT finished();
}

// --- text recognition ---

void LibraryJobs::recognise(qint64 document_id, const QString& title) {
    if (recognition_service_ == nullptr || recognition_running()) {
        return;
    }
    RecognitionOptions options;
    options.languages = RecognitionLanguagesButton::stored_languages(*settings_);
    // Said now, not after the pages were rendered.
    TextRecognitionService::check_languages(options.languages);
    recognition_message_.clear();
    recognition_bar_->setRange(0, 0);
    recognition_bar_->setFormat(QStringLiteral("Preparing %1\u2026").arg(quoted(title)));
    recognition_cancel_->setEnabled(true);
    show_box(recognition_box_, true);
    Q_EMIT status(QStringLiteral("Recognising the text of %1 in the background.").arg(quoted(title)));
    recognition_.start_recognition(
        this, *recognition_service_, {{document_id, title}}, std::move(options),
        {[this](const BatchStep& step) { on_recognition_step(step); },
         [this](const BatchOutcome& outcome) { recognition_message_ = outcome.message; }},
        [this](const BatchTotals& totals) { on_recognition_finished(totals); },
        [this](const QString& sentence) {
            recognition_message_ = sentence;
            on_recognition_finished({});
        });
}

void LibraryJobs::cancel_recognition() {
    if (!recognition_.cancel()) {
        Q_EMIT notify(QStringLiteral("No text recognition is running."), QStringLiteral("info"));
        return;
    }
    recognition_cancel_->setEnabled(false);
    Q_EMIT status(QStringLiteral("Cancelling text recognition; the document stays as it was."));
}

void LibraryJobs::on_recognition_step(const BatchStep& step) {
    if (step.pages <= 0) {
        return;
    }
    recognition_bar_->setRange(0, step.pages);
    recognition_bar_->setValue(step.page);
    recognition_bar_->setFormat(
        QStringLiteral("Recognised page %1 of %2 \u00b7 %3").arg(step.page).arg(step.pages).arg(step.name));
}

void LibraryJobs::on_recognition_finished(const BatchTotals& totals) {
    show_box(recognition_box_, false);
    if (totals.succeeded > 0) {
        Q_EMIT notify(recognition_message_, QStringLiteral("success"));
    } else if (totals.cancelled) {
        Q_EMIT notify(QStringLiteral("Text recognition was cancelled; the document is unchanged."),
                      QStringLiteral("info"));
    } else {
        Q_EMIT notify(recognition_message_, QStringLiteral("danger"));
    }
    // NOLINTNEXTLINE(readability-misleading-indentation): Q_EMIT expands to nothing, which the check misreads.
    Q_EMIT finished();
}

}  // namespace quorel
