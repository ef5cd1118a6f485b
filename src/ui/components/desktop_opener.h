#pragma once

#include <QUrl>

#include <functional>

namespace quorel {

// Hands files and web addresses to the desktop's default applications. Tests install a handler so that they
// see the address and nothing opens.
class DesktopOpener {
public:
    using Handler = std::function<bool(const QUrl&)>;

    // True when the address was handed on.
    static bool open(const QUrl& url);
    // Replaces the handler (an empty one restores the desktop's) and returns the previous one.
    static Handler set_handler(Handler replacement);
};

}  // namespace quorel
