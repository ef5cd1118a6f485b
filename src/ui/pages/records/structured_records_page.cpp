#include "ui/pages/records/structured_records_page.h"

#include "services/structured_data_service.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/components/records/field_label.h"
#include "ui/components/records/record_editor_dialog.h"
#include "ui/components/records/record_transfer.h"
#include "ui/components/search_field.h"
#include "ui/components/table_filler.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/records/records_table_model.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

namespace {

bool is_blank(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return true;
    }
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return value.toDouble() == 0.0;
        default:
            return value.toString().trimmed().isEmpty();
    }
}

}  // namespace

StructuredRecordsPage::StructuredRecordsPage(StructuredDataService& service, TaskRunner& tasks, const QString& title,
                                             const QString& subtitle, const QStringList& columns, QWidget* parent)
    : Page(parent), service_(service), title_(title), columns_(columns) {
    setObjectName(QStringLiteral("StructuredRecordsPage"));
    transfer_ = new RecordTransfer(service_, tasks,
                                   {.import_title = QStringLiteral("Import structured records"),
                                    .imported = QStringLiteral("Imported %1 record(s)."),
                                    .failed_rows = QStringLiteral(" %1 row(s) failed."),
                                    .list_failed_rows = true,
                                    .export_title = QStringLiteral("Export records"),
                                    .export_name = service_.kind() + QStringLiteral(".json")},
                                   this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(11);

    QPushButton* create = action_button(
        QStringLiteral("New record"), QStringLiteral("plus"), [this] { new_record(); }, true);
    create->setObjectName(QStringLiteral("Primary"));
    import_button_ = action_button(QStringLiteral("Import"), QStringLiteral("import"), [this] { import_file(); });
    import_button_->setObjectName(QStringLiteral("RecordsImport"));
    QPushButton* exporter = action_button(QStringLiteral("Export"), QStringLiteral("save"), [this] { export_json(); });
    exporter->setObjectName(QStringLiteral("RecordsExport"));
    layout->addLayout(page_header(title_, subtitle, {create, import_button_, exporter}));

    filter_ = new SearchField(QStringLiteral("Filter records\u2026"));
    connect(filter_, &QLineEdit::textChanged, this, [this] { refresh(); });
    QPushButton* edit = action_button(QStringLiteral("Edit"), QStringLiteral("edit"), [this] { edit_selected(); });
    edit->setObjectName(QStringLiteral("RecordsEdit"));
    QPushButton* remove =
        action_button(QStringLiteral("Delete"), QStringLiteral("trash"), [this] { delete_selected(); });
    remove->setObjectName(QStringLiteral("Danger"));
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(filter_, 1);
    controls->addWidget(edit);
    controls->addWidget(remove);
    layout->addLayout(controls);

    QStringList headers;
    for (const QString& column : columns_) {
        headers.append(field_label(column));
    }
    model_ = new RecordsTableModel(columns_, headers, this);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("RecordsTable"));
    table_->setModel(model_);
    // No sort column until the user picks one: rows keep the service's order (timeline by year).
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    style_table(table_, {.stretch = {static_cast<int>(columns_.size()) - 1}, .resize_to_contents = {0}});
    // The content-sized first column is measured on a sample of rows, not on thousands at every refill.
    table_->horizontalHeader()->setResizeContentsPrecision(RESIZE_SAMPLE_ROWS);
    QList<int> badges;
    for (const QString& badge_field :
         {QStringLiteral("status"), QStringLiteral("category"), QStringLiteral("authenticity_status")}) {
        const int position = static_cast<int>(columns_.indexOf(badge_field));
        if (position >= 0) {
            badges.append(position);
        }
    }
    if (!badges.isEmpty()) {
        badge_column(table_, badges);
    }
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { selection_changed(); });
    connect(table_, &QTableView::doubleClicked, this, [this] { edit_selected(); });
    layout->addWidget(table_, 1);

    empty_ = new EmptyState(
        QStringLiteral("councils"), QStringLiteral("No %1 records yet").arg(title_.toLower()),
        QStringLiteral("Add a record by hand, or import a CSV/JSON file. Every field records its own source so "
                       "authenticity questions stay visible."),
        Action{QStringLiteral("Add the first record"), [this] { new_record(); }});
    empty_->setObjectName(QStringLiteral("RecordsEmpty"));
    layout->addWidget(empty_);
    layout->addStretch(0);

    status_ = label(QString(), QStringLiteral("Faint"));
    layout->addWidget(status_);

    connect(transfer_, &RecordTransfer::import_started, this, [this](const QString& path) {
        import_button_->setEnabled(false);
        status_->setText(QStringLiteral("Importing %1\u2026").arg(path));
    });
    connect(transfer_, &RecordTransfer::records_changed, this, [this] { refresh(); });
    connect(transfer_, &RecordTransfer::notify, this, &Page::notify);
    connect(transfer_, &RecordTransfer::import_finished, this, [this] {
        import_button_->setEnabled(true);
        Q_EMIT import_finished();
    });

    refresh();
}

StructuredRecordsPage::~StructuredRecordsPage() = default;

