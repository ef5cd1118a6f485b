#include "importers/html_text.h"

#include <QStringList>

#include <gumbo.h>

#include <memory>
#include <vector>

namespace quorel::importing {

namespace {

QString element_text(const GumboNode* node) {
    QString text;
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* current = stack.back();
        stack.pop_back();
        if (current->type == GUMBO_NODE_TEXT || current->type == GUMBO_NODE_WHITESPACE ||
            current->type == GUMBO_NODE_CDATA) {
            text += QString::fromUtf8(current->v.text.text);
        } else if (current->type == GUMBO_NODE_ELEMENT || current->type == GUMBO_NODE_TEMPLATE) {
            const GumboVector& children = current->v.element.children;
            for (unsigned int i = children.length; i > 0; --i) {
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            }
        }
    }
    return text;
}

// Parse errors are never shown, and gumbo copies the whole stack of open elements into each one it records:
// on deeply nested markup that costs time and memory quadratic in the depth. Record none.
GumboOptions parse_options() {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    return options;
}

const GumboOptions PARSE_OPTIONS = parse_options();

struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&PARSE_OPTIONS, output); }
};

}  // namespace

HtmlText extract_html_text(const QByteArray& utf8) {
    // Re-encoding replaces invalid sequences with U+FFFD before the parser sees them.
    const QByteArray clean = QString::fromUtf8(utf8).toUtf8();
    std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&PARSE_OPTIONS, clean.constData(), static_cast<size_t>(clean.size())));
    HtmlText result;
    if (!output) {
        return result;
    }
    QStringList pieces;
    // Iterative walk: deeply nested markup must not exhaust the stack.
    std::vector<const GumboNode*> stack{output->document};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA: {
                const QString piece = QString::fromUtf8(node->v.text.text).trimmed();
                if (!piece.isEmpty()) {
                    pieces.append(piece);
                }
                break;
            }
            case GUMBO_NODE_DOCUMENT:
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboVector* children = nullptr;
                if (node->type == GUMBO_NODE_DOCUMENT) {
                    children = &node->v.document.children;
                } else {
                    const GumboTag tag = node->v.element.tag;
                    if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE) {
                        break;
                    }
                    if (tag == GUMBO_TAG_TITLE && !result.title) {
                        result.title = element_text(node).trimmed();
                    }
                    children = &node->v.element.children;
                }
                for (unsigned int i = children->length; i > 0; --i) {
                    stack.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
                }
                break;
            }
            default:
                break;
        }
    }
    result.text = pieces.join(QLatin1Char('\n'));
    return result;
}

}  // namespace quorel::importing
