#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorel {

class StructuredDataService;
class Task;
class TaskRunner;

// What a page calls its records in the import's and export's prompts and toasts.
struct RecordTransferTexts {
    // The file dialog's caption for the file to import.
    QString import_title;
    // The toast of an import, with the count of records written ("Imported %1 record(s).").
    QString imported;
    // Added to that toast when rows failed, with their count (" %1 row(s) failed.").
    QString failed_rows;
    // Whether a warning box lists the failed rows (the first MAX_ERROR_LINES of them).
    bool list_failed_rows = false;
    // The save dialog's caption and suggested file name for an export.
    QString export_title;
    QString export_name;
};

// Imports and exports one structured kind's records for a page. An import runs on the task runner (thousands of
// rows are thousands of transactions), one at a time; its outcome arrives as `records_changed` (the page reloads),
// then the toast, then the warning box of failed rows, then `import_finished`.
class RecordTransfer : public QObject {
    Q_OBJECT

public:
    static constexpr int MAX_ERROR_LINES = 15;

    // `parent` is the page: the prompts open over it and the transfer goes with it.
    RecordTransfer(StructuredDataService& service, TaskRunner& tasks, RecordTransferTexts texts, QWidget* parent);

    // Asks for a CSV or JSON file and imports it in the background; does nothing while an import runs or when
    // no file is chosen.
    void import_file();
    // Asks where to write and exports every record as JSON; the path written, or empty when none was chosen.
    // Throws what the service throws.
    QString export_json();

    bool importing() const { return !import_.isNull(); }

Q_SIGNALS:
    void import_started(const QString& path);
    // The import changed the records, or was refused after reading nothing: the page shows them afresh.
    void records_changed();
    void notify(const QString& message, const QString& tone);
    void import_finished();

private:
    void imported(int count, const QStringList& errors);
    void refused(const QString& sentence);

    StructuredDataService& service_;
    TaskRunner& tasks_;
    const RecordTransferTexts texts_;
    QWidget* const page_;
    QPointer<Task> import_;
};

}  // namespace quorel
