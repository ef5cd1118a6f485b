#pragma once

#include <QPushButton>
#include <QStringList>

namespace quorel {

class SettingsStore;

// The languages text recognition reads, as a menu of check marks stored in the settings at once. At least one
// stays chosen: unticking the last one is undone.
class RecognitionLanguagesButton : public QPushButton {
    Q_OBJECT

public:
    explicit RecognitionLanguagesButton(SettingsStore& settings, QWidget* parent = nullptr);

    QStringList languages() const;
    // Re-reads the settings (they may have changed elsewhere).
    void sync();

private:
    void store();

    SettingsStore& settings_;
};

}  // namespace quorel
