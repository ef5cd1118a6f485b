#include "ui/pages/bible/bible_import_dialog.h"

#include "ui/components/kit.h"
#include "ui/components/prompts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel {

BibleImportDialog::BibleImportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BibleImportDialog"));
    setWindowTitle(QStringLiteral("Import legally obtained Bible data"));
    resize(580, 430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->addWidget(label(QStringLiteral("CSV/JSON columns: book, chapter, verse, text; optional book_order and "
                                           "verse_end. Quorel Library does not bundle copyrighted translations."),
                            QStringLiteral("Muted"), true));

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("BibleImportName"));
    abbreviation_ = new QLineEdit(this);
    abbreviation_->setObjectName(QStringLiteral("BibleImportAbbreviation"));
    language_ = new QLineEdit(this);
    language_->setObjectName(QStringLiteral("BibleImportLanguage"));
    attribution_ = new QPlainTextEdit(this);
    attribution_->setObjectName(QStringLiteral("BibleImportAttribution"));
    license_ = new QPlainTextEdit(this);
    license_->setObjectName(QStringLiteral("BibleImportLicense"));
    rights_ = new QCheckBox(QStringLiteral("I have the right to use this dataset"), this);
    rights_->setObjectName(QStringLiteral("BibleImportRights"));

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Translation name"), name_);
    form->addRow(QStringLiteral("Abbreviation"), abbreviation_);
    form->addRow(QStringLiteral("Language"), language_);
    form->addRow(QStringLiteral("Source attribution"), attribution_);
    form->addRow(QStringLiteral("Licensing notes"), license_);
    form->addRow(QStringLiteral("Rights confirmation"), rights_);
    layout->addLayout(form, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("BibleImportButtons"));
    // The platform style's stock icons are drawn in their own colours, which clash with both themes.
    buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon());
    buttons->button(QDialogButtonBox::Cancel)->setIcon(QIcon());
    connect(buttons, &QDialogButtonBox::accepted, this, &BibleImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QMap<QString, QString> BibleImportDialog::metadata() const {
    return {{QStringLiteral("name"), name_->text()},
            {QStringLiteral("abbreviation"), abbreviation_->text()},
            {QStringLiteral("language"), language_->text()},
            {QStringLiteral("source_attribution"), attribution_->toPlainText()},
            {QStringLiteral("license_notes"), license_->toPlainText()}};
}

void BibleImportDialog::accept() {
    if (!rights_->isChecked()) {
        Prompts::warning(this, QStringLiteral("Rights confirmation required"),
                         QStringLiteral("Confirm your right to use this dataset."));
        return;
    }
    const bool missing = name_->text().trimmed().isEmpty() || abbreviation_->text().trimmed().isEmpty() ||
                         attribution_->toPlainText().trimmed().isEmpty() || license_->toPlainText().trimmed().isEmpty();
    if (missing) {
        Prompts::warning(this, QStringLiteral("Metadata required"),
                         QStringLiteral("Name, abbreviation, attribution, and licensing notes are required."));
        return;
    }
    QDialog::accept();
}

}  // namespace quorel
