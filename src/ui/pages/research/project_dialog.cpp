#include "ui/pages/research/project_dialog.h"

#include "services/project_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorel {

ProjectDialog::ProjectDialog(QWidget* parent) : EntryDialog(QStringLiteral("New research project"), parent) {
    setMinimumWidth(460);
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("ProjectDialogTitle"));
    title_->setAccessibleName(QStringLiteral("Project title"));
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("ProjectDialogDescription"));
    status_ = new QComboBox;
    status_->setObjectName(QStringLiteral("ProjectDialogStatus"));
    status_->addItems(ProjectService::STATUSES);
    status_->setCurrentText(QStringLiteral("Idea"));
    tags_ = new QLineEdit;
    tags_->setObjectName(QStringLiteral("ProjectDialogTags"));
    tags_->setPlaceholderText(QStringLiteral("Comma-separated"));
    form->addRow(QStringLiteral("Title"), title_);
    form->addRow(QStringLiteral("Description"), description_);
    form->addRow(QStringLiteral("Status"), status_);
    form->addRow(QStringLiteral("Tags"), tags_);
}

QVariantMap ProjectDialog::values() const {
    return {{QStringLiteral("title"), title_->text()},
            {QStringLiteral("description"), description_->toPlainText()},
            {QStringLiteral("status"), status_->currentText()},
            {QStringLiteral("tags"), tags_->text()}};
}

}  // namespace quorel
