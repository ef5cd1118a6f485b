#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorel::importing {

// The text of an HTML document as the HTML and EPUB importers store it.
struct HtmlText {
    QString text;                  // trimmed text pieces in document order, joined by "\n"
    std::optional<QString> title;  // trimmed text of the first title element, when there is one
};

// Parses UTF-8 bytes leniently (invalid sequences become U+FFFD). Text inside script, style and template
// elements and comments is not page text.
HtmlText extract_html_text(const QByteArray& utf8);

}  // namespace quorel::importing
