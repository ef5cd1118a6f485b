#include "config/json_error.h"

namespace quorel {

QString json_error_sentence(const char* what) {
    QString message = QString::fromUtf8(what).trimmed();
    if (message.startsWith(QLatin1Char('['))) {
        const qsizetype end = message.indexOf(QLatin1String("] "));
        if (end > 0) {
            message = message.mid(end + 2);
        }
    }
    if (!message.endsWith(QLatin1Char('.'))) {
        message += QLatin1Char('.');
    }
    return message;
}

}  // namespace quorel
