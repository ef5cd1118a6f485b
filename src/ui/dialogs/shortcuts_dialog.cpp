#include "ui/dialogs/shortcuts_dialog.h"

#include "ui/components/kit.h"
#include "ui/shell/shortcuts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel {

ShortcutsDialog::ShortcutsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    setMinimumWidth(430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(9);
    layout->addWidget(label(QStringLiteral("Keyboard shortcuts"), QStringLiteral("CardTitle")));
    for (const Shortcut& shortcut : SHORTCUTS) {
        auto* row = new QHBoxLayout();
        QLabel* keys_label = label(shortcut.keys.toString(QKeySequence::PortableText), QStringLiteral("Kbd"));
        keys_label->setAlignment(Qt::AlignCenter);
        keys_label->setFixedWidth(118);
        row->addWidget(keys_label);
        row->addWidget(label(shortcut.description, QStringLiteral("Muted")), 1);
        layout->addLayout(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The platform style's stock icon is drawn in its own colours, which clash with both themes.
    buttons->button(QDialogButtonBox::Close)->setIcon(QIcon());
    layout->addWidget(buttons);
}

}  // namespace quorel
