#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPushButton;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

namespace quorel {

// page_header without actions.
QVBoxLayout* title_block(const QString& title, const QString& subtitle = {});

// A whole HTML document around `fragment`, styled from the active palette, for a QTextBrowser.
QString rich_text(const QString& fragment);
// The style sheet rich_text puts in its documents (for a document that is filled piece by piece).
QString rich_text_style();

// A table item showing the value's text (empty for a null value), with the same text as its tooltip.
QTableWidgetItem* cell(const QVariant& value);

// A push button with an optional icon (tinted on_accent when primary, else muted, at 16 px); the icon follows
// theme switches through its iconName/iconTone properties.
QPushButton* action_button(const QString& text, const QString& icon_name, std::function<void()> callback,
                           bool primary = false);

// The file dialog filter of the documents the Library and the Import Center import.
inline const QString DOCUMENT_FILE_FILTER =
    QStringLiteral("Documents (*.pdf *.docx *.txt *.md *.markdown *.html *.htm *.epub)");

// The warning for supported files a folder walk could not open by name (not valid UTF-8): one sentence naming up
// to five of them; empty when there are none.
QString unnamable_files_message(const QStringList& names);

}  // namespace quorel
