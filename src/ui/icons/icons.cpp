#include "ui/icons/icons.h"

#include <QCache>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <algorithm>
#include <stdexcept>

namespace quorel::icons {

namespace {

constexpr const char* PENCIL =
    "M16.2 3.8a2 2 0 0 1 2.8 0l1.2 1.2a2 2 0 0 1 0 2.8L8.8 19.2 4 20.5l1.3-4.8z M14.5 5.5l4 4 M13 20.5h7";
constexpr const char* CLOCK = "M21 12a9 9 0 1 1-18 0a9 9 0 0 1 18 0z M12 7v5.2l3.4 2.1";

}  // namespace

// Drawn on a 24 × 24 grid with round caps and joins, about 2.5 units of margin; the filled ones stand alone.
const std::array<IconPath, 51> STROKE_ICONS{{
    {"dashboard", "M3 10.8 12 3.5l9 7.3 M5.2 9.2V19.5a1 1 0 0 0 1 1h11.6a1 1 0 0 0 1-1V9.2 M10 20.5v-5.5h4v5.5"},
    {"library", "M3.5 4h4v16h-4z M9.5 4h4v16h-4z M3.5 8h4 M9.5 8h4 M14.6 6.2l3.8-1 3.6 13.8-3.8 1z"},
    {"search", "M17 10.5a6.5 6.5 0 1 1-13 0a6.5 6.5 0 0 1 13 0z M15.3 15.3 20.5 20.5"},
    {"bible", "M12 6.5C10 5 7 4.5 3 5v13c4-.5 7 0 9 1.5 2-1.5 5-2 9-1.5V5c-4-.5-7 0-9 1.5z M12 6.5v13"},
    {"fathers",
     "M12.5 8.5a3.5 3.5 0 1 1-7 0a3.5 3.5 0 0 1 7 0z M2.5 20c0-3.6 2.9-6.5 6.5-6.5s6.5 2.9 6.5 6.5 "
     "M14.2 4.3a3 3 0 1 1 0 5.4 M17 13.8c2.6.8 4.5 3.2 4.5 6.2"},
    {"councils", "M3 9.5 12 4l9 5.5z M6 12v6 M10 12v6 M14 12v6 M18 12v6 M4 18h16 M3 21h18"},
    {"courses", "M2 9.5 12 5l10 4.5-10 4.5z M6 11.3V16c0 1.5 2.7 3 6 3s6-1.5 6-3v-4.7 M22 9.5v5.5"},
    {"projects",
     "M3 6.5A1.5 1.5 0 0 1 4.5 5h4.3l2 2.5h8.7A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 "
     "18.5z"},
    {"notes", PENCIL},
    {"quotations",
     "M3.5 12C3.5 8.3 5.6 5.6 9.3 4.5l.7 1.7C8 7.1 7.1 8.4 6.9 10H8a2.5 2.5 0 0 1 2.5 2.5V16A2.5 2.5 0 0 1 8 "
     "18.5H6A2.5 2.5 0 0 1 3.5 16z M13.5 12c0-3.7 2.1-6.4 5.8-7.5l.7 1.7c-2 .9-2.9 2.2-3.1 3.8H18a2.5 2.5 0 0 1 "
     "2.5 2.5V16a2.5 2.5 0 0 1-2.5 2.5h-2a2.5 2.5 0 0 1-2.5-2.5z"},
    {"citations", "M7 3.5h10a1 1 0 0 1 1 1V21l-6-4.5L6 21V4.5a1 1 0 0 1 1-1z"},
    {"timeline", CLOCK},
    {"maps",
     "M12 21.5s-7-6.2-7-11.5a7 7 0 0 1 14 0c0 5.3-7 11.5-7 11.5z M14.5 10a2.5 2.5 0 1 1-5 0a2.5 2.5 0 0 1 5 0z"},
    {"ai",
     "M10 3c.6 3.8 3.2 6.4 7 7-3.8.6-6.4 3.2-7 7-.6-3.8-3.2-6.4-7-7 3.8-.6 6.4-3.2 7-7z "
     "M18 15c.3 1.6 1.4 2.7 3 3-1.6.3-2.7 1.4-3 3-.3-1.6-1.4-2.7-3-3 1.6-.3 2.7-1.4 3-3z"},
    {"import",
     "M3 13.5h4.8l1.7 2.5h5l1.7-2.5H21 M5.8 5.5h12.4l2.8 8V18.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 "
     "18.5v-5z"},
    {"settings",
     "M3 6h10 M17 6h4 M17 6a2 2 0 1 1-4 0a2 2 0 0 1 4 0z M3 12h3 M10 12h11 M10 12a2 2 0 1 1-4 0a2 2 0 0 1 4 0z "
     "M3 18h11 M18 18h3 M18 18a2 2 0 1 1-4 0a2 2 0 0 1 4 0z"},
    {"chevron-down", "M6 9l6 6 6-6"},
    {"chevron-up", "M6 15l6-6 6 6"},
    {"chevron-left", "M15 6l-6 6 6 6"},
    {"chevron-right", "M9 6l6 6-6 6"},
    {"check", "M4.5 12.5l5 5L19.5 7"},
    {"close", "M6 6l12 12 M18 6 6 18"},
    {"plus", "M12 5v14 M5 12h14"},
    {"minus", "M5 12h14"},
    {"external",
     "M14 4h6v6 M20 4l-8.5 8.5 M18 14v4.5A1.5 1.5 0 0 1 16.5 20h-11A1.5 1.5 0 0 1 4 18.5v-11A1.5 1.5 0 0 1 5.5 "
     "6H10"},
    {"listen",
     "M4 17v-4a8 8 0 0 1 16 0v4 M4 15h2.5A1.5 1.5 0 0 1 8 16.5v3A1.5 1.5 0 0 1 6.5 21h-1A1.5 1.5 0 0 1 4 19.5z "
     "M20 15h-2.5a1.5 1.5 0 0 0-1.5 1.5v3a1.5 1.5 0 0 0 1.5 1.5h1a1.5 1.5 0 0 0 1.5-1.5z"},
    {"panel-left", "M5 4h14a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M9 4v16"},
    {"panel-right", "M5 4h14a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M15 4v16"},
    {"sun",
     "M16 12a4 4 0 1 1-8 0a4 4 0 0 1 8 0z M12 2.5v2 M12 19.5v2 M2.5 12h2 M19.5 12h2 M5.3 5.3l1.4 1.4 "
     "M17.3 17.3l1.4 1.4 M5.3 18.7l1.4-1.4 M17.3 6.7l1.4-1.4"},
    {"moon", "M11.44 3.5A9 9 0 1 0 20.46 13.34A7 7 0 0 1 11.44 3.5z"},
    {"trash",
     "M4 6.5h16 M9.5 6.5v-2a1 1 0 0 1 1-1h3a1 1 0 0 1 1 1v2 M6 6.5l.9 13.1A1.5 1.5 0 0 0 8.4 21h7.2a1.5 1.5 0 0 "
     "0 1.5-1.4L18 6.5 M10 10.5v6.5 M14 10.5v6.5"},
    {"refresh", "M20 12a8 8 0 1 1-2.34-5.66 M20 3.8v4.7h-4.7"},
    {"filter", "M3.5 5h17l-6.5 8v5.5l-4 2V13z"},
    {"star", "M12 3.2 14.47 9.4 21.13 9.83 15.99 14.1 17.64 20.57 12 17 6.36 20.57 8.01 14.1 2.87 9.83 9.53 9.4z"},
    {"info", "M21 12a9 9 0 1 1-18 0a9 9 0 0 1 18 0z M12 11v5.5 M12 7.8v.1"},
    {"alert", "M10.3 4.2a2 2 0 0 1 3.4 0l7.9 13.6a2 2 0 0 1-1.7 3H4.1a2 2 0 0 1-1.7-3z M12 9.5v4.5 M12 17.2v.1"},
    {"arrow-right", "M4 12h16 M14 6l6 6-6 6"},
    {"link",
     "M10 14a4.5 4.5 0 0 0 6.4 0l3-3a4.5 4.5 0 0 0-6.4-6.4l-1.2 1.2 M14 10a4.5 4.5 0 0 0-6.4 0l-3 3a4.5 4.5 0 0 "
     "0 6.4 6.4l1.2-1.2"},
    {"document",
     "M6.5 3H14l5 5v11.5a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 5 19.5v-15A1.5 1.5 0 0 1 6.5 3z M14 3v5h5 "
     "M8.5 13h7 M8.5 17h5"},
    {"folder-open",
     "M3 18.5v-12A1.5 1.5 0 0 1 4.5 5H9l2 2.5h6.5A1.5 1.5 0 0 1 19 9v1.5 M3 18.5l2.6-7A1.5 1.5 0 0 1 7 10.5h13.2"
     "a1 1 0 0 1 .95 1.3l-2.2 7.1a1.5 1.5 0 0 1-1.45 1.1H4.5A1.5 1.5 0 0 1 3 18.5z"},
    {"save", "M12 3.5v11 M7.5 10l4.5 4.5 4.5-4.5 M4.5 19.5h15"},
    {"edit", PENCIL},
    {"eye",
     "M2.5 12C4.5 8 8 5.5 12 5.5S19.5 8 21.5 12c-2 4-5.5 6.5-9.5 6.5S4.5 16 2.5 12z M15 12a3 3 0 1 1-6 0a3 3 0 0 "
     "1 6 0z"},
    {"command", "M5 7l5 5-5 5 M12.5 17.5H19"},
    {"sort", "M6.5 20V4 M3 7.5 6.5 4 10 7.5 M13 7h8 M13 12h6 M13 17h4"},
    {"clock", CLOCK},
    {"flame",
     "M12.5 2.5c.6 3.2 2.3 5 4 6.9 1.7 1.9 3 3.8 3 6.1a7.5 7.5 0 0 1-15 0c0-2.7 1.3-4.6 2.9-6 .2 1.9 1 3.2 2.4 "
     "3.9C9.4 10 10.5 5.7 12.5 2.5z"},
    {"compass", "M21 12a9 9 0 1 1-18 0a9 9 0 0 1 18 0z M15.5 8.5l-2 5-5 2 2-5z"},
    {"heart", "M12 20s-8-4.9-8-10.6A4.4 4.4 0 0 1 12 6.8a4.4 4.4 0 0 1 8 2.6C20 15.1 12 20 12 20z"},
    {"cards",
     "M5.5 8h10A1.5 1.5 0 0 1 17 9.5v9a1.5 1.5 0 0 1-1.5 1.5h-10A1.5 1.5 0 0 1 4 18.5v-9A1.5 1.5 0 0 1 5.5 8z "
     "M7.5 5h11A1.5 1.5 0 0 1 20 6.5V16 M7 12.5h7 M7 16h4.5"},
    {"scroll",
     "M8.5 5.5a2.5 2.5 0 1 0-2.5 2.5h2.5 M6 3h11.5A1.5 1.5 0 0 1 19 4.5V16 M8.5 5.5V19.5a1.5 1.5 0 0 0 3 0V18h10"
     "v1.5a1.5 1.5 0 0 1-1.5 1.5H10 M11.5 9h4.5 M11.5 12.5h4.5"},
}};

namespace {

const IconPath* find(const QString& name) {
    const QByteArray key = name.toUtf8();
    const std::string_view wanted(key.constData(), key.size());
    for (const IconPath& entry : STROKE_ICONS) {
        if (entry.name == wanted) {
            return &entry;
        }
    }
    return nullptr;
}

bool is_filled(std::string_view name) {
    return std::find(FILLED_ICONS.begin(), FILLED_ICONS.end(), name) != FILLED_ICONS.end();
}

// 1.7, 2.0, 2.6: the shortest decimal, with ".0" for whole numbers.
QString decimal(double value) {
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QLatin1String(".0");
    }
    return text;
}

QString key_of(const QString& name, const QString& color, double width, int size = 0) {
    return name + QLatin1Char('|') + color + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
           decimal(width);
}

// QCache evicts the least recently used entry once the cost limit (one per entry) is reached.
QCache<QString, QPixmap>& pixmap_memo() {
    static QCache<QString, QPixmap> memo(512);
    return memo;
}
QCache<QString, QIcon>& icon_memo() {
    static QCache<QString, QIcon> memo(512);
    return memo;
}
QCache<QString, QString>& file_memo() {
    static QCache<QString, QString> memo(256);
    return memo;
}

QPixmap render(const QString& name, const QString& color, int size, double width) {
    if (!has_icon(name) || size <= 0) {
        return {};
    }
    QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg_markup(name, color, width).toUtf8());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(2.0);
    return result;
}

}  // namespace