void StructuredRecordsPage::refresh() {
    guard([this] {
        const Rows rows = service_.list(filter_->text());
        const std::optional<QVariantMap> previous = selected_record();
        const QVariant previous_id = previous ? previous->value(QStringLiteral("id")) : QVariant();
        {
            const QSignalBlocker blocker(table_->selectionModel());
            const TableFiller filler(table_);
            model_->set_rows(rows);
            // The same record stays current across a refill (after sorting, so it is found where it landed).
            const int row = previous_id.isValid() ? model_->row_of_id(previous_id) : -1;
            if (row >= 0) {
                table_->selectRow(row);
            }
        }
        if (previous_id.isValid()) {
            selection_changed();
        }
        if (!columns_sized_ && !rows.isEmpty()) {
            // The middle columns start as wide as their contents (within a cap) instead of a fixed default, so
            // a long title is not squeezed next to a short year; later the user's widths are kept.
            columns_sized_ = true;
            for (int c = 1; c + 1 < columns_.size(); ++c) {
                table_->resizeColumnToContents(c);
                table_->setColumnWidth(c, std::min(table_->columnWidth(c), MAX_INITIAL_COLUMN_WIDTH));
            }
        }
        status_->setText(QStringLiteral("%1 local record(s)").arg(rows.size()));
        table_->setVisible(!rows.isEmpty());
        empty_->setVisible(rows.isEmpty());
        // The empty state's glyph is drawn in the palette of the moment: keep it in step with theme switches.
        empty_->retint();
    });
}

bool StructuredRecordsPage::emit_context() {
    selection_changed();
    return true;
}

bool StructuredRecordsPage::new_action() {
    new_record();
    return true;
}

std::optional<QVariantMap> StructuredRecordsPage::selected_record() const {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return model_->record(current.row());
}

std::optional<QVariantMap> StructuredRecordsPage::current_stored_record() {
    const std::optional<QVariantMap> shown = selected_record();
    if (!shown) {
        return std::nullopt;
    }
    const std::optional<Row> stored = service_.get(shown->value(QStringLiteral("id")).toLongLong());
    if (!stored) {
        Q_EMIT notify(QStringLiteral("That record no longer exists; the list has been reloaded."),
                      QStringLiteral("warning"));
        refresh();
        return std::nullopt;
    }
    return stored->to_map();
}

void StructuredRecordsPage::selection_changed() {
    const std::optional<QVariantMap> record = selected_record();
    if (!record) {
        Q_EMIT context_changed(ContextPayload{});
        return;
    }
    ContextPayload payload;
    const QVariant first = record->value(columns_.first());
    payload.title = is_blank(first) ? QVariant(QStringLiteral("Record")) : first;
    payload.subtitle = title_;
    for (int c = 1; c < columns_.size(); ++c) {
        const QVariant value = record->value(columns_.at(c));
        if (!is_blank(value)) {
            payload.facts.append({field_label(columns_.at(c)), value.toString()});
        }
    }
    payload.actions = {{QStringLiteral("Edit record"), QStringLiteral("edit"), [this] { edit_selected(); }},
                       {QStringLiteral("Delete record"), QStringLiteral("trash"), [this] { delete_selected(); }}};
    Q_EMIT context_changed(payload);
}

void StructuredRecordsPage::new_record() {
    guard([this] {
        const std::optional<QVariantMap> values =
            edit_record(QStringLiteral("New %1 record").arg(service_.kind()), service_.fields(), {}, this);
        if (!values) {
            return;
        }
        service_.create(*values);
        Q_EMIT notify(QStringLiteral("Record saved."), QStringLiteral("success"));
        refresh();
    });
}

void StructuredRecordsPage::edit_selected() {
    guard([this] {
        const std::optional<QVariantMap> record = current_stored_record();
        if (!record) {
            return;
        }
        const std::optional<QVariantMap> values =
            edit_record(QStringLiteral("Edit %1 record").arg(service_.kind()), service_.fields(), *record, this);
        if (!values) {
            return;
        }
        service_.update(record->value(QStringLiteral("id")).toLongLong(), *values);
        Q_EMIT notify(QStringLiteral("Record updated."), QStringLiteral("success"));
        refresh();
    });
}

void StructuredRecordsPage::delete_selected() {
    guard([this] {
        const std::optional<QVariantMap> record = current_stored_record();
        if (!record) {
            return;
        }
        if (!Prompts::question(this, QStringLiteral("Delete record"),
                               QStringLiteral("Delete the selected local record?"))) {
            return;
        }
        service_.delete_record(record->value(QStringLiteral("id")).toLongLong());
        Q_EMIT notify(QStringLiteral("Record deleted."), QStringLiteral("info"));
        refresh();
        Q_EMIT context_changed(ContextPayload{});
    });
}

void StructuredRecordsPage::import_file() { transfer_->import_file(); }

bool StructuredRecordsPage::importing() const { return transfer_->importing(); }

void StructuredRecordsPage::export_json() {
    guard([this] {
        const QString path = transfer_->export_json();
        if (path.isEmpty()) {
            return;
        }
        Q_EMIT notify(QStringLiteral("Exported local records to %1").arg(path), QStringLiteral("success"));
    });
}

}  // namespace quorel
