#include "ui/pages/notes/note_markdown.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

#include <md4c-html.h>
#include <md4c.h>

namespace quorel {

namespace {

void append_output(const MD_CHAR* text, MD_SIZE size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(text, static_cast<qsizetype>(size));
}

QString unescape(QString text) {
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Images become their alternative text: the preview fetches nothing, local or remote.
QString without_images(const QString& html) {
    static const QRegularExpression image(QStringLiteral("<img\\b[^>]*?\\balt=\"([^\"]*)\"[^>]*>"));
    static const QRegularExpression bare_image(QStringLiteral("<img\\b[^>]*>"));
    QString out = html;
    out.replace(image, QStringLiteral("<span class=\"muted\">[image: \\1]</span>"));
    out.replace(bare_image, QStringLiteral("<span class=\"muted\">[image]</span>"));
    return out;
}

// Turns the wiki links of the text between tags into note links. Tags pass unchanged; text inside <code>,
// <pre> and <a> elements is left alone, so code samples and real links show exactly as written.
QString with_note_links(const QString& html) {
    static const QRegularExpression link(QStringLiteral("\\[\\[([^\\]|#<]+)(?:[|#][^\\]<]+)?\\]\\]"));
    QString out;
    out.reserve(html.size() + html.size() / 8);
    int inert_depth = 0;
    qsizetype pos = 0;
    while (pos < html.size()) {
        const qsizetype tag_start = html.indexOf(QLatin1Char('<'), pos);
        const qsizetype text_end = tag_start < 0 ? html.size() : tag_start;
        if (text_end > pos) {
            const QString text = html.mid(pos, text_end - pos);
            if (inert_depth > 0 || !text.contains(QLatin1String("[["))) {
                out += text;
            } else {
                qsizetype last = 0;
                for (auto it = link.globalMatch(text); it.hasNext();) {
                    const auto match = it.next();
                    out += QStringView(text).mid(last, match.capturedStart() - last);
                    const QString target = unescape(match.captured(1));
                    out += QStringLiteral("<a href=\"%1:%2\">%3</a>")
                               .arg(NOTE_LINK_SCHEME, QString::fromLatin1(QUrl::toPercentEncoding(target)),
                                    match.captured(0));
                    last = match.capturedEnd();
                }
                out += QStringView(text).mid(last);
            }
        }
        if (tag_start < 0) {
            break;
        }
        const qsizetype tag_end = html.indexOf(QLatin1Char('>'), tag_start);
        const qsizetype stop = tag_end < 0 ? html.size() : tag_end + 1;
        const QStringView tag = QStringView(html).mid(tag_start, stop - tag_start);
        const bool closing = tag.startsWith(QLatin1String("</"));
        const QStringView name = tag.mid(closing ? 2 : 1);
        const bool inert = name.startsWith(QLatin1String("code")) || name.startsWith(QLatin1String("pre")) ||
                           name.startsWith(QLatin1String("a ")) || name.startsWith(QLatin1String("a>"));
        if (inert) {
            inert_depth += closing ? -1 : 1;
            inert_depth = qMax(inert_depth, 0);
        }
        out += tag;
        pos = stop;
    }
    return out;
}

}  // namespace

QString note_html(const QString& markdown) {
    const QByteArray input = markdown.toUtf8();
    QByteArray output;
    output.reserve(input.size() + input.size() / 4 + 64);
    // No raw HTML: a <script> or <img> typed into a note shows as text.
    const unsigned parser_flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_NOHTML;
    if (md_html(input.constData(), static_cast<MD_SIZE>(input.size()), append_output, &output, parser_flags, 0) != 0) {
        return QStringLiteral("<pre>") + markdown.toHtmlEscaped() + QStringLiteral("</pre>");
    }
    return with_note_links(without_images(QString::fromUtf8(output)));
}

QStringList markdown_chunks(const QString& markdown) {
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})"));
    static const QRegularExpression definition(QStringLiteral("^ {0,3}\\[[^\\]]+\\]:\\s*\\S"));
    QStringList chunks;
    QString definitions;
    QString current;
    QString open_fence;  // the fence of the code block we are in, empty outside code
    int blank_lines = 0;
    for (const QStringView line : QStringView(markdown).split(QLatin1Char('\n'))) {
        if (!open_fence.isEmpty()) {
            current += line;
            current += QLatin1Char('\n');
            const QStringView trimmed = line.trimmed();
            if (trimmed.startsWith(open_fence) && trimmed.count(open_fence.front()) == trimmed.size() &&
                line.size() - line.trimmed().size() < 4) {
                open_fence.clear();
            }
            continue;
        }
        if (line.trimmed().isEmpty()) {
            ++blank_lines;
            continue;
        }
        if (definition.match(line).hasMatch()) {
            definitions += line;
            definitions += QLatin1Char('\n');
            continue;
        }
        const bool continues = line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'));
        if (blank_lines > 0 && !continues && !current.isEmpty()) {
            chunks.append(current);
            current.clear();
        } else if (!current.isEmpty()) {
            current += QString(blank_lines, QLatin1Char('\n'));
        }
        blank_lines = 0;
        current += line;
        current += QLatin1Char('\n');
        if (const auto opened = fence.match(line); opened.hasMatch()) {
            open_fence = opened.captured(1);
        }
    }
    if (!current.isEmpty()) {
        chunks.append(current);
    }
    if (!definitions.isEmpty()) {
        for (QString& chunk : chunks) {
            chunk += QLatin1Char('\n') + definitions;
        }
    }
    return chunks;
}

}  // namespace quorel
