#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace quorel {

// The form for one structured record: one row per field of the kind, in the kind's order. It validates nothing;
// the service does. Each input is named "RecordEditorField_<field>" for tests.
class RecordEditorDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 720;
    static constexpr int LONG_FIELD_MAX_HEIGHT = 105;

    RecordEditorDialog(const QString& title, const QStringList& fields, const QVariantMap& record = {},
                       QWidget* parent = nullptr);

    // Every field's edited value: the text as typed (not trimmed), or a true/false flag for the check box.
    QVariantMap values() const;

    // The input widget of a field (null for a field the form does not have).
    QWidget* input(const QString& field) const { return inputs_.value(field); }

private:
    QStringList fields_;
    QMap<QString, QWidget*> inputs_;
};

// Opens the editor over `parent` with `record`'s values; the edited values, or nothing when cancelled.
std::optional<QVariantMap> edit_record(const QString& title, const QStringList& fields, const QVariantMap& record,
                                       QWidget* parent);

}  // namespace quorel
