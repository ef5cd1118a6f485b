#include "ui/components/records/field_label.h"

#include <QStringList>

namespace quorel {

QString field_label(const QString& field) {
    QStringList words = field.split(u'_');
    for (QString& word : words) {
        if (!word.isEmpty()) {
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(u' ');
}

}  // namespace quorel
