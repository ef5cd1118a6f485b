// Dashboard refresh over a library of 10,000 documents (QUOREL_BENCH_DOCUMENTS changes it) with the curriculum
// installed. Target: at most 50 ms per refresh.
#include "page_bench_library.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "ui/pages/dashboard/dashboard_page.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void run(benchmark::State& state, bool paint) {
    const int documents = qEnvironmentVariableIsSet("QUOREL_BENCH_DOCUMENTS")
                              ? qEnvironmentVariableIntValue("QUOREL_BENCH_DOCUMENTS")
                              : 10000;
    quorel::bench::BenchLibrary library;
    library.fill(documents, documents);
    quorel::CurriculumService curriculum(*library.db);
    curriculum.install();
    quorel::LibraryService documents_service(*library.db, library.paths);
    quorel::NoteService notes(*library.db);
    for (int i = 0; i < 200; ++i) {
        notes.create(QStringLiteral("Note %1").arg(i), QStringLiteral("Body of note %1").arg(i));
    }
    quorel::DashboardPage page(curriculum, documents_service, notes);
    page.resize(1300, 900);
    if (paint) {
        page.show();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        page.refresh();
        if (paint) {
            page.repaint();
        }
    }
    state.counters["documents"] = documents;
}

void BM_DashboardRefresh(benchmark::State& state) { run(state, false); }
// The same with the page shown and painted at once after each refresh.
void BM_DashboardRefreshAndPaint(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_DashboardRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardRefreshAndPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
