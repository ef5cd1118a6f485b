#pragma once

#include <QDialog>

namespace quorel {

// The keyboard shortcuts reference (Ctrl+/).
class ShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutsDialog(QWidget* parent = nullptr);
};

}  // namespace quorel
