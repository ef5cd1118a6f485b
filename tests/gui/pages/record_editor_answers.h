#pragma once

// Answers the record editor from a test: the dialog is modal, so the answer is queued before the page opens it
// and given from inside its event loop.

#include "ui/components/records/record_editor_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace quorel::testing {

// What the editor showed when it was answered.
struct EditorSeen {
    bool opened = false;
    QString title;
    QVariantMap values;  // the form's values before the answer was typed
};

inline void act_on_editor(const std::function<void(RecordEditorDialog*)>& act, int tries = 300) {
    QTimer::singleShot(10, [act, tries] {
        auto* dialog = qobject_cast<RecordEditorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (tries > 0) {
                act_on_editor(act, tries - 1);
            }
            return;
        }
        act(dialog);
    });
}

inline void set_field(RecordEditorDialog* dialog, const QString& field, const QVariant& value) {
    QWidget* input = dialog->input(field);
    if (auto* box = qobject_cast<QCheckBox*>(input)) {
        box->setChecked(value.toBool());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(input)) {
        text->setPlainText(value.toString());
    } else if (auto* line = qobject_cast<QLineEdit*>(input)) {
        line->setText(value.toString());
    }
}

// The next editor that opens gets `values` typed into it (other fields untouched), then Save or Cancel.
inline std::shared_ptr<EditorSeen> answer_editor(const QVariantMap& values, bool save = true) {
    auto seen = std::make_shared<EditorSeen>();
    act_on_editor([seen, values, save](RecordEditorDialog* dialog) {
        seen->opened = true;
        seen->title = dialog->windowTitle();
        seen->values = dialog->values();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            set_field(dialog, it.key(), it.value());
        }
        if (save) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    return seen;
}

// Writes a small fixture file; false when it could not be written.
inline bool write_fixture(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace quorel::testing
