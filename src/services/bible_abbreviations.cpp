#include "services/bible_abbreviations.h"

#include <QHash>

namespace quorel {

namespace {

QString abbreviation_key(const QString& text) {
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) {
            key.append(c.unicode() < 128 ? c.toLower() : c);
        }
    }
    return key;
}

const QHash<QString, QString>& abbreviation_table() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> keys;
        for (const BookAbbreviation& entry : BOOK_ABBREVIATIONS) {
            keys.insert(abbreviation_key(QString::fromLatin1(entry.abbreviation)), QString::fromLatin1(entry.code));
        }
        return keys;
    }();
    return table;
}

}  // namespace

QString abbreviation_code(const QString& typed) { return abbreviation_table().value(abbreviation_key(typed)); }

}  // namespace quorel
