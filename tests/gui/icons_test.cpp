#include "ui/icons/icons.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorel;

namespace {

QString name_at(std::size_t i) {
    const auto name = icons::STROKE_ICONS[i].name;
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QImage render(const QString& name, int size = 48, const QString& colour = QStringLiteral("#000000"),
              double width = 1.7) {
    return icons::pixmap(name, colour, size, width).toImage();
}

int opaque_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

bool touches_edge(const QImage& image) {
    const int last = image.width() - 1;
    for (int i = 0; i <= last; ++i) {
        if (qAlpha(image.pixel(i, 0)) > 0 || qAlpha(image.pixel(i, last)) > 0 || qAlpha(image.pixel(0, i)) > 0 ||
            qAlpha(image.pixel(last, i)) > 0) {
            return true;
        }
    }
    return false;
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir temp_;

    QString folder() const { return temp_.filePath(QStringLiteral("quorel-library-ui")); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
    }

    void the_table_holds_the_shared_names_in_order() {
        const QStringList expected{
            "dashboard", "library",     "search",       "bible",      "fathers",      "councils",      "courses",
            "projects",  "notes",       "quotations",   "citations",  "timeline",     "maps",          "ai",
            "import",    "settings",    "chevron-down", "chevron-up", "chevron-left", "chevron-right", "check",
            "close",     "plus",        "minus",        "external",   "listen",       "panel-left",    "panel-right",
            "sun",       "moon",        "trash",        "refresh",    "filter",       "star",          "info",
            "alert",     "arrow-right", "link",         "document",   "folder-open",  "save",          "edit",
            "eye",       "command",     "sort",         "clock",      "flame",        "compass",       "heart",
            "cards",     "scroll"};
        QStringList names;
        for (std::size_t i = 0; i < icons::STROKE_ICONS.size(); ++i) {
            names << name_at(i);
        }
        QCOMPARE(names, expected);
        for (auto filled : icons::FILLED_ICONS) {
            QVERIFY(icons::has_icon(QString::fromUtf8(filled.data(), qsizetype(filled.size()))));
        }
    }

    void every_icon_draws_inside_its_box_and_only_the_pairs_coincide() {
        QHash<QByteArray, QString> seen;
        for (std::size_t i = 0; i < icons::STROKE_ICONS.size(); ++i) {
            const QString name = name_at(i);
            const QImage image = render(name);
            QVERIFY2(opaque_pixels(image) > 40, qPrintable(name));
            QVERIFY2(!touches_edge(image), qPrintable(name));
            const QByteArray digest = QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                QCryptographicHash::Sha1);
            if (seen.contains(digest)) {
                const QSet<QString> pair{seen[digest], name};
                QVERIFY2(pair == (QSet<QString>{"edit", "notes"}) || pair == (QSet<QString>{"clock", "timeline"}),
                         qPrintable(seen[digest] + " = " + name));
            }
            seen.insert(digest, name);
        }
        QCOMPARE(render(QStringLiteral("edit")), render(QStringLiteral("notes")));
        QCOMPARE(render(QStringLiteral("clock")), render(QStringLiteral("timeline")));
    }

    void markup_is_one_line_with_the_stroke_or_fill_attributes() {
        const QString check = icons::svg_markup(QStringLiteral("check"), QStringLiteral("#1A1509"), 2.6);
        const QString expected =
            QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"") +
            QString::fromUtf8(icons::STROKE_ICONS[20].path.data()) +
            QStringLiteral(
                "\" fill=\"none\" stroke=\"#1A1509\" stroke-width=\"2.6\" stroke-linecap=\"round\" "
                "stroke-linejoin=\"round\"/></svg>");
        QCOMPARE(check, expected);
        QVERIFY(icons::svg_markup(QStringLiteral("close"), QStringLiteral("#FFFFFF"), 2.0)
                    .contains(QStringLiteral(R"(stroke-width="2.0")")));
        QVERIFY(icons::svg_markup(QStringLiteral("plus"), QStringLiteral("#FFFFFF"))
                    .contains(QStringLiteral(R"(stroke-width="1.7")")));
        const QString moon = icons::svg_markup(QStringLiteral("moon"), QStringLiteral("#D9B366"), 2.6);
        QVERIFY(moon.contains(QStringLiteral(R"(fill="#D9B366" stroke="none")")));
        QVERIFY(!moon.contains(QStringLiteral("stroke-width")));
        QVERIFY(!moon.contains(QLatin1Char('\n')));
        QVERIFY(icons::svg_markup(QStringLiteral("nope"), QStringLiteral("#FFFFFF")).isEmpty());
    }

    void pixmaps_are_rendered_at_twice_the_size() {
        const QPixmap search = icons::pixmap(QStringLiteral("search"), QStringLiteral("#A29B89"), 15);
        QCOMPARE(search.size(), QSize(30, 30));
        QCOMPARE(search.devicePixelRatio(), 2.0);
        QCOMPARE(search.deviceIndependentSize(), QSizeF(15, 15));
        QCOMPARE(icons::icon_size(), QSize(18, 18));
        QCOMPARE(icons::icon_size(34), QSize(34, 34));
        QVERIFY(!icons::icon(QStringLiteral("search"), QStringLiteral("#A29B89")).isNull());
    }

    void unknown_names_give_nothing() {
        QVERIFY(icons::pixmap(QStringLiteral("unicorn"), QStringLiteral("#FFFFFF")).isNull());
        QVERIFY(icons::icon(QStringLiteral("unicorn"), QStringLiteral("#FFFFFF")).isNull());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 icons::icon_file(QStringLiteral("unicorn"), QStringLiteral("#FFFFFF")));
    }

    void the_colour_and_width_reach_the_drawing() {
        const QImage red = render(QStringLiteral("minus"), 24, QStringLiteral("#FF0000"));
        const QColor centre = red.pixelColor(24, 24);
        QCOMPARE(centre, QColor(255, 0, 0));
        const int thin = opaque_pixels(render(QStringLiteral("minus"), 24, QStringLiteral("#FF0000"), 1.0));
        const int thick = opaque_pixels(render(QStringLiteral("minus"), 24, QStringLiteral("#FF0000"), 3.0));
        QVERIFY(thick > thin * 2);
        QCOMPARE(render(QStringLiteral("star"), 24, QStringLiteral("#FF0000"), 1.0),
                 render(QStringLiteral("star"), 24, QStringLiteral("#FF0000"), 3.0));
    }

    void renders_are_remembered_least_recently_used_first() {
        const QPixmap first = icons::pixmap(QStringLiteral("heart"), QStringLiteral("#0A0B0C"), 12);
        QCOMPARE(icons::pixmap(QStringLiteral("heart"), QStringLiteral("#0A0B0C"), 12).cacheKey(), first.cacheKey());
        for (int i = 0; i < 600; ++i) {
            icons::pixmap(QStringLiteral("minus"), QStringLiteral("#0A0B0C"), 2 + i % 600 / 100,
                          1.0 + (i % 100) / 100.0);
        }
        QVERIFY(icons::pixmap(QStringLiteral("heart"), QStringLiteral("#0A0B0C"), 12).cacheKey() != first.cacheKey());
    }

    void tinted_files_are_named_by_their_content_and_written_once() {
        const QString path = icons::icon_file(QStringLiteral("plus"), QStringLiteral("#ABCDEF"));
        const QByteArray markup = icons::svg_markup(QStringLiteral("plus"), QStringLiteral("#ABCDEF")).toUtf8();
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(markup, QCryptographicHash::Sha1).toHex());
        QCOMPARE(path, QDir::fromNativeSeparators(folder()) + QStringLiteral("/plus-") + digest.left(12) +
                           QStringLiteral(".svg"));
        QCOMPARE(read(path), markup);
        QCOMPARE(icons::icon_file(QStringLiteral("plus"), QStringLiteral("#ABCDEF")), path);

        QVERIFY(icons::icon_file(QStringLiteral("plus"), QStringLiteral("#ABCDEE")) != path);
        QVERIFY(icons::icon_file(QStringLiteral("plus"), QStringLiteral("#ABCDEF"), 2.0) != path);
        QCOMPARE(icons::icon_file(QStringLiteral("flame"), QStringLiteral("#ABCDEF"), 1.7),
                 icons::icon_file(QStringLiteral("flame"), QStringLiteral("#ABCDEF"), 2.6));
    }

    void an_existing_file_is_left_untouched() {
        const QByteArray markup = icons::svg_markup(QStringLiteral("sun"), QStringLiteral("#13579B")).toUtf8();
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(markup, QCryptographicHash::Sha1).toHex());
        QDir().mkpath(folder());
        const QString path = folder() + QStringLiteral("/sun-") + digest.left(12) + QStringLiteral(".svg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier run");
        file.close();
        QCOMPARE(icons::icon_file(QStringLiteral("sun"), QStringLiteral("#13579B")), path);
        QCOMPARE(read(path), QByteArray("earlier run"));
    }
};

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
