#include "citations/citation_formatter.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorel {

namespace {

// A field as trimmed text; absent and null give empty text.
QString value(const QVariantMap& record, const char* field) {
    const QVariant raw = record.value(QString::fromLatin1(field));
    if (!raw.isValid() || raw.isNull()) {
        return QString();
    }
    return raw.toString().trimmed();
}

QString italic(const QString& title) { return u'*' + title + u'*'; }

}  // namespace

bool CitationFormatter::is_complete(const QVariantMap& record) {
    return !value(record, "author").isEmpty() && !value(record, "work_title").isEmpty() &&
           !value(record, "publication_year").isEmpty();
}

QString CitationFormatter::chicago_note(const QVariantMap& record) {
    const QString author = value(record, "author");
    const QString title = value(record, "work_title");
    const QString city = value(record, "publication_city");
    const QString publisher = value(record, "publisher");
    const QString year = value(record, "publication_year");
    const QString page = value(record, "page_number");

    QStringList lead;
    if (!author.isEmpty()) {
        lead.append(author);
    }
    if (!title.isEmpty()) {
        lead.append(italic(title));
    }
    QStringList place;
    if (!city.isEmpty()) {
        place.append(city);
    }
    if (!publisher.isEmpty()) {
        place.append(publisher);
    }
    QString publication = place.join(QStringLiteral(": "));
    if (!year.isEmpty()) {
        publication = publication.isEmpty() ? year : publication + QStringLiteral(", ") + year;
    }
    QString text = lead.join(QStringLiteral(", "));
    if (!publication.isEmpty()) {
        text += QStringLiteral(" (") + publication + u')';
    }
    if (!page.isEmpty()) {
        text += QStringLiteral(", ") + page;
    }
    return text + u'.';
}

QString CitationFormatter::sbl(const QVariantMap& record) { return chicago_note(record); }

QString CitationFormatter::chicago_author_date(const QVariantMap& record) {
    QStringList parts;
    const QString author = value(record, "author");
    const QString year = value(record, "publication_year");
    const QString title = value(record, "work_title");
    const QString publisher = value(record, "publisher");
    if (!author.isEmpty()) {
        parts.append(author + u'.');
    }
    if (!year.isEmpty()) {
        parts.append(year + u'.');
    }
    if (!title.isEmpty()) {
        parts.append(italic(title) + u'.');
    }
    if (!publisher.isEmpty()) {
        parts.append(publisher + u'.');
    }
    return parts.join(u' ');
}

QString CitationFormatter::mla(const QVariantMap& record) {
    QStringList parts = {value(record, "author") + u'.', italic(value(record, "work_title")) + u'.'};
    const QString publisher = value(record, "publisher");
    const QString year = value(record, "publication_year");
    if (!publisher.isEmpty()) {
        parts.append(publisher + u',');
    }
    if (!year.isEmpty()) {
        parts.append(year + u'.');
    }
    return parts.join(u' ');
}

QString CitationFormatter::apa(const QVariantMap& record) {
    QString text = value(record, "author");
    const QString year = value(record, "publication_year");
    const QString publisher = value(record, "publisher");
    if (!year.isEmpty()) {
        text += QStringLiteral(" (") + year + u')';
    }
    text += QStringLiteral(". ") + italic(value(record, "work_title")) + u'.';
    if (!publisher.isEmpty()) {
        text += u' ' + publisher + u'.';
    }
    return text.trimmed();
}

QString CitationFormatter::bibtex(const QVariantMap& record) {
    const QString author = value(record, "author");
    const QString year = value(record, "publication_year");

    const QStringList words = author.split(
        QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption), Qt::SkipEmptyParts);
    const QString word = words.isEmpty() ? QStringLiteral("source") : words.last();
    QString key;
    // Letters and digits of any script; code points, so letters outside the BMP are kept whole.
    for (const char32_t code_point : word.toUcs4()) {
        if (QChar::isLetterOrNumber(code_point)) {
            key += QString::fromUcs4(&code_point, 1);
        }
    }
    key += year.isEmpty() ? QStringLiteral("nd") : year;

    const std::pair<const char*, const char*> fields[] = {
        {"author", "author"},       {"title", "work_title"}, {"year", "publication_year"},
        {"publisher", "publisher"}, {"isbn", "isbn"},        {"doi", "doi"},
    };
    QStringList lines;
    for (const auto& [name, field] : fields) {
        const QString text = value(record, field);
        if (!text.isEmpty()) {
            lines.append(QStringLiteral("  %1 = {%2}").arg(QString::fromLatin1(name), text));
        }
    }
    return QStringLiteral("@book{") + key + QStringLiteral(",\n") + lines.join(QStringLiteral(",\n")) +
           QStringLiteral("\n}");
}

QVariantMap CitationFormatter::record(const Row& row) { return row.to_map(); }

}  // namespace quorel
