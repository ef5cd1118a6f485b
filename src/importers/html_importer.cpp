#include "importers/html_importer.h"

#include "importers/html_text.h"

namespace quorel {

using importing::extract_html_text;
using importing::HtmlText;

QStringList HtmlImporter::extensions() const { return {QStringLiteral(".html"), QStringLiteral(".htm")}; }

ImportResult HtmlImporter::parse(const QString& path) const {
    const HtmlText html = extract_html_text(read_whole_file(path));
    ImportResult result;
    result.title = html.title ? *html.title : file_stem(path);
    result.document_type = QStringLiteral("HTML");
    result.pages.append(ExtractedPage{html.text, std::nullopt, QString()});
    return result;
}

}  // namespace quorel
