#pragma once

#include "ui/pages/research/entry_dialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace quorel {

// The form of a captured quotation or other source wording.
class QuotationDialog : public EntryDialog {
    Q_OBJECT

public:
    explicit QuotationDialog(QWidget* parent = nullptr);

    // text, quotation_type, author, work, page_section, status, notes, as typed.
    QVariantMap values() const override;

private:
    QComboBox* type_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLineEdit* author_ = nullptr;
    QLineEdit* work_ = nullptr;
    QLineEdit* page_section_ = nullptr;
    QComboBox* status_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace quorel
