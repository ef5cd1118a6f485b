// Switching course on the Courses page with the whole curriculum installed (agenda, progress, units and the
// course facts are reloaded). Target: at most 50 ms per switch.
#include "page_bench_library.h"
#include "services/curriculum_service.h"
#include "ui/pages/courses/courses_page.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

void BM_CourseSwitch(benchmark::State& state) {
    quorel::bench::BenchLibrary library;
    quorel::CurriculumService curriculum(*library.db);
    curriculum.install();
    quorel::CoursesPage page(curriculum);
    page.resize(1400, 900);
    auto* list = page.findChild<QListWidget*>(QStringLiteral("CoursesList"));
    const int courses = list->count();
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % courses;
        list->setCurrentRow(next);
    }
    state.counters["courses"] = courses;
}

}  // namespace

BENCHMARK(BM_CourseSwitch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
