#include "ui/pages/reader/markdown_html.h"

#include <QByteArray>

#include <md4c-html.h>

namespace quorel {

namespace {

void append_output(const MD_CHAR* text, MD_SIZE size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(text, static_cast<qsizetype>(size));
}

}  // namespace

QString markdown_html(const QString& markdown) {
    const QByteArray input = markdown.toUtf8();
    QByteArray output;
    output.reserve(input.size() + input.size() / 2);
    const int failed = md_html(input.constData(), static_cast<MD_SIZE>(input.size()), append_output, &output,
                               MD_DIALECT_GITHUB | MD_FLAG_NOHTML, 0);
    if (failed != 0) {
        // md4c fails only on memory exhaustion; plain paragraphs still show every word.
        return QStringLiteral("<pre>") + markdown.toHtmlEscaped() + QStringLiteral("</pre>");
    }
    return QString::fromUtf8(output);
}

}  // namespace quorel
