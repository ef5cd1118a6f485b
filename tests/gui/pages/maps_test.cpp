// The Maps page and its map view over the seeded gazetteer and the generated base map.
#include "config/errors.h"
#include "record_editor_answers.h"
#include "services/starter_library_service.h"
#include "services/structured_data_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/empty_state.h"
#include "ui/pages/maps/basemap.h"
#include "ui/pages/maps/map_view.h"
#include "ui/pages/maps/maps_page.h"
#include "ui/pages/maps/place_label.h"
#include "ui/theme/palette.h"

#include <QAbstractGraphicsShapeItem>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace quorel;
using namespace quorel::testing;

namespace {

QListWidget* list_of(MapsPage& page) { return child<QListWidget>(&page, QStringLiteral("MapsList")); }

QStringList list_names(MapsPage& page) {
    QStringList names;
    QListWidget* list = list_of(page);
    for (int i = 0; i < list->count(); ++i) {
        names.append(list->item(i)->text());
    }
    return names;
}

QPushButton* chip(MapsPage& page, const QString& category) {
    for (QPushButton* button : page.findChildren<QPushButton*>(QStringLiteral("Nav"))) {
        if (button->property("category").toString() == category) {
            return button;
        }
    }
    return nullptr;
}

qint64 place_id(MapsPage& page, const QString& name) {
    QListWidget* list = list_of(page);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == name) {
            return list->item(i)->data(MapsPage::RECORD_ROLE).toMap().value(QStringLiteral("id")).toLongLong();
        }
    }
    return -1;
}

MapView* map_of(MapsPage& page) { return child<MapView>(&page, QStringLiteral("MapsView")); }

// The marker of a place: the ellipse carrying its id; null when the place is not drawn.
QGraphicsEllipseItem* marker_of(MapView* view, qint64 id) {
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        if (ellipse != nullptr && item->data(MapView::PLACE_ID_KEY).isValid() &&
            item->data(MapView::PLACE_ID_KEY).toLongLong() == id) {
            return ellipse;
        }
    }
    return nullptr;
}

// The name label of a drawn place: its marker's child.
PlaceLabel* label_of(MapView* view, qint64 id) {
    QGraphicsEllipseItem* marker = marker_of(view, id);
    if (marker == nullptr) {
        return nullptr;
    }
    for (QGraphicsItem* item : marker->childItems()) {
        if (auto* label = dynamic_cast<PlaceLabel*>(item)) {
            return label;
        }
    }
    return nullptr;
}

// The selection ring: the one ellipse without a place id; null when nothing is selected.
QGraphicsEllipseItem* ring_of(MapView* view) {
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        if (ellipse != nullptr && !item->data(MapView::PLACE_ID_KEY).isValid()) {
            return ellipse;
        }
    }
    return nullptr;
}

// The marker's on-screen rectangle in viewport pixels.
QRectF on_screen(MapView* view, QGraphicsItem* item) {
    return item->deviceTransform(view->viewportTransform()).mapRect(item->boundingRect());
}

