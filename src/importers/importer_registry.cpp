#include "importers/importer_registry.h"

#include "config/errors.h"
#include "importers/docx_importer.h"
#include "importers/epub_importer.h"
#include "importers/html_importer.h"
#include "importers/pdf_importer.h"
#include "importers/plain_text_importer.h"

#include <QFileInfo>

namespace quorel {

namespace {

// The name's last extension with its dot, lower-cased; empty when the name has none.
QString last_extension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        return name.mid(dot).toLower();
    }
    return {};
}

}  // namespace

ImporterRegistry::ImporterRegistry() {
    importers_.push_back(std::make_unique<PdfImporter>());
    importers_.push_back(std::make_unique<DocxImporter>());
    importers_.push_back(std::make_unique<HtmlImporter>());
    importers_.push_back(std::make_unique<PlainTextImporter>());
    importers_.push_back(std::make_unique<EpubImporter>());
}

ImporterRegistry::~ImporterRegistry() = default;

QStringList ImporterRegistry::supported_extensions() const {
    QStringList extensions;
    for (const auto& importer : importers_) {
        extensions.append(importer->extensions());
    }
    return extensions;
}

const DocumentImporter& ImporterRegistry::importer_for(const QString& path) const {
    const QString extension = last_extension(path);
    if (!extension.isEmpty()) {
        for (const auto& importer : importers_) {
            if (importer->extensions().contains(extension)) {
                return *importer;
            }
        }
    }
    throw InvalidInput(QStringLiteral("Unsupported document type: %1")
                           .arg(extension.isEmpty() ? QStringLiteral("no extension") : extension));
}

}  // namespace quorel
