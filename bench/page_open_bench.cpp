// The first open of each page: the window builds a page only when it is first opened, so that cost moved from
// the start to the first click. Each iteration takes a new window (only its start page built), opens the page
// and lets the event loop lay it out and paint it once, over the library of a finished first start (starter
// collection and bundled documents installed). Offscreen.
#include "ui/components/page_names.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/tasks/background_jobs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace quorel;

StartedApplication* started_application = nullptr;

void wait_for_bundled_install(MainWindow& window) {
    QElapsedTimer waited;
    waited.start();
    while (window.jobs().bundled_install() != nullptr && waited.elapsed() < 120000) {
        QTest::qWait(50);
    }
}

void first_open(benchmark::State& state, const QString& name) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>(*started_application->services);
        window->resize(1500, 940);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window was not shown");
            return;
        }
        wait_for_bundled_install(*window);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window->open_page(name);
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir data;
    qputenv("QUOREL_LIBRARY_DATA_DIR", data.path().toLocal8Bit());
    int app_argc = 1;
    StartedApplication started = build_application(app_argc, argv);
    if (started.exit_code) {
        return *started.exit_code;
    }
    started_application = &started;
    wait_for_bundled_install(*static_cast<MainWindow*>(started.window.get()));
    started.window.reset();

    for (const QString& name : NAVIGATION) {
        if (name == page_names::DASHBOARD) {
            continue;  // the start page, built with the window
        }
        benchmark::RegisterBenchmark(("BM_FirstOpen/" + name.toStdString()).c_str(),
                                     [name](benchmark::State& state) { first_open(state, name); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    started.window.reset();
    started.lock->unlock();
    return 0;
}
