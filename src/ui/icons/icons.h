#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>
#include <string_view>

namespace quorel::icons {

struct IconPath {
    std::string_view name;
    std::string_view path;  // SVG path data on a 24 × 24 grid
};

// Every icon of the interface, in table order.
extern const std::array<IconPath, 51> STROKE_ICONS;

// Icons drawn filled instead of stroked.
inline constexpr std::array<std::string_view, 4> FILLED_ICONS{"moon", "star", "flame", "quotations"};

bool has_icon(const QString& name);

// The one-line SVG document of an icon (empty for an unknown name). `width` does not appear for filled icons.
QString svg_markup(const QString& name, const QString& color, double width = 1.7);

// The icon in `color` at `size` logical pixels (rendered at device pixel ratio 2). Null for an unknown name.
QPixmap pixmap(const QString& name, const QString& color, int size = 20, double width = 1.7);

// A QIcon holding `pixmap`, or an empty QIcon for an unknown name.
QIcon icon(const QString& name, const QString& color, int size = 20, double width = 1.7);

QSize icon_size(int size = 18);

// The path (forward slashes) of a tinted SVG file under "<temp>/quorel-library-ui", for style-sheet url(...).
// Throws std::invalid_argument for an unknown name and std::runtime_error when the file cannot be written.
QString icon_file(const QString& name, const QString& color, double width = 1.7);

}  // namespace quorel::icons
