#include "ui/components/records/record_editor_dialog.h"

#include "ui/components/records/field_label.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorel {

namespace {

QString value_text(const QVariant& value) { return value.isValid() && !value.isNull() ? value.toString() : QString(); }

bool flag_set(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    return numeric ? number != 0.0 : false;
}

}  // namespace

RecordEditorDialog::RecordEditorDialog(const QString& title, const QStringList& fields, const QVariantMap& record,
                                       QWidget* parent)
    : QDialog(parent), fields_(fields) {
    setObjectName(QStringLiteral("RecordEditorDialog"));
    setWindowTitle(title);
    resize(WIDTH, HEIGHT);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);

    // Councils have fourteen fields, several of them long: the form scrolls rather than squeezing its boxes.
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    form->setContentsMargins(0, 0, 8, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const QString& field : fields_) {
        const QString label = field_label(field);
        const QVariant value = record.value(field);
        QWidget* input = nullptr;
        if (field == QLatin1String("approximate")) {
            auto* box = new QCheckBox(QStringLiteral("Date is approximate"));
            box->setChecked(flag_set(value));
            input = box;
        } else if (LONG_FIELDS.contains(field)) {
            auto* box = new QPlainTextEdit(value_text(value));
            box->setMaximumHeight(LONG_FIELD_MAX_HEIGHT);
            box->setTabChangesFocus(true);
            input = box;
        } else {
            input = new QLineEdit(value_text(value));
        }
        input->setObjectName(QStringLiteral("RecordEditorField_") + field);
        input->setAccessibleName(label);
        inputs_.insert(field, input);
        form->addRow(label, input);
    }
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(body);
    layout->addWidget(area, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("Primary"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QVariantMap RecordEditorDialog::values() const {
    QVariantMap result;
    for (const QString& field : fields_) {
        QWidget* input = inputs_.value(field);
        if (auto* box = qobject_cast<QCheckBox*>(input)) {
            result.insert(field, box->isChecked());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(input)) {
            result.insert(field, text->toPlainText());
        } else if (auto* line = qobject_cast<QLineEdit*>(input)) {
            result.insert(field, line->text());
        }
    }
    return result;
}

std::optional<QVariantMap> edit_record(const QString& title, const QStringList& fields, const QVariantMap& record,
                                       QWidget* parent) {
    RecordEditorDialog dialog(title, fields, record, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.values();
}

}  // namespace quorel
