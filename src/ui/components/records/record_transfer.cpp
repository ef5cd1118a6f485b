#include "ui/components/records/record_transfer.h"

#include "services/structured_data_service.h"
#include "ui/components/prompts.h"
#include "ui/tasks/task_runner.h"

#include <QWidget>

namespace quorel {

RecordTransfer::RecordTransfer(StructuredDataService& service, TaskRunner& tasks, RecordTransferTexts texts,
                               QWidget* parent)
    : QObject(parent), service_(service), tasks_(tasks), texts_(std::move(texts)), page_(parent) {}

void RecordTransfer::import_file() {
    if (importing()) {
        return;
    }
    const QString path = Prompts::open_file(page_, texts_.import_title, {}, QStringLiteral("Datasets (*.csv *.json)"));
    if (path.isEmpty()) {
        return;
    }
    StructuredDataService& service = service_;
    import_ = tasks_.start(
        this, QStringLiteral("Importing %1\u2026").arg(path),
        [&service, path](const TaskControl&) { return service.import_file(path); },
        [this](const RecordImportResult& result) { imported(result.imported, result.errors); },
        [this](const QString& sentence) { refused(sentence); });
    Q_EMIT import_started(path);
}

void RecordTransfer::imported(int count, const QStringList& errors) {
    import_ = nullptr;
    Q_EMIT records_changed();
    QString message = texts_.imported.arg(count);
    if (!errors.isEmpty()) {
        message += texts_.failed_rows.arg(errors.size());
    }
    Q_EMIT notify(message, errors.isEmpty() ? QStringLiteral("success") : QStringLiteral("warning"));
    if (!errors.isEmpty() && texts_.list_failed_rows) {
        Prompts::warning(
            page_, QStringLiteral("Import completed with errors"),
            texts_.imported.arg(count) + QStringLiteral("\n\n") + errors.mid(0, MAX_ERROR_LINES).join(u'\n'));
    }
    Q_EMIT import_finished();
}

void RecordTransfer::refused(const QString& sentence) {
    import_ = nullptr;
    Q_EMIT records_changed();
    Q_EMIT notify(sentence, QStringLiteral("danger"));
    Q_EMIT import_finished();
}

QString RecordTransfer::export_json() {
    QString path = Prompts::save_file(page_, texts_.export_title, texts_.export_name, QStringLiteral("JSON (*.json)"));
    if (!path.isEmpty()) {
        service_.export_json(path);
    }
    return path;
}

}  // namespace quorel
