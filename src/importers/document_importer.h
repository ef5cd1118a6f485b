#pragma once

#include "importers/import_result.h"

#include <QString>
#include <QStringList>

namespace quorel {

// Turns one file of a supported format into pages of text. Implementations hold no state, so one instance may be
// used by several threads at once. `parse` fails with InvalidInput carrying a message meant for the user.
class DocumentImporter {
public:
    virtual ~DocumentImporter() = default;
    // Lower-case extensions with their leading dot.
    virtual QStringList extensions() const = 0;
    // Reads the whole file; does not check the extension.
    virtual ImportResult parse(const QString& path) const = 0;
};

// The file name with its last extension removed ("Confessions.vol1.pdf" gives "Confessions.vol1").
QString file_stem(const QString& path);

// Reads a whole file, failing with InvalidInput when it cannot be read.
QByteArray read_whole_file(const QString& path);

}  // namespace quorel
