#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace quorel {

// What a drop of addresses brings: files and folders on this computer, and links to anywhere else (a web page
// dragged from a browser), which are never taken as files.
struct DroppedUrls {
    QStringList paths;
    QStringList links;
};

DroppedUrls dropped_urls(const QMimeData& data);

// The warning for the links a drop left out: one sentence naming up to three of them; empty when there are none.
QString dropped_links_message(const QStringList& links);

}  // namespace quorel
