// Building the Study Tools page over the shipped study files (four decks, three reference tabs, the stored
// progress read back), as the main window does at start-up; and the same page shown once, which adds the
// style sheet's polish and the first layout. Target: built within 100 ms.
#include "database/database.h"
#include "services/study_service.h"
#include "ui/pages/study/study_tools_page.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace quorel;

Database& database() {
    static QTemporaryDir dir;
    static std::unique_ptr<Database> db = [] {
        auto made = std::make_unique<Database>(dir.filePath(QStringLiteral("quorel_library.db")));
        made->initialize();
        // A review under way: every glossary card answered once.
        StudyService study(*made);
        FlashcardProgress progress;
        const QList<Deck> decks = build_decks(study.load());
        for (const Flashcard& card : decks.first().cards) {
            progress.insert(card.id, 1);
        }
        study.save_progress(progress);
        return made;
    }();
    return *db;
}

void BM_BuildStudyToolsPage(benchmark::State& state) {
    StudyService study(database());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto page = std::make_unique<StudyToolsPage>(study);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(page.get());
    }
}

void BM_BuildAndShowStudyToolsPage(benchmark::State& state) {
    StudyService study(database());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto page = std::make_unique<StudyToolsPage>(study);
        page->resize(1180, 820);
        page->show();
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        page->hide();
    }
}

}  // namespace

BENCHMARK(BM_BuildStudyToolsPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BuildAndShowStudyToolsPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    apply_theme(app, QStringLiteral("dark"));
    {
        StudyService study(database());
        const StudyMaterial material = study.load();
        if (!material.glossary.ok() || !material.heresies.ok() || !material.creeds.ok() ||
            !material.people_dates.ok()) {
            std::fprintf(stderr, "the study files were not found beside the benchmark (build the resources)\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
