#include "ui/theme/theme.h"

#include "ui/components/kit.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorel;

namespace {

// The colour of the pixel in the middle of a widget's left padding, where no text or glyph is drawn.
QColor padding_colour(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(int(6 * image.devicePixelRatio()), image.height() / 2);
}

QString without_colours_and_icons(QString css) {
    static const QRegularExpression colour(QStringLiteral("#[0-9A-F]{6}"));
    static const QRegularExpression url(QStringLiteral(R"re(url\("[^"]*"\))re"));
    return css.replace(colour, QStringLiteral("#COLOUR")).replace(url, QStringLiteral("url(ICON)"));
}

QStringList icon_urls(const QString& css) {
    static const QRegularExpression url(QStringLiteral(R"re(url\("([^"]*)"\))re"));
    QStringList paths;
    for (auto it = url.globalMatch(css); it.hasNext();) {
        paths << it.next().captured(1);
    }
    return paths;
}

Palette with_muted(const QString& muted) {
    Palette p = DARK;
    p.muted = muted;
    return p;
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir temp_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
    }

    void palettes_have_every_token_as_upper_case_hex() {
        QCOMPARE(Palette::token_names().size(), 26);
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-F]{6}$"));
        for (const Palette* p : {&DARK, &LIGHT}) {
            for (const QString& token : Palette::token_names()) {
                QVERIFY2(hex.match(p->value(token)).hasMatch(), qPrintable(p->name + " " + token));
            }
        }
        QVERIFY(DARK.is_dark());
        QVERIFY(!LIGHT.is_dark());
        QCOMPARE(THEMES.keys(), (QStringList{"dark", "light"}));
        QVERIFY(DARK.value(QStringLiteral("nonsense")).isEmpty());
    }

    void unknown_names_fall_back_to_dark_without_changing_the_active_palette() {
        set_active(QStringLiteral("light"));
        QCOMPARE(palette(QStringLiteral("sepia")).name, QStringLiteral("dark"));
        QCOMPARE(palette(QString()).name, QStringLiteral("dark"));
        QCOMPARE(palette().name, QStringLiteral("light"));
        QCOMPARE(set_active(QStringLiteral("sepia")).name, QStringLiteral("dark"));
        QCOMPARE(palette().name, QStringLiteral("dark"));
    }

    void base_palette_maps_roles_and_dims_disabled_text() {
        const QPalette qp = base_palette(LIGHT);
        QCOMPARE(qp.color(QPalette::Active, QPalette::Window), QColor(LIGHT.canvas));
        QCOMPARE(qp.color(QPalette::Inactive, QPalette::Base), QColor(LIGHT.raised));
        QCOMPARE(qp.color(QPalette::Active, QPalette::Highlight), QColor(LIGHT.accent));
        QCOMPARE(qp.color(QPalette::Active, QPalette::HighlightedText), QColor(LIGHT.on_accent));
        QCOMPARE(qp.color(QPalette::Active, QPalette::LinkVisited), QColor(LIGHT.accent_pressed));
        QCOMPARE(qp.color(QPalette::Active, QPalette::Text), QColor(LIGHT.text));
        QCOMPARE(qp.color(QPalette::Disabled, QPalette::Text), QColor(LIGHT.faint));
        QCOMPARE(qp.color(QPalette::Disabled, QPalette::ButtonText), QColor(LIGHT.faint));
        QCOMPARE(qp.color(QPalette::Disabled, QPalette::Base), QColor(LIGHT.raised));
    }

    void the_two_style_sheets_differ_only_in_colours_and_icon_paths() {
        const QString dark = stylesheet(DARK);
        const QString light = stylesheet(LIGHT);
        QVERIFY(dark != light);
        QCOMPARE(without_colours_and_icons(dark), without_colours_and_icons(light));

        const QStringList dark_icons = icon_urls(dark);
        const QStringList light_icons = icon_urls(light);
        QCOMPARE(dark_icons.size(), 8);  // five files, the chevrons used by several rules
        QCOMPARE(QSet<QString>(dark_icons.begin(), dark_icons.end()).size(), 5);
        for (int i = 0; i < dark_icons.size(); ++i) {
            QVERIFY(dark_icons[i] != light_icons[i]);
            QVERIFY(QFile::exists(dark_icons[i]));
            QVERIFY(!dark_icons[i].contains(QLatin1Char('\\')));
        }
        QVERIFY(!dark.contains(QLatin1Char('{') + QStringLiteral("text}")));
        QVERIFY(
            dark.contains(QStringLiteral("QPushButton#Primary:disabled { background: #2B2821; color: #8C8674; "
                                         "border-color: #2F2B23; }")));
        QVERIFY(light.contains(QStringLiteral(R"(QLabel#Kbd { background: #F4EEE0; border: 1px solid #DCD2BA; )"
                                              R"(border-radius: 4px; color: #6B6353; font-family: "Cascadia Mono", )"
                                              R"("Consolas", "Courier New", monospace; font-size: 8pt; )")));
    }

    void rules_come_in_cascade_order() {
        const QString css = stylesheet(DARK);
        const QStringList ordered{"QWidget {",
                                  "QToolTip {",
                                  "QFrame#Card {",
                                  "QLabel#Brand {",
                                  "QPushButton {",
                                  "QPushButton:focus {",
                                  "QPushButton#Primary {",
                                  "QLineEdit, QTextEdit",
                                  "QTreeView, QListView",
                                  "QTabWidget::pane {",
                                  "QScrollBar:vertical {",
                                  "QProgressBar {",
                                  "QFrame#Toast {",
                                  "QListWidget#PaletteList::item:selected {"};
        qsizetype previous = -1;
        for (const QString& selector : ordered) {
            const qsizetype at = css.indexOf(selector);
            QVERIFY2(at > previous, qPrintable(selector));
            previous = at;
        }
    }

    void a_theme_round_trip_gives_the_same_style_sheet() {
        auto* app = qApp;
        apply(*app, QStringLiteral("dark"));
        const QString first = app->styleSheet();
        apply(*app, QStringLiteral("light"));
        QVERIFY(app->styleSheet() != first);
        QCOMPARE(palette().name, QStringLiteral("light"));
        apply(*app, QStringLiteral("dark"));
        QCOMPARE(app->styleSheet(), first);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(DARK.canvas));
    }

    void apply_theme_sets_the_font_and_falls_back_to_dark() {
        for (const QString& name : {QString(), QStringLiteral("Parchment"), QStringLiteral("light")}) {
            const Palette& applied = apply_theme(*qApp, name);
            const bool light = name == QLatin1String("light");
            QCOMPARE(applied.name, light ? QStringLiteral("light") : QStringLiteral("dark"));
            QCOMPARE(palette().name, applied.name);
            QCOMPARE(QApplication::font().family(), QStringLiteral("Segoe UI"));
            QCOMPARE(QApplication::font().pointSize(), 10);
            QCOMPARE(QApplication::font().hintingPreference(), QFont::PreferFullHinting);
        }
    }

    void an_unwritable_icon_folder_leaves_only_the_image_rules_out() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", blocker.toLocal8Bit());
        const QString css = stylesheet(with_muted(QStringLiteral("#010203")));  // a colour nothing has cached
        qputenv("TMPDIR", saved);
        QVERIFY(!css.contains(QStringLiteral("image:")));
        QVERIFY(!css.contains(QStringLiteral("url(")));
        QVERIFY(css.contains(QStringLiteral("QComboBox::down-arrow { width: 14px; height: 14px; }")));
        QCOMPARE(css.count(QLatin1Char('{')), stylesheet(DARK).count(QLatin1Char('{')));
    }

