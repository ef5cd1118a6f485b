#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace quorel {

// The metadata form shown before a CSV or JSON translation is imported. OK is refused until the rights box is
// ticked and the name, abbreviation, attribution and licensing notes are filled in.
class BibleImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit BibleImportDialog(QWidget* parent = nullptr);

    // name, abbreviation, language, source_attribution and license_notes, as typed (not trimmed).
    QMap<QString, QString> metadata() const;

    void accept() override;

private:
    QLineEdit* name_ = nullptr;
    QLineEdit* abbreviation_ = nullptr;
    QLineEdit* language_ = nullptr;
    QPlainTextEdit* attribution_ = nullptr;
    QPlainTextEdit* license_ = nullptr;
    QCheckBox* rights_ = nullptr;
};

}  // namespace quorel
