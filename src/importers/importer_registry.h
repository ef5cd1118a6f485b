#pragma once

#include "importers/document_importer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorel {

// One instance of each importer, in the order PDF, DOCX, HTML, plain text, EPUB. Immutable after construction,
// so one registry may be shared between threads.
class ImporterRegistry {
public:
    ImporterRegistry();
    ~ImporterRegistry();
    ImporterRegistry(const ImporterRegistry&) = delete;
    ImporterRegistry& operator=(const ImporterRegistry&) = delete;

    // Every importer's extensions in registry order: .pdf .docx .html .htm .txt .md .markdown .epub
    QStringList supported_extensions() const;
    // The importer for the file name's last extension (compared lower-cased); fails with InvalidInput
    // "Unsupported document type: {extension}" otherwise.
    const DocumentImporter& importer_for(const QString& path) const;

private:
    std::vector<std::unique_ptr<DocumentImporter>> importers_;
};

}  // namespace quorel
