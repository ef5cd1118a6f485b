#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <cstring>

namespace quorel::importing {

// Office and EPUB documents use namespace prefixes freely; elements are matched by local name.
inline const char* local_name(const pugi::xml_node& node) {
    const char* name = node.name();
    for (const char* p = name; *p; ++p) {
        if (*p == ':') {
            name = p + 1;
        }
    }
    return name;
}

inline bool is_named(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(local_name(node), local) == 0;
}

inline pugi::xml_node child_named(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node child : parent.children()) {
        if (is_named(child, local)) {
            return child;
        }
    }
    return {};
}

// An attribute by local name ("opf:role" and "role" both match "role").
inline pugi::xml_attribute attribute_named(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_attribute attribute : node.attributes()) {
        const char* name = attribute.name();
        for (const char* p = name; *p; ++p) {
            if (*p == ':') {
                name = p + 1;
            }
        }
        if (std::strcmp(name, local) == 0) {
            return attribute;
        }
    }
    return {};
}

// Parses XML bytes; throws InvalidInput "{label}: {reason} in {part}." when they are not well formed.
// `options` are pugixml's parse flags (white-space-only text is dropped unless they include parse_ws_pcdata).
pugi::xml_document parse_xml(const QByteArray& bytes, const QString& label, const QString& part,
                             unsigned int options = pugi::parse_default);

// Whether white space in `node` is content by the XML rules: the nearest xml:space on it or an ancestor says
// "preserve".
bool preserves_space(pugi::xml_node node);

// All text below an element, in document order.
QString node_text(const pugi::xml_node& node);

}  // namespace quorel::importing