    void disabled_controls_use_the_muted_surfaces() {
        for (const Palette* p : {&DARK, &LIGHT}) {
            apply_theme(*qApp, p->name);
            QWidget host;
            auto* layout = new QVBoxLayout(&host);
            auto* edit = new QLineEdit(QStringLiteral("text"));
            edit->setEnabled(false);
            auto* primary = new QPushButton(QStringLiteral("Go"));
            primary->setObjectName(QStringLiteral("Primary"));
            primary->setEnabled(false);
            auto* live = new QPushButton(QStringLiteral("Go"));
            live->setObjectName(QStringLiteral("Primary"));
            layout->addWidget(edit);
            layout->addWidget(primary);
            layout->addWidget(live);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            QCOMPARE(padding_colour(edit), QColor(p->surface));
            QCOMPARE(padding_colour(primary), QColor(p->hover));
            QCOMPARE(padding_colour(live), QColor(p->accent));
            QCOMPARE(edit->palette().color(QPalette::Disabled, QPalette::Text), QColor(p->faint));
        }
    }

    // Placeholder text is drawn in the theme's faint colour, not the text colour at half strength (which reads
    // at 3:1 on the light theme).
    void placeholder_text_uses_the_faint_token_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("object_name");
        QTest::newRow("dark field") << QStringLiteral("dark") << QString();
        QTest::newRow("light field") << QStringLiteral("light") << QString();
        QTest::newRow("light global search") << QStringLiteral("light") << QStringLiteral("GlobalSearch");
        QTest::newRow("light palette input") << QStringLiteral("light") << QStringLiteral("PaletteInput");
    }

    void placeholder_text_uses_the_faint_token() {
        QFETCH(QString, theme);
        QFETCH(QString, object_name);
        const Palette& active = apply_theme(*qApp, theme);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* field = new QLineEdit(&host);
        field->setObjectName(object_name);
        field->setPlaceholderText(QStringLiteral("Search\u2026"));
        layout->addWidget(field);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(field->palette().color(QPalette::PlaceholderText), QColor(active.faint));
        apply_theme(*qApp, QStringLiteral("dark"));
    }

    // Squeezed tabs scroll: the scroll buttons show their arrows (drawn in the muted colour).
    void tab_scroll_buttons_show_arrows() {
        const Palette& active = apply_theme(*qApp, QStringLiteral("light"));
        QTabWidget tabs;
        tabs.setDocumentMode(true);
        for (int i = 0; i < 30; ++i) {
            tabs.addTab(new QWidget, QStringLiteral("Research Projects %1").arg(i));
        }
        tabs.resize(360, 200);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const QList<QToolButton*> buttons = tabs.tabBar()->findChildren<QToolButton*>();
        int shown = 0;
        for (QToolButton* button : buttons) {
            if (!button->isVisible()) {
                continue;
            }
            ++shown;
            const QImage image = button->grab().toImage();
            // The arrow: pixels far from both the button's surface and its border.
            const auto distance = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            const QColor surface(active.surface);
            const QColor border(active.border);
            int arrow_pixels = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    arrow_pixels += std::min(distance(pixel, surface), distance(pixel, border)) > 90;
                }
            }
            QVERIFY2(arrow_pixels >= 4, qPrintable(QStringLiteral("%1 arrow pixels").arg(arrow_pixels)));
        }
        QCOMPARE(shown, 2);
        apply_theme(*qApp, QStringLiteral("dark"));
    }

    void a_theme_switch_restyles_and_retints() {
        apply_theme(*qApp, QStringLiteral("dark"));
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        QPushButton* plain = icon_button(QStringLiteral("plus"));
        QPushButton* save = action_button(QStringLiteral("Save"), QStringLiteral("save"), {}, true);
        QPushButton* toned = icon_button(QStringLiteral("star"));
        toned->setProperty("iconTone", QStringLiteral("accent"));
        auto* untagged = new QPushButton(QStringLiteral("Keep"));
        const QIcon untouched = icons::icon(QStringLiteral("minus"), QStringLiteral("#123456"));
        untagged->setIcon(untouched);
        for (QWidget* w : {static_cast<QWidget*>(plain), static_cast<QWidget*>(save), static_cast<QWidget*>(toned),
                           static_cast<QWidget*>(untagged)}) {
            layout->addWidget(w);
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(padding_colour(save), QColor(DARK.accent));

        apply_theme(*qApp, QStringLiteral("light"));
        retint_icons(&page);
        QCOMPARE(padding_colour(save), QColor(LIGHT.accent));
        QCOMPARE(plain->icon().cacheKey(), icons::icon(QStringLiteral("plus"), LIGHT.muted, 18).cacheKey());
        QCOMPARE(save->icon().cacheKey(), icons::icon(QStringLiteral("save"), LIGHT.on_accent, 16).cacheKey());
        QCOMPARE(toned->icon().cacheKey(), icons::icon(QStringLiteral("star"), LIGHT.accent, 18).cacheKey());
        QCOMPARE(untagged->icon().cacheKey(), untouched.cacheKey());

        toned->setProperty("iconTone", QStringLiteral("danger"));  // not an icon tone: muted
        retint_icons(&page);
        QCOMPARE(toned->icon().cacheKey(), icons::icon(QStringLiteral("star"), LIGHT.muted, 18).cacheKey());
        apply_theme(*qApp, QStringLiteral("dark"));
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
