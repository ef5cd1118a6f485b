#include "services/bible_abbreviations.h"

#include <QHash>

namespace quorel {

QString book_key(const QString& name) {
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (!c.isSpace()) {
            key.append(c.unicode() < 128 ? c.toLower() : c);
        }
    }
    return key;
}

namespace {

const QHash<QString, QString>& abbreviation_table() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> keys;
        for (const BookAbbreviation& entry : BOOK_ABBREVIATIONS) {
            keys.insert(book_key(QString::fromLatin1(entry.abbreviation)), QString::fromLatin1(entry.code));
        }
        return keys;
    }();
    return table;
}

}  // namespace

QString abbreviation_code(const QString& typed) { return abbreviation_table().value(book_key(typed)); }

}  // namespace quorel
