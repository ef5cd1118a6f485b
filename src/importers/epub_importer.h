#pragma once

#include "importers/document_importer.h"

namespace quorel {

class EpubImporter : public DocumentImporter {
public:
    QStringList extensions() const override;
    ImportResult parse(const QString& path) const override;
};

}  // namespace quorel
