#pragma once

#include <QPushButton>
#include <QStringList>

namespace quorel {

class SettingsStore;

// The languages text recognition reads, as a menu of check marks stored in the settings at once. At least one
// stays chosen: unticking the last one is undone. The Library and the Import Center both offer it.
class RecognitionLanguagesButton : public QPushButton {
    Q_OBJECT

public:
    // The settings key of the recognition languages: a list of Tesseract codes.
    static constexpr const char* LANGUAGES_KEY = "ocr_languages";

    // The stored languages, or English when the value is absent, empty or not a list of offered codes.
    static QStringList stored_languages(const SettingsStore& settings);
    static void store_languages(SettingsStore& settings, const QStringList& codes);

    explicit RecognitionLanguagesButton(SettingsStore& settings, QWidget* parent = nullptr);

    QStringList languages() const;
    // Re-reads the settings (they may have changed elsewhere).
    void sync();

private:
    void store();

    SettingsStore& settings_;
};

}  // namespace quorel
