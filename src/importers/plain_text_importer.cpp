#include "importers/plain_text_importer.h"

#include "config/errors.h"

#include <QFileInfo>

namespace quorel {

QStringList PlainTextImporter::extensions() const {
    return {QStringLiteral(".txt"), QStringLiteral(".md"), QStringLiteral(".markdown")};
}

ImportResult PlainTextImporter::parse(const QString& path) const {
    QByteArray bytes = read_whole_file(path);
    // NUL bytes do not occur in UTF-8 text: such a file is binary (or UTF-16) and would index as noise.
    if (bytes.contains('\0')) {
        throw InvalidInput(QStringLiteral("This file contains binary data and cannot be read as UTF-8 text."));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    ImportResult result;
    result.title = file_stem(path);
    result.document_type = (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
                               ? QStringLiteral("Markdown")
                               : QStringLiteral("Text");
    result.pages.append(ExtractedPage{QString::fromUtf8(bytes), std::nullopt, QString()});
    return result;
}

}  // namespace quorel
