#pragma once

#include <QDialog>
#include <QString>

namespace quorel {

// The notices and licence files shipped with the program, in file order.
inline const QString NOTICES_FILE = QStringLiteral("THIRD_PARTY_NOTICES.md");
inline const QString LICENCE_FILE = QStringLiteral("LICENSE");

// The program's licence and the third-party notices, read from the resources folder and shown read-only, offline:
// one tab for the notices (Markdown), one for the licence text. A file that is missing is named in its tab.
class NoticesDialog : public QDialog {
    Q_OBJECT

public:
    // `resources_folder` empty: the program's own resources folder.
    explicit NoticesDialog(const QString& resources_folder = {}, QWidget* parent = nullptr);

    // The sentence a tab shows when its file is not at `path`.
    static QString missing_notices_sentence(const QString& path);
    static QString missing_licence_sentence(const QString& path);
};

}  // namespace quorel
