#include "ui/pages/research/quotation_dialog.h"

#include "services/quotation_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorel {

QuotationDialog::QuotationDialog(QWidget* parent)
    : EntryDialog(QStringLiteral("Save quotation or source wording"), parent) {
    resize(520, 420);
    const auto line = [](const char* name) {
        auto* field = new QLineEdit;
        field->setObjectName(QLatin1String(name));
        return field;
    };
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("QuotationDialogType"));
    type_->addItems(QuotationService::TYPES);
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("QuotationDialogText"));
    author_ = line("QuotationDialogAuthor");
    work_ = line("QuotationDialogWork");
    page_section_ = line("QuotationDialogPage");
    status_ = new QComboBox;
    status_->setObjectName(QStringLiteral("QuotationDialogVerification"));
    status_->addItems(QuotationService::STATUSES);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("QuotationDialogNotes"));
    notes_->setMaximumHeight(90);
    form->addRow(QStringLiteral("Type"), type_);
    form->addRow(QStringLiteral("Text"), text_);
    form->addRow(QStringLiteral("Author"), author_);
    form->addRow(QStringLiteral("Work"), work_);
    form->addRow(QStringLiteral("Page or section"), page_section_);
    form->addRow(QStringLiteral("Verification"), status_);
    form->addRow(QStringLiteral("Notes"), notes_);
}

QVariantMap QuotationDialog::values() const {
    return {{QStringLiteral("text"), text_->toPlainText()},
            {QStringLiteral("quotation_type"), type_->currentText()},
            {QStringLiteral("author"), author_->text()},
            {QStringLiteral("work"), work_->text()},
            {QStringLiteral("page_section"), page_section_->text()},
            {QStringLiteral("status"), status_->currentText()},
            {QStringLiteral("notes"), notes_->toPlainText()}};
}

}  // namespace quorel
