#include "importers/docx_importer.h"

#include "archive/zip_archive.h"
#include "config/errors.h"
#include "importers/xml_util.h"

#include <QStringList>

#include <vector>

namespace quorel {

using importing::child_named;
using importing::is_named;
using importing::local_name;
using importing::node_text;
using importing::parse_xml;
using importing::preserves_space;
using quorel::ZipArchive;

namespace {

const QString LABEL = QStringLiteral("Unable to read DOCX");

// The visible text of one body paragraph: its runs, tabs and breaks; text boxes and the fallback copies of
// alternate content are not part of the paragraph.
QString paragraph_text(const pugi::xml_node& paragraph) {
    QString text;
    std::vector<pugi::xml_node> stack;
    for (pugi::xml_node child = paragraph.last_child(); child; child = child.previous_sibling()) {
        stack.push_back(child);
    }
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        if (node.type() != pugi::node_element) {
            continue;
        }
        const char* name = local_name(node);
        if (std::strcmp(name, "t") == 0) {
            // Word processors put the space between two differently formatted words in a run of its own.
            const QString piece = QString::fromUtf8(node.text().get());
            if (!piece.trimmed().isEmpty() || preserves_space(node)) {
                text += piece;
            }
            continue;
        }
        if (std::strcmp(name, "tab") == 0) {
            text += QLatin1Char('\t');
            continue;
        }
        if (std::strcmp(name, "br") == 0 || std::strcmp(name, "cr") == 0) {
            text += QLatin1Char('\n');
            continue;
        }
        if (std::strcmp(name, "txbxContent") == 0 || std::strcmp(name, "Fallback") == 0 ||
            std::strcmp(name, "pPr") == 0 || std::strcmp(name, "rPr") == 0) {
            continue;
        }
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
            stack.push_back(child);
        }
    }
    return text;
}

}  // namespace

QStringList DocxImporter::extensions() const { return {QStringLiteral(".docx")}; }

ImportResult DocxImporter::parse(const QString& path) const {
    const ZipArchive archive = ZipArchive::open(path, LABEL);
    const std::optional<QByteArray> body_bytes = archive.read(QStringLiteral("word/document.xml"));
    if (!body_bytes) {
        throw InvalidInput(QStringLiteral("%1: the file has no word/document.xml part.").arg(LABEL));
    }
    // White-space-only text is kept by the parser; the runs decide whether it is content.
    const pugi::xml_document document =
        parse_xml(*body_bytes, LABEL, QStringLiteral("word/document.xml"), pugi::parse_default | pugi::parse_ws_pcdata);
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node body = child_named(root, "body");
    if (!is_named(root, "document") || !body) {
        throw InvalidInput(QStringLiteral("%1: word/document.xml has no document body.").arg(LABEL));
    }

    QStringList paragraphs;
    for (pugi::xml_node child : body.children()) {
        if (!is_named(child, "p")) {
            continue;
        }
        const QString text = paragraph_text(child);
        if (!text.trimmed().isEmpty()) {
            paragraphs.append(text);
        }
    }

    QString core_title;
    QString core_author;
    if (const std::optional<QByteArray> core_bytes = archive.read(QStringLiteral("docProps/core.xml"))) {
        const pugi::xml_document core = parse_xml(*core_bytes, LABEL, QStringLiteral("docProps/core.xml"));
        const pugi::xml_node properties = core.document_element();
        core_title = node_text(child_named(properties, "title"));
        core_author = node_text(child_named(properties, "creator"));
    }

    ImportResult result;
    result.title = core_title.isEmpty() ? file_stem(path) : core_title;
    result.document_type = QStringLiteral("DOCX");
    result.pages.append(ExtractedPage{paragraphs.join(QStringLiteral("\n\n")), std::nullopt, QString()});
    result.metadata.insert(QStringLiteral("author"), core_author);
    result.metadata.insert(QStringLiteral("title"), core_title);
    return result;
}

}  // namespace quorel
