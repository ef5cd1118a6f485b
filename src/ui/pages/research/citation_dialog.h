#pragma once

#include "ui/pages/research/entry_dialog.h"

#include <QList>
#include <QString>

#include <utility>

class QLineEdit;

namespace quorel {

// The form of a new citation: one line per field the user usually has; the service stores the rest empty.
class CitationDialog : public EntryDialog {
    Q_OBJECT

public:
    // (field, label) in form order.
    static const QList<std::pair<QString, QString>>& FORM_FIELDS();

    explicit CitationDialog(QWidget* parent = nullptr);

    // The twelve fields, as typed.
    QVariantMap values() const override;
    // The line of a field ("work_title"); null for a field the form does not have.
    QLineEdit* field(const QString& name) const;

private:
    QList<std::pair<QString, QLineEdit*>> fields_;
};

}  // namespace quorel
