#pragma once

#include "ui/pages/page.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quorel {

class EmptyState;
class RecordTransfer;
class RecordsTableModel;
class StructuredDataService;
class TaskRunner;

// The records of one structured kind as a filterable table, with create, edit, delete, import and export. The
// first shown column is the record's primary label; each row's first cell carries the whole stored record.
class StructuredRecordsPage : public Page {
    Q_OBJECT

public:
    static constexpr int MAX_INITIAL_COLUMN_WIDTH = 260;
    static constexpr int RESIZE_SAMPLE_ROWS = 250;

    // Imports run on `tasks`.
    StructuredRecordsPage(StructuredDataService& service, TaskRunner& tasks, const QString& title,
                          const QString& subtitle, const QStringList& columns, QWidget* parent = nullptr);
    ~StructuredRecordsPage() override;

    void refresh() final;
    bool emit_context() override;
    bool new_action() override;

    void new_record();
    // The current row's record, or nothing.
    std::optional<QVariantMap> selected_record() const;
    void edit_selected();
    void delete_selected();
    // Asks for a file and imports it in the background; `import_finished` follows the toast.
    void import_file();
    void export_json();

    const QString& title() const { return title_; }
    const QStringList& columns() const { return columns_; }
    bool importing() const;

Q_SIGNALS:
    void import_finished();

private:
    void selection_changed();
    // The stored record behind the current row, re-read so that one deleted meanwhile is noticed.
    std::optional<QVariantMap> current_stored_record();

    StructuredDataService& service_;
    const QString title_;
    const QStringList columns_;
    QLineEdit* filter_ = nullptr;
    RecordsTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    EmptyState* empty_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* import_button_ = nullptr;
    RecordTransfer* transfer_ = nullptr;
    bool columns_sized_ = false;
};

}  // namespace quorel
