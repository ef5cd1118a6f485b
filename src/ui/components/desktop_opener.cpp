#include "ui/components/desktop_opener.h"

#include <QDesktopServices>

#include <utility>

namespace quorel {

namespace {

DesktopOpener::Handler& handler() {
    static DesktopOpener::Handler current;
    return current;
}

}  // namespace

bool DesktopOpener::open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) {
        return false;
    }
    const Handler& current = handler();
    return current ? current(url) : QDesktopServices::openUrl(url);
}

DesktopOpener::Handler DesktopOpener::set_handler(Handler replacement) {
    return std::exchange(handler(), std::move(replacement));
}

}  // namespace quorel
