#include "ui/components/components.h"

#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace quorel;

namespace {

// A point on the ring's centre line at `degrees` clockwise from 12 o'clock.
QPoint on_ring(const RingProgress& ring, double degrees) {
    const int side = std::min(ring.width(), ring.height());
    const QRectF box((ring.width() - side) / 2 + 9, 9, side - 18, side - 18);
    const double radians = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(box.center().x() + box.width() / 2 * std::sin(radians))),
                  int(std::lround(box.center().y() - box.height() / 2 * std::cos(radians))));
}

QImage grab_image(QWidget& widget) {
    QImage image = widget.grab().toImage();
    image.setDevicePixelRatio(1);
    return image.scaled(widget.size());
}

}  // namespace

class ComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { apply_theme(*qApp, QStringLiteral("dark")); }

    void tone_for_access_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("tone");
        QTest::newRow("group 1 wins over group 2") << QVariant("Bundled public-domain text") << "success";
        QTest::newRow("complete anywhere") << QVariant("Incomplete") << "success";
        QTest::newRow("imported") << QVariant("IMPORTED") << "success";
        QTest::newRow("free") << QVariant("Free online text") << "accent";
        QTest::newRow("public domain") << QVariant("Public domain") << "accent";
        QTest::newRow("borrow") << QVariant("Borrow from a library") << "warning";
        QTest::newRow("account") << QVariant("Needs an account") << "warning";
        QTest::newRow("missing") << QVariant("Missing file") << "danger";
        QTest::newRow("error only") << QVariant("Parse error") << "danger";
        QTest::newRow("error loses to loan") << QVariant("Loan error") << "warning";
        QTest::newRow("ocr") << QVariant("Needs OCR") << "info";
        QTest::newRow("drafting") << QVariant("Drafting") << "info";
        QTest::newRow("unread") << QVariant("Unread") << "neutral";
        QTest::newRow("empty") << QVariant(QString()) << "neutral";
        QTest::newRow("absent") << QVariant() << "neutral";
    }
    void tone_for_access() {
        QFETCH(QVariant, value);
        QFETCH(QString, tone);
        QCOMPARE(quorel::tone_for_access(value), tone);
    }

    void tone_colours_follow_the_active_palette() {
        set_active(QStringLiteral("light"));
        QCOMPARE(tone_colors(QStringLiteral("danger")).background, LIGHT.danger_soft);
        QCOMPARE(tone_colors(QStringLiteral("accent")).border, LIGHT.accent_soft);
        const ToneColors unknown = tone_colors(QStringLiteral("purple"));
        QCOMPARE(unknown.foreground, LIGHT.muted);
        QCOMPARE(unknown.background, LIGHT.raised_alt);
        QCOMPARE(unknown.border, LIGHT.border);
        set_active(QStringLiteral("dark"));
        QCOMPARE(tone_colors(QStringLiteral("info")).foreground, DARK.info);
        QCOMPARE(TONES.size(), 6);
    }

    void ring_percentages_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("nothing yet") << 0 << 0 << "0%"
                                     << "0 of 0";
        QTest::newRow("a third") << 1 << 3 << "33%"
                                 << "1 of 3";
        QTest::newRow("half rounds to even, down") << 1 << 8 << "12%"
                                                   << "1 of 8";
        QTest::newRow("half rounds to even, up") << 3 << 8 << "38%"
                                                 << "3 of 8";
        QTest::newRow("not capped") << 5 << 4 << "125%"
                                    << "5 of 4";
        QTest::newRow("negatives clamp") << -5 << -1 << "0%"
                                         << "0 of 0";
    }
    void ring_percentages() {
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        RingProgress ring;
        ring.set_progress(value, maximum);
        QCOMPARE(ring.percent_text(), text);
        QCOMPARE(ring.toolTip(), tooltip);
        QVERIFY(ring.value() >= 0 && ring.maximum() >= 0);
    }

    void ring_paints_the_track_and_the_arc() {
        RingProgress ring(QStringLiteral("Week 3"));
        QCOMPARE(ring.minimumSize(), QSize(118, 118));
        ring.resize(ring.sizeHint());
        QVERIFY(ring.height() - 16 > 9 + 100 + 5);  // the caption strip stays clear of the ring
        QImage empty = grab_image(ring);
        QCOMPARE(empty.pixelColor(on_ring(ring, 0)), QColor(DARK.raised_alt));
        QCOMPARE(empty.pixelColor(on_ring(ring, 90)), QColor(DARK.raised_alt));

        ring.set_progress(1, 3);
        const QImage third = grab_image(ring);
        QCOMPARE(third.pixelColor(on_ring(ring, 60)), QColor(DARK.accent));
        QCOMPARE(third.pixelColor(on_ring(ring, 180)), QColor(DARK.raised_alt));
        QCOMPARE(third.pixelColor(on_ring(ring, 300)), QColor(DARK.raised_alt));
    }

    void badge_pills_elide_and_keep_a_minimum_width() {
        const QFontMetrics metrics(QApplication::font());
        const QString text = QStringLiteral("Bundled public-domain text");
        const auto wide = BadgeDelegate::pill_for(text, QRect(0, 0, 400, 34), metrics);
        QCOMPARE(wide.label, text);
        QCOMPARE(wide.rect.width(), qreal(metrics.horizontalAdvance(text) + 18));
        QCOMPARE(wide.rect.height(), 21.0);
        QCOMPARE(wide.rect.left(), 6.0);
        QCOMPARE(wide.rect.top(), 17.0 - 10.5 + 1);

        const auto narrow = BadgeDelegate::pill_for(text, QRect(10, 0, 90, 24), metrics);
        QVERIFY(narrow.label.endsWith(QChar(0x2026)));
        QVERIFY(narrow.label.size() < text.size());
        QVERIFY(narrow.rect.width() <= 78);
        QCOMPARE(narrow.rect.height(), 18.0);
        QCOMPARE(narrow.rect.left(), 16.0);

        const auto tiny = BadgeDelegate::pill_for(text, QRect(0, 0, 20, 34), metrics);
        QCOMPARE(tiny.rect.width(), 24.0);
    }

    void badge_cells_paint_pills_in_their_tone() {
        QTableWidget table(3, 1);
        style_table(&table, {.stretch = {0}});
        BadgeDelegate* delegate = badge_column(&table, {0});
        QCOMPARE(table.itemDelegateForColumn(0), delegate);
        QCOMPARE(delegate->parent(), &table);
        {
            TableFiller filler(&table);
            table.setItem(0, 0, cell(QStringLiteral("Missing file")));
            table.setItem(1, 0, set_tone(cell(QStringLiteral("Missing file")), QStringLiteral("success")));
            table.setItem(2, 0, cell(QString()));
        }
        table.setSortingEnabled(false);
        table.setItem(2, 0, cell(QString()));  // sorting moved the empty cell first; put the rows back
        table.setItem(0, 0, cell(QStringLiteral("Missing file")));
        table.setItem(1, 0, set_tone(cell(QStringLiteral("Missing file")), QStringLiteral("success")));
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QImage image = grab_image(table);
        auto pill_colour = [&](int row) {
            const QRect rect = table.visualItemRect(table.item(row, 0));
            const QPoint at = table.viewport()->mapTo(&table, QPoint(rect.left() + 12, rect.center().y()));
            return image.pixelColor(at);
        };
        QCOMPARE(pill_colour(0), QColor(DARK.danger_soft));
        QCOMPARE(pill_colour(1), QColor(DARK.success_soft));
        QVERIFY(pill_colour(2) != QColor(DARK.danger_soft) && pill_colour(2) != QColor(DARK.success_soft));

        QStyleOptionViewItem option;
        option.initFrom(&table);
        const QSize base = table.itemDelegate()->sizeHint(option, table.model()->index(0, 0));
        const QSize hint = delegate->sizeHint(option, table.model()->index(0, 0));
        QCOMPARE(hint.width(), base.width() + 22);
        QVERIFY(hint.height() >= 30);
    }

    void toasts_stack_newest_lowest_and_follow_the_corner() {
        QWidget host;
        host.resize(800, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ToastManager toasts(&host);
        Toast* first = toasts.show(QStringLiteral("Imported 3 document(s)."), QStringLiteral("success"), 60000);
        Toast* second = toasts.show(QStringLiteral("Second"), QStringLiteral("info"), 60000);
        Toast* third = toasts.show(QStringLiteral("A much longer third message that has to wrap onto a second "
                                                  "line because toasts are at most 390 pixels wide."),
                                   QStringLiteral("danger"), 60000);
        QCOMPARE(toasts.active(), (QList<Toast*>{first, second, third}));
        QVERIFY(third->width() <= 390);

        auto check_stack = [&] {
            QCOMPARE(third->x(), host.width() - third->width() - 24);
            QCOMPARE(third->geometry().bottom() + 1, host.height() - 22);
            QCOMPARE(second->geometry().bottom() + 1, third->y() - 10);
            QCOMPARE(first->geometry().bottom() + 1, second->y() - 10);
            QCOMPARE(second->x(), host.width() - second->width() - 24);
        };
        check_stack();
        host.resize(1000, 700);
        toasts.restack();
        check_stack();

        delete second;
        QCOMPARE(toasts.active(), (QList<Toast*>{first, third}));
        QCOMPARE(first->geometry().bottom() + 1, third->y() - 10);
    }

    void toasts_never_leave_the_host_top_left() {
        QWidget host;
        host.resize(100, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ToastManager toasts(&host);
        Toast* toast = toasts.show(QStringLiteral("Tight"), QStringLiteral("info"), 60000);
        QCOMPARE(toast->pos(), QPoint(12, 12));
    }

    void a_toast_fades_in_then_out_and_goes() {
        QWidget host;
        host.resize(600, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ToastManager toasts(&host);
        QPointer<Toast> toast = toasts.show(QStringLiteral("Saved."), QStringLiteral("success"), 400);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
        QVERIFY(effect != nullptr);
        QVERIFY(effect->opacity() < 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(effect->opacity(), 1.0, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 3000);
        QVERIFY(toasts.active().isEmpty());
    }

    void toast_edges_use_the_tone_or_info() {
        const QList<std::pair<QString, QString>> cases{{"success", DARK.success}, {"warning", DARK.warning},
                                                       {"danger", DARK.danger},   {"info", DARK.info},
                                                       {"neutral", DARK.info},    {"accent", DARK.info}};
        for (const auto& [tone, edge] : cases) {
            Toast toast(QStringLiteral("x"), tone);
            QVERIFY2(toast.styleSheet().contains(QStringLiteral("border-left: 3px solid ") + edge), qPrintable(tone));
            QCOMPARE(toast.objectName(), QStringLiteral("Toast"));
        }
    }

    void table_filler_keeps_rows_whole_and_restores_sorting() {
        QTableWidget table(0, 2);
        style_table(&table);
        QVERIFY(table.isSortingEnabled());
        table.sortItems(0, Qt::AscendingOrder);
        auto refill = [&](const QList<std::pair<QString, QString>>& rows) {
            TableFiller filler(&table);
            table.setRowCount(0);
            table.setRowCount(int(rows.size()));
            for (int r = 0; r < rows.size(); ++r) {
                table.setItem(r, 0, cell(rows[r].first));
                table.setItem(r, 1, cell(rows[r].second));
            }
        };
        refill({{"c", "3"}, {"a", "1"}, {"b", "2"}});
        QVERIFY(table.isSortingEnabled());
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(table.item(r, 0)->text(), QString(QChar('a' + r)));
            QCOMPARE(table.item(r, 1)->text(), QString::number(r + 1));
        }

        try {
            TableFiller filler(&table);
            QVERIFY(!table.isSortingEnabled());
            throw std::runtime_error("refill failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(table.isSortingEnabled());

        table.setSortingEnabled(false);
        refill({{"z", "26"}, {"y", "25"}});
        QVERIFY(!table.isSortingEnabled());
        QCOMPARE(table.item(0, 0)->text(), QStringLiteral("z"));
    }

    void style_table_sets_the_shared_look() {
        QTableWidget table(2, 3);
        style_table(&table, {.stretch = {1}, .resize_to_contents = {2}, .row_height = 40, .sortable = false});
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(2), QHeaderView::ResizeToContents);
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(!table.horizontalHeader()->highlightSections());
        QCOMPARE(table.verticalHeader()->defaultSectionSize(), 40);
        QVERIFY(table.verticalHeader()->isHidden());
        QVERIFY(!table.isSortingEnabled());
        QVERIFY(!table.showGrid());
        QVERIFY(table.alternatingRowColors());
        QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!table.wordWrap());
    }

    void cells_carry_their_text_as_tooltip() {
        std::unique_ptr<QTableWidgetItem> absent(cell(QVariant()));
        QCOMPARE(absent->text(), QString());
        QCOMPARE(absent->toolTip(), QString());
        std::unique_ptr<QTableWidgetItem> number(cell(42));
        QCOMPARE(number->text(), QStringLiteral("42"));
        QCOMPARE(number->toolTip(), QStringLiteral("42"));
        std::unique_ptr<QTableWidgetItem> tone(set_tone(cell(QStringLiteral("x")), QStringLiteral("info")));
        QCOMPARE(tone->data(BadgeDelegate::TONE_ROLE).toString(), QStringLiteral("info"));
        QCOMPARE(BadgeDelegate::TONE_ROLE, int(Qt::UserRole) + 7);
    }

    void action_and_icon_buttons() {
        int clicks = 0;
        std::unique_ptr<QPushButton> save(
            action_button(QStringLiteral("Save"), QStringLiteral("save"), [&] { ++clicks; }));
        QCOMPARE(save->text(), QStringLiteral("  Save"));
        QVERIFY(!save->icon().isNull());
        QCOMPARE(save->iconSize(), QSize(16, 16));
        QCOMPARE(save->property("iconName").toString(), QStringLiteral("save"));
        QCOMPARE(save->property("iconTone").toString(), QStringLiteral("muted"));
        QCOMPARE(save->objectName(), QString());
        QCOMPARE(save->cursor().shape(), Qt::PointingHandCursor);
        save->click();
        QCOMPARE(clicks, 1);

        std::unique_ptr<QPushButton> plain(action_button(QStringLiteral("Save"), QString(), {}, true));
        QCOMPARE(plain->text(), QStringLiteral("Save"));
        QVERIFY(plain->icon().isNull());
        QCOMPARE(plain->objectName(), QStringLiteral("Primary"));
        plain->click();  // no callback: nothing happens

        std::unique_ptr<QPushButton> primary(action_button(QStringLiteral("Add"), QStringLiteral("plus"), {}, true));
        QCOMPARE(primary->property("iconTone").toString(), QStringLiteral("on_accent"));

        std::unique_ptr<QPushButton> icon(
            icon_button(QStringLiteral("trash"), QStringLiteral("Delete"), true, 18, [&] { ++clicks; }));
        QCOMPARE(icon->objectName(), QStringLiteral("IconButton"));
        QCOMPARE(icon->size(), QSize(32, 32));
        QCOMPARE(icon->iconSize(), QSize(18, 18));
        QVERIFY(icon->isCheckable());
        QCOMPARE(icon->toolTip(), QStringLiteral("Delete"));
        QCOMPARE(icon->property("iconName").toString(), QStringLiteral("trash"));
        icon->click();
        QCOMPARE(clicks, 2);
        std::unique_ptr<QPushButton> small(icon_button(QStringLiteral("close"), {}, false, 14));
        QCOMPARE(small->size(), QSize(28, 28));
    }

    void stat_card_keeps_its_detail_unless_given_a_new_one() {
        StatCard card(QStringLiteral("Documents"), QStringLiteral("\u2014"), QStringLiteral("in the library"),
                      QStringLiteral("library"));
        QCOMPARE(card.objectName(), QStringLiteral("StatCard"));
        QCOMPARE(card.value->objectName(), QStringLiteral("StatValue"));
        QCOMPARE(card.detail->objectName(), QStringLiteral("Faint"));
        card.set_value(QStringLiteral("12"));
        QCOMPARE(card.value->text(), QStringLiteral("12"));
        QCOMPARE(card.detail->text(), QStringLiteral("in the library"));
        card.set_value(QStringLiteral("13"), QStringLiteral("1 new"));
        QCOMPARE(card.detail->text(), QStringLiteral("1 new"));

        QSignalSpy clicked(&card, &StatCard::clicked);
        card.resize(200, 100);
        QTest::mouseClick(&card, Qt::RightButton);
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void cards_headings_and_empty_states() {
        Card card(QStringLiteral("Recent"), QStringLiteral("Last opened"));
        QCOMPARE(card.objectName(), QStringLiteral("Card"));
        QCOMPARE(card.body->contentsMargins(), QMargins(18, 16, 18, 16));
        auto* extra = card.add(new QLabel(QStringLiteral("row")));
        QCOMPARE(extra->parentWidget(), &card);
        QCOMPARE(card.findChildren<QLabel*>().at(0)->objectName(), QStringLiteral("CardTitle"));
        QCOMPARE(card.findChildren<QLabel*>().at(1)->objectName(), QStringLiteral("Muted"));
        QCOMPARE(Card().findChildren<QLabel*>().size(), 0);

        int called = 0;
        EmptyState empty(QStringLiteral("notes"), QStringLiteral("No notes yet"), QStringLiteral("Write one."),
                         Action{QStringLiteral("New note"), [&] { ++called; }});
        QCOMPARE(empty.objectName(), QStringLiteral("Card"));
        auto* button = empty.findChild<QPushButton*>();
        QVERIFY(button != nullptr);
        QCOMPARE(button->objectName(), QStringLiteral("Primary"));
        button->click();
        QCOMPARE(called, 1);
        QCOMPARE(empty.findChild<QLabel*>(QStringLiteral("EmptyIcon"))->pixmap().deviceIndependentSize(),
                 QSizeF(34, 34));
        QVERIFY(
            EmptyState(QStringLiteral("notes"), QStringLiteral("t"), QStringLiteral("m")).findChild<QPushButton*>() ==
            nullptr);

        SectionHeading heading(QStringLiteral("Due this week"), Action{QStringLiteral("See all"), [&] { ++called; }});
        QCOMPARE(heading.findChild<QLabel*>()->objectName(), QStringLiteral("SectionTitle"));
        auto* link = heading.findChild<QPushButton*>();
        QCOMPARE(link->objectName(), QStringLiteral("LinkButton"));
        link->click();
        QCOMPARE(called, 2);

        Badge badge(QStringLiteral("Unread"));
        QVERIFY(badge.styleSheet().contains(DARK.raised_alt));
        badge.set_tone(QStringLiteral("danger"));
        QVERIFY(badge.styleSheet().contains(QStringLiteral("color: ") + DARK.danger));
        QVERIFY(badge.styleSheet().contains(QStringLiteral("border-radius: 9px")));
    }

    void page_helpers_build_the_shared_pieces() {
        QWidget page;
        QVBoxLayout* header = page_header(QStringLiteral("Library"), QStringLiteral("Your documents"),
                                          {new QPushButton(QStringLiteral("Import"))});
        page.setLayout(header);
        QCOMPARE(header->spacing(), 4);
        const auto labels = page.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->objectName(), QStringLiteral("PageTitle"));
        QCOMPARE(labels[1]->objectName(), QStringLiteral("PageSubtitle"));
        QVERIFY(labels[1]->wordWrap());
        std::unique_ptr<QVBoxLayout> bare(title_block(QStringLiteral("Notes")));
        QCOMPARE(bare->count(), 1);

        const QString html = rich_text(QStringLiteral("<p>Hi <mark>there</mark></p>"));
        QVERIFY(html.contains(QStringLiteral("<body><p>Hi <mark>there</mark></p></body>")));
        QVERIFY(html.contains(QStringLiteral("mark { background-color: ") + DARK.highlight));
        QVERIFY(html.contains(QStringLiteral("a { color: ") + DARK.accent + QStringLiteral("; text-decoration: none")));

        auto* content = new QWidget;
        std::unique_ptr<QScrollArea> area(scrollable(content));
        QCOMPARE(area->widget(), content);
        QVERIFY(area->widgetResizable());
        QCOMPARE(area->frameShape(), QFrame::NoFrame);
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        const QPainterPath path = rounded_pixmap_path(40, 30, 6);
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 40, 30));
        QVERIFY(!path.contains(QPointF(0.5, 0.5)));
        QVERIFY(path.contains(QPointF(20, 15)));

        std::unique_ptr<QFrame> line(divider());
        QCOMPARE(line->objectName(), QStringLiteral("Divider"));
        QCOMPARE(line->height(), 1);
        std::unique_ptr<QHBoxLayout> row(h_layout({}, 5, QMargins(1, 2, 3, 4)));
        QCOMPARE(row->spacing(), 5);
        QCOMPARE(row->contentsMargins(), QMargins(1, 2, 3, 4));
    }

    void search_field_paints_its_glyph() {
        SearchField field;
        QCOMPARE(field.objectName(), QStringLiteral("GlobalSearch"));
        QCOMPARE(field.placeholderText(), QStringLiteral("Search\u2026"));
        QVERIFY(field.isClearButtonEnabled());
        field.resize(240, 36);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        const QImage image = grab_image(field);
        const QColor background = image.pixelColor(30, 4);
        int glyph = 0;
        for (int y = (36 - 15) / 2; y < (36 - 15) / 2 + 15; ++y) {
            for (int x = 11; x < 26; ++x) {
                glyph += image.pixelColor(x, y) != background ? 1 : 0;
            }
        }
        QVERIFY(glyph > 10);
    }
};

QTEST_MAIN(ComponentsTest)
#include "components_test.moc"
