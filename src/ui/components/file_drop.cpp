#include "ui/components/file_drop.h"

#include <QMimeData>
#include <QUrl>

namespace quorel {

DroppedUrls dropped_urls(const QMimeData& data) {
    DroppedUrls dropped;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            dropped.paths.append(url.toLocalFile());
        } else if (!url.isEmpty()) {
            dropped.links.append(url.toDisplayString());
        }
    }
    return dropped;
}

QString dropped_links_message(const QStringList& links) {
    if (links.isEmpty()) {
        return {};
    }
    QStringList shown = links.mid(0, 3);
    if (links.size() > 3) {
        shown.append(QStringLiteral("\u2026"));
    }
    return QStringLiteral("Only files on this computer can be imported; download the file first. Left out: %1")
        .arg(shown.join(QStringLiteral(", ")));
}

}  // namespace quorel
