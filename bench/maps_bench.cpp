// The Maps page's drawing: building the whole scene, and repainting a 1600×1000 map view at several zooms with
// 500 places, over the generated base map.
#include "ui/pages/maps/basemap.h"
#include "ui/pages/maps/map_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QVariantMap>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int VIEW_WIDTH = 1600;
constexpr int VIEW_HEIGHT = 1000;

const QStringList CATEGORIES{
    QStringLiteral("Council"),    QStringLiteral("Early Christianity"),    QStringLiteral("Biblical"),
    QStringLiteral("Manuscript"), QStringLiteral("Medieval Christianity"), QStringLiteral("Reformation"),
    QStringLiteral("Pilgrimage")};

// Places spread over the land and sea of the map box on a deterministic scatter, with names of a usual length.
QList<QVariantMap> places(int count) {
    QList<QVariantMap> list;
    for (int i = 0; i < count; ++i) {
        const double longitude = -8.0 + (i * 37 % 500) / 500.0 * 51.0;
        const double latitude = 26.0 + (i * 91 % 499) / 499.0 * 28.0;
        list.append({{QStringLiteral("id"), i + 1},
                     {QStringLiteral("name"), QStringLiteral("Place number %1 (ancient name)").arg(i + 1)},
                     {QStringLiteral("latitude"), latitude},
                     {QStringLiteral("longitude"), longitude},
                     {QStringLiteral("category"), CATEGORIES.at(i % CATEGORIES.size())},
                     {QStringLiteral("description"), QStringLiteral("A place of the benchmark gazetteer.")}});
    }
    return list;
}

std::shared_ptr<const quorel::Basemap> basemap() {
    const quorel::BasemapSource& source = quorel::shared_basemap();
    if (!source.map) {
        std::fprintf(stderr, "%s\n", qPrintable(source.error));
        std::exit(1);
    }
    return source.map;
}

void turn_wheel(quorel::MapView& view, int turns) {
    const QPointF centre = view.viewport()->rect().center();
    for (int i = 0; i < turns; ++i) {
        QWheelEvent event(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }
}

}  // namespace

static void BM_BuildMapScene(benchmark::State& state) {
    quorel::MapView view(basemap());
    view.resize(VIEW_WIDTH, VIEW_HEIGHT);
    const QList<QVariantMap> list = places(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        view.build(list, 1);
        benchmark::DoNotOptimize(view.selected_id());
    }
    state.counters["places"] = static_cast<double>(list.size());
}
BENCHMARK(BM_BuildMapScene)->Arg(25)->Arg(500)->Unit(benchmark::kMillisecond);

// Arg: wheel turns away from the user from the fitted view (0: zoom 1, 4: about 2.44 with every name shown,
// 13: zoom 16).
static void BM_RepaintWholeView(benchmark::State& state) {
    quorel::MapView view(basemap());
    view.resize(VIEW_WIDTH, VIEW_HEIGHT);
    view.build(places(500), 1);
    view.reset_view();
    turn_wheel(view, static_cast<int>(state.range(0)));
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["zoom"] = view.zoom();
}
BENCHMARK(BM_RepaintWholeView)->Arg(0)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
