#pragma once

#include "ui/pages/research/entry_dialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace quorel {

// The form of a new research project.
class ProjectDialog : public EntryDialog {
    Q_OBJECT

public:
    explicit ProjectDialog(QWidget* parent = nullptr);

    // title, description, status, tags, as typed.
    QVariantMap values() const override;

private:
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QComboBox* status_ = nullptr;
    QLineEdit* tags_ = nullptr;
};

}  // namespace quorel