void turn_wheel(MapView* view, int turns, bool away = true) {
    const QPointF centre = view->viewport()->rect().center();
    for (int i = 0; i < turns; ++i) {
        QWheelEvent event(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, away ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

QString last_toast(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }
QString last_tone(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(1).toString(); }

struct SeededPage {
    PageFixture f;
    std::unique_ptr<MapsPage> page;
    SeededPage() {
        f.services().starter().seed_maps();
        page = std::make_unique<MapsPage>(f.services().places(), f.tasks());
        page->resize(1200, 800);
        page->refresh();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
};

}  // namespace

class MapsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(shared_basemap().map != nullptr, qPrintable(shared_basemap().error)); }

    void shows_the_seeded_places() {
        SeededPage s;
        MapView* map = map_of(*s.page);
        QVERIFY(map != nullptr);
        const QStringList names = list_names(*s.page);
        QCOMPARE(names.size(), 25);
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);
        // Every place has a marker well inside the map (a margin of one degree or more).
        const QRectF inner = map->map_box().adjusted(MapView::KX, MapView::KY, -MapView::KX, -MapView::KY);
        for (const QString& name : names) {
            QGraphicsEllipseItem* marker = marker_of(map, place_id(*s.page, name));
            QVERIFY2(marker != nullptr, qPrintable(name));
            QVERIFY2(inner.contains(marker->pos()), qPrintable(name));
        }
        // Jerusalem lies where the projection puts it.
        const QPointF jerusalem = marker_of(map, place_id(*s.page, QStringLiteral("Jerusalem")))->pos();
        QVERIFY(std::abs(jerusalem.x() - map->project(35.235, 31.778).x()) < 1e-6);
        QVERIFY(std::abs(jerusalem.y() - map->project(35.235, 31.778).y()) < 1e-6);
        QCOMPARE(child<QLineEdit>(s.page.get(), QStringLiteral("GlobalSearch"))->maximumWidth(), 320);
        bool credited = false;
        for (QLabel* label : s.page->findChildren<QLabel*>(QStringLiteral("Faint"))) {
            credited = credited || label->text() == MapsPage::CREDIT;
        }
        QVERIFY(credited);
    }

    void a_chip_hides_its_category() {
        SeededPage s;
        QPushButton* council = chip(*s.page, QStringLiteral("Council"));
        QVERIFY(council != nullptr);
        QVERIFY(council->isChecked());
        QCOMPARE(council->text(), QStringLiteral(" Council"));
        const qint64 ephesus = place_id(*s.page, QStringLiteral("Ephesus"));
        council->click();
        QCOMPARE(list_names(*s.page).size(), 21);
        QVERIFY(!list_names(*s.page).contains(QStringLiteral("Ephesus")));
        QVERIFY(marker_of(map_of(*s.page), ephesus) == nullptr);
        council = chip(*s.page, QStringLiteral("Council"));
        QVERIFY(council != nullptr);
        QVERIFY(!council->isChecked());
        council->click();
        QCOMPARE(list_names(*s.page).size(), 25);
        QVERIFY(marker_of(map_of(*s.page), place_id(*s.page, QStringLiteral("Ephesus"))) != nullptr);
    }

    void search_looks_at_name_and_description_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("finds_qumran");
        QTest::newRow("part of the name") << "  qUMR " << true;
        QTest::newRow("the category alone") << "Manuscript" << false;
    }
    void search_looks_at_name_and_description() {
        QFETCH(QString, text);
        QFETCH(bool, finds_qumran);
        SeededPage s;
        child<QLineEdit>(s.page.get(), QStringLiteral("GlobalSearch"))->setText(text);
        QCOMPARE(list_names(*s.page).contains(QStringLiteral("Qumran")), finds_qumran);
    }

    void a_description_is_searched() {
        PageFixture f;
        f.services().places().create(
            {{QStringLiteral("name"), QStringLiteral("Aquileia")},
             {QStringLiteral("latitude"), 45.77},
             {QStringLiteral("longitude"), 13.37},
             {QStringLiteral("category"), QStringLiteral("Council")},
             {QStringLiteral("description"), QStringLiteral("Patriarchal see at the Adriatic")}});
        MapsPage page(f.services().places(), f.tasks());
        page.refresh();
        child<QLineEdit>(&page, QStringLiteral("GlobalSearch"))->setText(QStringLiteral("adriatic"));
        QCOMPARE(list_names(page), QStringList{QStringLiteral("Aquileia")});
    }

    void marker_click_and_list_selection_follow_each_other() {
        SeededPage s;
        MapView* map = map_of(*s.page);
        QSignalSpy contexts(s.page.get(), &Page::context_changed);
        const qint64 rome = place_id(*s.page, QStringLiteral("Rome"));
        const QPoint at = map->mapFromScene(marker_of(map, rome)->pos());
        QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(list_of(*s.page)->currentItem()->text(), QStringLiteral("Rome"));
        QCOMPARE(map->selected_id(), std::optional<qint64>(rome));
        QVERIFY(ring_of(map) != nullptr);
        QCOMPARE(ring_of(map)->pos(), marker_of(map, rome)->pos());
        const auto payload = contexts.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("Rome"));
        QCOMPARE(payload.subtitle, QStringLiteral("Early Christianity"));

        // And the other way: a list choice moves the ring and shows only that name below the label zoom.
        QListWidget* list = list_of(*s.page);
        const qint64 jerusalem = place_id(*s.page, QStringLiteral("Jerusalem"));
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text() == QLatin1String("Jerusalem")) {
                list->setCurrentRow(i);
            }
        }
        QCOMPARE(map->selected_id(), std::optional<qint64>(jerusalem));
        QCOMPARE(ring_of(map)->pos(), marker_of(map, jerusalem)->pos());
        QVERIFY(label_of(map, jerusalem)->isVisible());
        QVERIFY(!label_of(map, rome)->isVisible());
        const auto jerusalem_payload = contexts.last().at(0).value<ContextPayload>();
        QCOMPARE(jerusalem_payload.facts.first().label, QStringLiteral("Coordinates"));
        QCOMPARE(jerusalem_payload.facts.first().value.toString(), QStringLiteral("31.7780, 35.2350"));
        QCOMPARE(jerusalem_payload.badges.first().text, QStringLiteral("Biblical"));
        QCOMPARE(jerusalem_payload.actions.first().label, QStringLiteral("Edit place"));
    }

    void a_click_on_a_name_label_counts_as_its_marker() {
        SeededPage s;
        MapView* map = map_of(*s.page);
        const qint64 carthage = place_id(*s.page, QStringLiteral("Carthage"));
        turn_wheel(map, 10);  // names shown, and far enough apart not to overlap
        map->centerOn(marker_of(map, carthage)->pos());
        PlaceLabel* name = label_of(map, carthage);
        QCOMPARE(name->text(), QStringLiteral("Carthage"));
        QVERIFY(name->isVisible());
        const QPoint at = on_screen(map, name).center().toPoint();
        QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(list_of(*s.page)->currentItem()->text(), QStringLiteral("Carthage"));
    }

    void zoom_steps_clamp_and_keep_markers_the_same_size() {
        SeededPage s;
        MapView* map = map_of(*s.page);
        const qint64 milan = place_id(*s.page, QStringLiteral("Milan"));
        const QSizeF marker_size = on_screen(map, marker_of(map, milan)).size();
        const QRectF fitted = map->mapToScene(map->viewport()->rect()).boundingRect();

        turn_wheel(map, 1, false);
        QCOMPARE(map->zoom(), 1.0);
        turn_wheel(map, 3);
        QVERIFY(std::abs(map->zoom() - 1.953125) < 1e-9);
        QVERIFY(!label_of(map, milan)->isVisible());
        turn_wheel(map, 1);
        QVERIFY(std::abs(map->zoom() - 2.44140625) < 1e-9);
        QVERIFY(label_of(map, milan)->isVisible());
        turn_wheel(map, 8);
        QVERIFY(std::abs(map->zoom() - 14.551915228366852) < 1e-9);
        turn_wheel(map, 1);
        QCOMPARE(map->zoom(), 16.0);
        turn_wheel(map, 3);
        QCOMPARE(map->zoom(), 16.0);
        // The scene is 16 times larger on screen, the marker is not.
        const QRectF zoomed = map->mapToScene(map->viewport()->rect()).boundingRect();
        QVERIFY(std::abs(fitted.width() / zoomed.width() - 16.0) < 0.05);
        const QSizeF zoomed_size = on_screen(map, marker_of(map, milan)).size();
        QVERIFY(std::abs(zoomed_size.width() - marker_size.width()) < 0.01);
        QVERIFY(std::abs(zoomed_size.height() - marker_size.height()) < 0.01);

        map->reset_view();
        QCOMPARE(map->zoom(), 1.0);
        QVERIFY(!label_of(map, milan)->isVisible());
        turn_wheel(map, 1);
        turn_wheel(map, 1, false);
        QCOMPARE(map->zoom(), 1.0);
        const QRectF refitted = map->mapToScene(map->viewport()->rect()).boundingRect();
        QVERIFY(std::abs(refitted.width() - fitted.width()) < 0.5);
    }

    void dragging_pans_the_zoomed_map() {
        SeededPage s;
        MapView* map = map_of(*s.page);
        turn_wheel(map, 6);
        const auto centre = [map] { return map->mapToScene(map->viewport()->rect().center()); };
        const QPointF before = centre();
        const QPoint from = map->viewport()->rect().center();
        QTest::mousePress(map->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30 * step, 20 * step)),
                             map->viewport()->mapToGlobal(QPointF(from + QPoint(30 * step, 20 * step))), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(map->viewport(), &move);
        }
        QTest::mouseRelease(map->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(120, 80));
        // Dragging towards the lower right shows what lies to the upper left.
        QVERIFY(centre().x() < before.x() - 1);
        QVERIFY(centre().y() < before.y() - 1);
        QCOMPARE(map->zoom(), std::pow(MapView::ZOOM_IN, 6));
    }

    void sea_and_land_differ_in_both_themes_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    void sea_and_land_differ_in_both_themes() {
        QFETCH(QString, theme);
        const Palette previous = quorel::palette();
        set_active(theme);
        MapView map(shared_basemap().map);
        QColor sea;
        QColor land;
        for (QGraphicsItem* item : map.scene()->items()) {
            auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item);
            if (shape != nullptr && item->zValue() == -3) {
                sea = shape->brush().color();
            } else if (shape != nullptr && item->zValue() == -1) {
                land = shape->brush().color();
            }
        }
        set_active(previous.name);
        QVERIFY(sea.isValid() && land.isValid());
        // Far enough apart in lightness to tell a coast without its outline.
        QVERIFY2(std::abs(sea.lightness() - land.lightness()) >= 8 || std::abs(sea.hue() - land.hue()) >= 30,
                 qPrintable(sea.name() + QStringLiteral(" / ") + land.name()));
    }

    void selecting_an_unseen_place_centres_the_map() {
        SeededPage s;
        MapView* map = map_of(*s.page);
        turn_wheel(map, 10);
        const qint64 lyons = place_id(*s.page, QStringLiteral("Lyons (Lugdunum)"));
        const qint64 damascus = place_id(*s.page, QStringLiteral("Damascus"));
        map->centerOn(marker_of(map, lyons)->pos());
        const auto visible = [map] { return map->mapToScene(map->viewport()->rect()).boundingRect(); };
        QVERIFY(!visible().contains(marker_of(map, damascus)->pos()));
        map->set_selected(damascus, true);
        QVERIFY(visible().contains(marker_of(map, damascus)->pos()));
        const QRectF before = visible();
        map->set_selected(damascus, true);
        QCOMPARE(visible(), before);
    }

    void add_place_goes_through_the_service_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("count");
        QTest::newRow("valid") << "38.08"
                               << "Place added to the offline map."
                               << "success" << 26;
        QTest::newRow("out of range") << "95"
                                      << "Latitude/longitude are outside valid ranges."
                                      << "danger" << 25;
        QTest::newRow("not a number") << "north"
                                      << "latitude must be a number."
                                      << "danger" << 25;
    }
    void add_place_goes_through_the_service() {
        QFETCH(QString, latitude);
        QFETCH(QString, toast);
        QFETCH(QString, tone);
        QFETCH(int, count);
        SeededPage s;
        QSignalSpy notes(s.page.get(), &Page::notify);
        auto seen = answer_editor({{QStringLiteral("name"), QStringLiteral("Nicopolis")},
                                   {QStringLiteral("latitude"), latitude},
                                   {QStringLiteral("longitude"), QStringLiteral("20.73")},
                                   {QStringLiteral("category"), QStringLiteral("Biblical")}});
        s.page->add_place();
        QCOMPARE(seen->title, QStringLiteral("Add historical place"));
        QCOMPARE(seen->values.keys().size(), 6);
        QCOMPARE(last_toast(notes), toast);
        QCOMPARE(last_tone(notes), tone);
        QCOMPARE(list_names(*s.page).size(), count);
    }

    void edit_place_updates_without_a_toast() {
        SeededPage s;
        QSignalSpy notes(s.page.get(), &Page::notify);
        QListWidget* list = list_of(*s.page);
        list->setCurrentRow(static_cast<int>(list_names(*s.page).indexOf(QStringLiteral("Patmos"))));
        auto seen = answer_editor({{QStringLiteral("category"), QStringLiteral("Pilgrimage")}});
        s.page->edit_place();
        QCOMPARE(seen->title, QStringLiteral("Edit historical place"));
        QCOMPARE(seen->values.value(QStringLiteral("name")), QVariant(QStringLiteral("Patmos")));
        QVERIFY(notes.isEmpty());
        // A category outside the colour table gets the accent, and a chip of its own.
        QVERIFY(chip(*s.page, QStringLiteral("Pilgrimage")) != nullptr);
        const qint64 patmos = place_id(*s.page, QStringLiteral("Patmos"));
        QCOMPARE(marker_of(map_of(*s.page), patmos)->brush().color(), QColor(quorel::palette().accent));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Patmos"));
    }

    void a_place_deleted_while_selected_is_not_edited() {
        SeededPage s;
        QListWidget* list = list_of(*s.page);
        list->setCurrentRow(0);
        const qint64 id =
            list->currentItem()->data(MapsPage::RECORD_ROLE).toMap().value(QStringLiteral("id")).toLongLong();
        s.f.services().places().delete_record(id);
        QSignalSpy notes(s.page.get(), &Page::notify);
        auto seen = answer_editor({{QStringLiteral("name"), QStringLiteral("Back again")}});
        s.page->edit_place();
        QTest::qWait(50);
        QVERIFY(!seen->opened);
        QCOMPARE(last_tone(notes), QStringLiteral("warning"));
        QCOMPARE(list_names(*s.page).size(), 24);
        QCOMPARE(map_of(*s.page)->selected_id(), std::nullopt);
    }

    void import_reports_failed_rows_data() {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("added");
        QTest::newRow("one good, one at latitude 95")
            << "places.csv"
            << QByteArray("name,latitude,longitude,category\nNicaea Minor,40.1,29.5,Council\nNowhere,95,10,\n")
            << "Imported 1 place(s). 1 failed."
            << "warning" << 1;
        QTest::newRow("json") << "places.json"
                              << QByteArray(R"([{"name": "Sardis", "latitude": 38.48, "longitude": 28.04}])")
                              << "Imported 1 place(s)."
                              << "success" << 1;
        QTest::newRow("a missing coordinate column")
            << "flat.csv" << QByteArray("name,latitude\nSardis,38.48\n") << "Imported 0 place(s). 1 failed."
            << "warning" << 0;
        QTest::newRow("malformed json") << "broken.json" << QByteArray("[{") << "The JSON dataset could not be read: "
                                        << "danger" << 0;
    }
    void import_reports_failed_rows() {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, content);
        QFETCH(QString, toast);
        QFETCH(QString, tone);
        QFETCH(int, added);
        SeededPage s;
        QTemporaryDir dir;
        const QString path = dir.filePath(file_name);
        QVERIFY(write_fixture(path, content));
        QSignalSpy notes(s.page.get(), &Page::notify);
        QSignalSpy finished(s.page.get(), &MapsPage::import_finished);
        Prompts::answer(path);
        s.page->import_file();
        QVERIFY(finished.wait(10000));
        QVERIFY2(last_toast(notes).startsWith(toast), qPrintable(last_toast(notes)));
        if (!toast.endsWith(QLatin1String(": "))) {
            QCOMPARE(last_toast(notes), toast);
        }
        QCOMPARE(last_tone(notes), tone);
        QCOMPARE(list_names(*s.page).size(), 25 + added);
        QCOMPARE(Prompts::records().first().title, QStringLiteral("Import places"));
    }

    void export_imports_back() {
        SeededPage s;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("map-places.json"));
        QSignalSpy notes(s.page.get(), &Page::notify);
        Prompts::answer(path);
        s.page->export_json();
        QCOMPARE(last_toast(notes), QStringLiteral("Places exported."));
        QSignalSpy finished(s.page.get(), &MapsPage::import_finished);
        Prompts::answer(path);
        s.page->import_file();
        QVERIFY(finished.wait(10000));
        QCOMPARE(last_toast(notes), QStringLiteral("Imported 25 place(s)."));
        QCOMPARE(list_names(*s.page).size(), 50);
        QCOMPARE(list_names(*s.page).count(QStringLiteral("Ephesus")), 2);
    }

    void a_missing_base_map_shows_an_empty_state() {
        PageFixture f;
        f.services().starter().seed_maps();
        MapsPage page(f.services().places(), f.tasks(),
                      BasemapSource{nullptr, QStringLiteral("The base map x is missing.")});
        page.refresh();
        QVERIFY(page.findChild<MapView*>() == nullptr);
        child<EmptyState>(&page, QStringLiteral("MapsMissingBasemap"));
        QCOMPARE(list_names(page).size(), 25);
        child<QPushButton>(&page, QStringLiteral("MapsFit"))->click();
    }

    void broken_base_map_files_are_refused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << "is missing.";
        QTest::newRow("not json") << QByteArray("{\"bbox\": [") << "is not valid";
        QTest::newRow("short bbox") << QByteArray(R"({"bbox": [1, 2, 3], "polygons": []})") << "four numbers";
        QTest::newRow("empty bbox") << QByteArray(R"({"bbox": [5, 2, 3, 4], "polygons": []})") << "is empty";
        QTest::newRow("text point") << QByteArray(R"({"bbox": [0, 0, 9, 9], "polygons": [[[["a", 1]]]]})")
                                    << "pair of numbers";
    }
    void broken_base_map_files_are_refused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("basemap.json"));
        if (!content.isEmpty()) {
            QVERIFY(write_fixture(path, content));
        }
        try {
            load_basemap(path);
            QFAIL("no error");
        } catch (const InvalidInput& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void base_map_holes_are_kept() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("basemap.json"));
        QVERIFY(write_fixture(path, R"({"bbox": [0, 0, 10, 10], "polygons": [[[[1,1],[9,1],[9,9],[1,9]],
                                                                    [[3,3],[7,3],[7,7],[3,7]]]]})"));
        const auto map = load_basemap(path);
        QCOMPARE(map->polygons.size(), 1);
        QCOMPARE(map->polygons.first().size(), 2);
        MapView view(map);
        QCOMPARE(view.map_box(), QRectF(0, 0, 10 * MapView::KX, 10 * MapView::KY));
        QCOMPARE(view.project(0, 10), QPointF(0, 0));
    }
};

QTEST_MAIN(MapsPageTest)
#include "maps_test.moc"
