#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>

#include <functional>

class QFormLayout;
class QLabel;

namespace quorel {

// The frame of the research entry forms: a form, a line for a refused save, and Save and Cancel. Save does not
// close the dialog; the page tries to store the values and closes it only when that worked, so a refused entry
// keeps everything typed.
class EntryDialog : public QDialog {
    Q_OBJECT

public:
    explicit EntryDialog(const QString& title, QWidget* parent = nullptr);

    // The typed values, as the service's create takes them.
    virtual QVariantMap values() const = 0;
    // Shows why the values were refused, above the buttons.
    void show_error(const QString& message);

Q_SIGNALS:
    void save_requested();

protected:
    QFormLayout* form = nullptr;

private:
    QLabel* error_ = nullptr;
};

class Page;

// Opens `dialog` (window-modal, not blocking) over `page`. Each Save runs `store` with the values under the
// page's guard: on success the dialog closes, the page toasts `saved` and runs `after`; a refusal is toasted
// and shown in the dialog, which stays open with the values.
void open_entry(Page* page, EntryDialog* dialog, std::function<void(const QVariantMap&)> store, const QString& saved,
                std::function<void()> after);

}  // namespace quorel
