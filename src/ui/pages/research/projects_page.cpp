#include "ui/pages/research/projects_page.h"

#include "services/project_service.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/table_filler.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/research/project_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

ProjectsPage::ProjectsPage(ProjectService& projects, QWidget* parent) : Page(parent), projects_(projects) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(30, 24, 30, 22);
    root->setSpacing(12);
    root->addLayout(
        page_header(QStringLiteral("Research Projects"),
                    QStringLiteral("Move from an idea through research, drafting, fact-checking, and completion."),
                    {action_button(
                        QStringLiteral("New project"), QStringLiteral("plus"), [this] { new_project(); }, true)}));

    table_ = new QTableWidget(0, 4);
    table_->setObjectName(QStringLiteral("ProjectsTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Project"), QStringLiteral("Status"), QStringLiteral("Tags"), QStringLiteral("Updated")});
    style_table(table_, {.stretch = {0}, .resize_to_contents = {1, 3}});
    badge_column(table_, {1});
    table_->horizontalHeader()->resizeSection(2, 220);  // tags are several words
    // Newest first until the user sorts by another column.
    table_->sortByColumn(3, Qt::DescendingOrder);
    root->addWidget(table_, 1);

    empty_ = new EmptyState(
        QStringLiteral("projects"), QStringLiteral("No research projects yet"),
        QStringLiteral("A project keeps a question, its sources, quotations, and drafts together from first idea to "
                       "finished argument."),
        Action{QStringLiteral("Start a project"), [this] { new_project(); }});
    root->addWidget(empty_);
    root->addStretch(0);

    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { emit_context(); });
    refresh();
}

bool ProjectsPage::new_action() {
    new_project();
    return true;
}

void ProjectsPage::refresh() {
    guard([this] { fill(); });
}

void ProjectsPage::fill() {
    const Rows projects = projects_.list();
    {
        const TableFiller filler(table_);
        table_->setRowCount(0);
        for (const Row& project : projects) {
            const int row = table_->rowCount();
            table_->insertRow(row);
            QTableWidgetItem* title = cell(project.value(QStringLiteral("title")));
            title->setData(Qt::UserRole, project.to_map());
            table_->setItem(row, 0, title);
            table_->setItem(row, 1, cell(project.value(QStringLiteral("status"))));
            table_->setItem(row, 2, cell(project.value(QStringLiteral("tags"))));
            table_->setItem(row, 3, cell(project.value(QStringLiteral("modified_at"))));
        }
    }
    table_->setVisible(!projects.isEmpty());
    empty_->setVisible(projects.isEmpty());
}

bool ProjectsPage::emit_context() {
    const int row = table_->currentRow();
    QTableWidgetItem* item = row >= 0 && !table_->selectedItems().isEmpty() ? table_->item(row, 0) : nullptr;
    if (item == nullptr) {
        return false;
    }
    const QVariantMap project = item->data(Qt::UserRole).toMap();
    const QString status = project.value(QStringLiteral("status")).toString();
    ContextPayload payload;
    payload.title = project.value(QStringLiteral("title")).toString();
    payload.subtitle = QStringLiteral("Research project");
    payload.badges = {{status, tone_for_access(status)}};
    payload.facts = {{QStringLiteral("Tags"), project.value(QStringLiteral("tags")).toString()},
                     {QStringLiteral("Created"), project.value(QStringLiteral("created_at")).toString()},
                     {QStringLiteral("Updated"), project.value(QStringLiteral("modified_at")).toString()}};
    payload.body = project.value(QStringLiteral("description")).toString();
    Q_EMIT context_changed(payload);
    return true;
}

void ProjectsPage::new_project() {
    open_entry(
        this, new ProjectDialog(this),
        [this](const QVariantMap& values) {
            projects_.create(values.value(QStringLiteral("title")).toString(),
                             values.value(QStringLiteral("description")).toString(),
                             values.value(QStringLiteral("status")).toString(),
                             values.value(QStringLiteral("tags")).toString());
        },
        QStringLiteral("Research project created."), [this] { fill(); });
}

}  // namespace quorel
