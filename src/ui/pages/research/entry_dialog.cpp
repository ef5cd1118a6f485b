#include "ui/pages/research/entry_dialog.h"

#include "config/errors.h"
#include "ui/pages/page.h"
#include "ui/theme/palette.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel {

EntryDialog::EntryDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    form = new QFormLayout;
    form->setSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form, 1);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("EntryDialogError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(quorel::palette().danger));
    error_->hide();
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("Primary"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &EntryDialog::save_requested);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void EntryDialog::show_error(const QString& message) {
    error_->setText(message);
    error_->show();
}

void open_entry(Page* page, EntryDialog* dialog, std::function<void(const QVariantMap&)> store, const QString& saved,
                std::function<void()> after) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &EntryDialog::save_requested, page,
                     [page, dialog, store, saved, after = std::move(after)] {
                         const bool stored = page->guard([&] {
                             try {
                                 store(dialog->values());
                             } catch (const InvalidInput&) {
                                 // The sentence shows in the dialog too, which stays open for the user to mend the
                                 // entry.
                                 dialog->show_error(failure_sentence(std::current_exception()));
                                 throw;
                             }
                         });
                         if (stored) {
                             dialog->accept();
                             Q_EMIT page->notify(saved, QStringLiteral("success"));
                             page->guard(after);
                         }
                     });
    dialog->open();
}

}  // namespace quorel