bool has_icon(const QString& name) { return find(name) != nullptr; }

QString svg_markup(const QString& name, const QString& color, double width) {
    const IconPath* entry = find(name);
    if (entry == nullptr) {
        return {};
    }
    const QString path = QString::fromUtf8(entry->path.data(), qsizetype(entry->path.size()));
    QString attributes;
    if (is_filled(entry->name)) {
        attributes = QStringLiteral(R"(fill="%1" stroke="none")").arg(color);
    } else {
        attributes = QStringLiteral(
                         R"(fill="none" stroke="%1" stroke-width="%2" stroke-linecap="round" stroke-linejoin="round")")
                         .arg(color, decimal(width));
    }
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="%1" %2/></svg>)")
        .arg(path, attributes);
}

QPixmap pixmap(const QString& name, const QString& color, int size, double width) {
    const QString key = key_of(name, color, width, size);
    if (QPixmap* cached = pixmap_memo().object(key)) {
        return *cached;
    }
    QPixmap result = render(name, color, size, width);
    pixmap_memo().insert(key, new QPixmap(result));
    return result;
}

QIcon icon(const QString& name, const QString& color, int size, double width) {
    const QString key = key_of(name, color, width, size);
    if (QIcon* cached = icon_memo().object(key)) {
        return *cached;
    }
    const QPixmap image = pixmap(name, color, size, width);
    QIcon result = image.isNull() ? QIcon() : QIcon(image);
    icon_memo().insert(key, new QIcon(result));
    return result;
}

QSize icon_size(int size) { return QSize(size, size); }

QString icon_file(const QString& name, const QString& color, double width) {
    const QString key = key_of(name, color, width);
    if (QString* cached = file_memo().object(key)) {
        return *cached;
    }
    if (!has_icon(name)) {
        throw std::invalid_argument("unknown icon name: " + name.toStdString());
    }
    const QByteArray markup = svg_markup(name, color, width).toUtf8();
    const QString folder = QDir::temp().filePath(QStringLiteral("quorel-library-ui"));
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("cannot create the icon folder " + folder.toStdString());
    }
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(markup, QCryptographicHash::Sha1).toHex());
    const QString path = QDir(folder).filePath(name + QLatin1Char('-') + digest.left(12) + QLatin1String(".svg"));
    if (!QFile::exists(path)) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(markup) != markup.size() || !file.commit()) {
            throw std::runtime_error("cannot write the icon file " + path.toStdString());
        }
    }
    QString result = QDir::fromNativeSeparators(path);
    file_memo().insert(key, new QString(result));
    return result;
}

}  // namespace quorel::icons
