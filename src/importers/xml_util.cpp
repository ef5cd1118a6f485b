#include "importers/xml_util.h"

#include "config/errors.h"

namespace quorel::importing {

pugi::xml_document parse_xml(const QByteArray& bytes, const QString& label, const QString& part, unsigned int options) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options);
    if (!parsed) {
        throw InvalidInput(QStringLiteral("%1: %2 in %3.").arg(label, QString::fromUtf8(parsed.description()), part));
    }
    return document;
}

bool preserves_space(pugi::xml_node node) {
    for (; node; node = node.parent()) {
        if (const pugi::xml_attribute space = node.attribute("xml:space")) {
            return std::strcmp(space.value(), "preserve") == 0;
        }
    }
    return false;
}

QString node_text(const pugi::xml_node& node) {
    QString text;
    for (pugi::xml_node descendant = node.first_child(); descendant;) {
        if (descendant.type() == pugi::node_pcdata || descendant.type() == pugi::node_cdata) {
            text += QString::fromUtf8(descendant.value());
        }
        // Depth-first, iterative.
        if (descendant.first_child()) {
            descendant = descendant.first_child();
            continue;
        }
        while (descendant && descendant != node && !descendant.next_sibling()) {
            descendant = descendant.parent();
        }
        if (!descendant || descendant == node) {
            break;
        }
        descendant = descendant.next_sibling();
    }
    return text;
}

}  // namespace quorel::importing
