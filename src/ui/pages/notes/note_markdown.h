#pragma once

#include <QString>
#include <QStringList>

namespace quorel {

// The URL scheme of wiki links in the preview; the path is the link target, percent-encoded.
inline constexpr QLatin1String NOTE_LINK_SCHEME{"quorel-note"};

// Markdown to an HTML fragment for the note preview: tables and fenced code; raw HTML shown as typed text, never
// interpreted; images shown as their alternative text, never loaded; wiki links ([[Title]], [[Title|label]],
// [[Title#part]]) shown as typed and pointing at NOTE_LINK_SCHEME, except inside code and other links.
QString note_html(const QString& markdown);

// The note cut into top-level pieces that render on their own: at blank lines, unless the next line is indented
// (it continues the piece above) or the blank line lies inside fenced code. Link reference definitions are
// gathered and appended to every piece, so a reference resolves whichever piece uses it. Rendering the pieces
// one by one shows what rendering the whole shows.
QStringList markdown_chunks(const QString& markdown);

}  // namespace quorel
