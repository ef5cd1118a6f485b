// How long the interface thread goes without handling its events while the Settings page backs up, or rebuilds
// the search index of, a library of 100,000 chunks (QUOREL_BENCH_CHUNKS changes it). A 5 ms timer ticks on the
// interface thread while the job runs; the longest gap between two ticks is the worst stall the user sees.
// Target: no gap over 50 ms.
#include "app/starter_installer.h"
#include "backup/backup_service.h"
#include "config/settings_store.h"
#include "page_bench_library.h"
#include "services/search_service.h"
#include "services/starter_library_service.h"
#include "ui/components/prompts.h"
#include "ui/pages/settings/settings_page.h"
#include "ui/tasks/task_runner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Each backup of the full library takes minutes; two runs show whether a stall repeats.
constexpr int RUNS = 2;

constexpr int TICK_MS = 5;
constexpr double STALL_MS = 50;

quorel::bench::BenchLibrary& library() {
    static quorel::bench::BenchLibrary built = [] {
        quorel::bench::BenchLibrary l;
        const int chunks = qEnvironmentVariableIsSet("QUOREL_BENCH_CHUNKS")
                               ? qEnvironmentVariableIntValue("QUOREL_BENCH_CHUNKS")
                               : 100000;
        l.fill(chunks / 50, chunks);
        return l;
    }();
    return built;
}

void measure(benchmark::State& state, bool backup) {
    quorel::bench::BenchLibrary& l = library();
    quorel::SettingsStore settings(l.paths.settings());
    quorel::BackupService backups(l.paths);
    quorel::StarterInstaller starter(*l.db, l.paths);
    quorel::SearchService search(*l.db);
    quorel::TaskRunner tasks;
    quorel::SettingsPage page(settings, l.paths, backups, starter, search, tasks);
    page.resize(1200, 900);
    page.show();
    QApplication::processEvents();
    double worst = 0;
    double worst_at = 0;
    double job = 0;
    int long_gaps = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        QElapsedTimer since_tick;
        double gap = 0;
        QTimer ticks;
        ticks.setInterval(TICK_MS);
        double gap_at = 0;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const double now = double(since_tick.nsecsElapsed()) / 1e6;
            if (now > STALL_MS) {
                ++long_gaps;
            }
            if (now > gap) {
                gap = now;
                gap_at = double(clock.nsecsElapsed()) / 1e6;
            }
            since_tick.restart();
        });
        QObject::connect(&page, &quorel::SettingsPage::job_finished, &loop, &QEventLoop::quit);
        clock.start();
        since_tick.start();
        ticks.start();
        if (backup) {
            page.create_backup();
        } else {
            page.rebuild_search_index();
        }
        loop.exec();
        ticks.stop();
        job = double(clock.nsecsElapsed()) / 1e6;
        if (gap > worst) {
            worst = gap;
            worst_at = gap_at / job;
        }
        state.SetIterationTime(job / 1000.0);
        for (const QString& archive : backups.archives()) {
            QFile::remove(archive);
        }
    }
    state.counters["longest_stall_ms"] = worst;
    state.counters["job_ms"] = job;
    // Where in the job the longest gap fell (0 = start, 1 = end), and how many gaps were over the target.
    state.counters["longest_at"] = worst_at;
    state.counters["gaps_over_50ms"] = long_gaps;
}

void BM_BackupStall(benchmark::State& state) { measure(state, true); }
void BM_IndexRebuildStall(benchmark::State& state) { measure(state, false); }

}  // namespace

BENCHMARK(BM_BackupStall)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexRebuildStall)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The page's information boxes answer themselves instead of waiting for a click.
    quorel::Prompts::set_scripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
