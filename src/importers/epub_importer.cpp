#include "importers/epub_importer.h"

#include "archive/zip_archive.h"
#include "config/errors.h"
#include "importers/html_text.h"
#include "importers/xml_util.h"

#include <QDir>
#include <QHash>
#include <QUrl>

namespace quorel {

using importing::child_named;
using importing::extract_html_text;
using importing::is_named;
using importing::node_text;
using importing::parse_xml;
using quorel::ZipArchive;

namespace {

const QString LABEL = QStringLiteral("Unable to read EPUB");
const QLatin1String XHTML_TYPE("application/xhtml+xml");

struct ManifestItem {
    QString href;  // archive path of the item
    QString media_type;
    bool navigation = false;
};

// An href of the package document as an archive path: percent-decoded, fragment dropped, relative to the
// package document's folder.
QString archive_path(const QString& base_folder, const QString& href) {
    QString decoded = QUrl::fromPercentEncoding(href.toUtf8());
    const qsizetype hash = decoded.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        decoded.truncate(hash);
    }
    const QString joined = base_folder.isEmpty() ? decoded : base_folder + QLatin1Char('/') + decoded;
    QString clean = QDir::cleanPath(joined);
    while (clean.startsWith(QLatin1String("/"))) {
        clean.remove(0, 1);
    }
    return clean;
}

}  // namespace

QStringList EpubImporter::extensions() const { return {QStringLiteral(".epub")}; }

ImportResult EpubImporter::parse(const QString& path) const {
    const ZipArchive archive = ZipArchive::open(path, LABEL);
    const std::optional<QByteArray> container_bytes = archive.read(QStringLiteral("META-INF/container.xml"));
    if (!container_bytes) {
        throw InvalidInput(QStringLiteral("%1: the file has no META-INF/container.xml.").arg(LABEL));
    }
    const pugi::xml_document container = parse_xml(*container_bytes, LABEL, QStringLiteral("META-INF/container.xml"));
    QString package_path;
    for (pugi::xml_node rootfile : child_named(container.document_element(), "rootfiles").children()) {
        if (is_named(rootfile, "rootfile")) {
            package_path = QString::fromUtf8(rootfile.attribute("full-path").value());
            if (!package_path.isEmpty()) {
                break;
            }
        }
    }
    if (package_path.isEmpty()) {
        throw InvalidInput(QStringLiteral("%1: META-INF/container.xml names no package document.").arg(LABEL));
    }
    const std::optional<QByteArray> package_bytes = archive.read(package_path);
    if (!package_bytes) {
        throw InvalidInput(QStringLiteral("%1: the package document %2 is missing.").arg(LABEL, package_path));
    }
    const pugi::xml_document package = parse_xml(*package_bytes, LABEL, package_path);
    const pugi::xml_node root = package.document_element();
    if (!is_named(root, "package")) {
        throw InvalidInput(QStringLiteral("%1: %2 is not a package document.").arg(LABEL, package_path));
    }
    const qsizetype slash = package_path.lastIndexOf(QLatin1Char('/'));
    const QString base_folder = slash >= 0 ? package_path.left(slash) : QString();

    std::optional<QString> title;
    for (pugi::xml_node node : child_named(root, "metadata").children()) {
        if (is_named(node, "title")) {
            title = node_text(node);
            break;
        }
    }

    QHash<QString, ManifestItem> items;
    QStringList manifest_order;
    for (pugi::xml_node node : child_named(root, "manifest").children()) {
        if (!is_named(node, "item")) {
            continue;
        }
        const QString id = QString::fromUtf8(node.attribute("id").value());
        ManifestItem item;
        item.href = archive_path(base_folder, QString::fromUtf8(node.attribute("href").value()));
        item.media_type = QString::fromUtf8(node.attribute("media-type").value()).trimmed().toLower();
        item.navigation = QString::fromUtf8(node.attribute("properties").value())
                              .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                              .contains(QLatin1String("nav"));
        if (!id.isEmpty() && !items.contains(id)) {
            items.insert(id, item);
            manifest_order.append(id);
        }
    }

    // Reading order is the spine's; a book without one falls back to the manifest's order.
    QStringList order;
    for (pugi::xml_node node : child_named(root, "spine").children()) {
        if (is_named(node, "itemref")) {
            const QString id = QString::fromUtf8(node.attribute("idref").value());
            if (items.contains(id) && items.value(id).media_type == XHTML_TYPE) {
                order.append(id);
            }
        }
    }
    if (order.isEmpty()) {
        for (const QString& id : manifest_order) {
            const ManifestItem& item = items[id];
            if (item.media_type == XHTML_TYPE && !item.navigation) {
                order.append(id);
            }
        }
    }

    ImportResult result;
    result.title = title ? *title : file_stem(path);
    result.document_type = QStringLiteral("EPUB");
    for (const QString& id : order) {
        const ManifestItem& item = items[id];
        const std::optional<QByteArray> bytes = archive.read(item.href);
        if (!bytes) {
            throw InvalidInput(QStringLiteral("%1: the book has no item %2.").arg(LABEL, item.href));
        }
        result.pages.append(ExtractedPage{extract_html_text(*bytes).text, std::nullopt, QString()});
    }
    return result;
}

}  // namespace quorel
