#include "ui/pages/research/citation_dialog.h"

#include <QFormLayout>
#include <QLineEdit>

namespace quorel {

const QList<std::pair<QString, QString>>& CitationDialog::FORM_FIELDS() {
    static const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("author"), QStringLiteral("Author")},
        {QStringLiteral("work_title"), QStringLiteral("Work title")},
        {QStringLiteral("editor"), QStringLiteral("Editor")},
        {QStringLiteral("translator"), QStringLiteral("Translator")},
        {QStringLiteral("publication_city"), QStringLiteral("Publication city")},
        {QStringLiteral("publisher"), QStringLiteral("Publisher")},
        {QStringLiteral("publication_year"), QStringLiteral("Year")},
        {QStringLiteral("edition"), QStringLiteral("Edition")},
        {QStringLiteral("page_number"), QStringLiteral("Page")},
        {QStringLiteral("url"), QStringLiteral("URL")},
        {QStringLiteral("isbn"), QStringLiteral("ISBN")},
        {QStringLiteral("doi"), QStringLiteral("DOI")},
    };
    return fields;
}

CitationDialog::CitationDialog(QWidget* parent) : EntryDialog(QStringLiteral("New citation"), parent) {
    resize(520, 480);
    for (const auto& [name, caption] : FORM_FIELDS()) {
        auto* line = new QLineEdit;
        line->setObjectName(QStringLiteral("CitationDialog_") + name);
        line->setAccessibleName(caption);
        form->addRow(caption, line);
        fields_.append({name, line});
    }
}

QVariantMap CitationDialog::values() const {
    QVariantMap values;
    for (const auto& [name, line] : fields_) {
        values.insert(name, line->text());
    }
    return values;
}

QLineEdit* CitationDialog::field(const QString& name) const {
    for (const auto& [field_name, line] : fields_) {
        if (field_name == name) {
            return line;
        }
    }
    return nullptr;
}

}  // namespace quorel
