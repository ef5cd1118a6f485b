// The Bible page switching to Psalm 119 (176 verses): the passage query, the table fill and the row heights of
// the word-wrapped verses, with the events that follow processed. Target: at most 30 ms.
//
// Needs the generated starter Bibles (target quorel_starter_resources).
#include "config/app_paths.h"
#include "config/resources.h"
#include "database/database.h"
#include "services/bible_service.h"
#include "services/starter_library_service.h"
#include "ui/pages/bible/bible_page.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quorel;

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Database> db;
    std::unique_ptr<BibleService> bible;
    Library() {
        paths = std::make_unique<AppPaths>(dir.filePath(QStringLiteral("data")));
        paths->ensure();
        db = std::make_unique<Database>(paths->database());
        db->initialize();
        bible = std::make_unique<BibleService>(*db);
        bible->import_vpl(QDir(resources_root()).filePath(QStringLiteral("starter/") + WEB_VPL_FILE),
                          QStringLiteral("World English Bible"), QStringLiteral("WEB"), QStringLiteral("English"),
                          QStringLiteral("Public domain"), QStringLiteral("eBible.org"));
    }
};

void BM_ChapterSwitchToPsalm119(benchmark::State& state) {
    if (!QFileInfo::exists(QDir(resources_root()).filePath(QStringLiteral("starter/") + WEB_VPL_FILE))) {
        state.SkipWithError("the generated starter Bibles are missing (build quorel_starter_resources)");
        return;
    }
    Library library;
    TaskRunner tasks;
    BiblePage page(*library.bible, tasks);
    page.resize(1500, 900);
    page.show();
    auto* books = page.findChild<QComboBox*>(QStringLiteral("BibleBook"));
    auto* chapters = page.findChild<QComboBox*>(QStringLiteral("BibleChapter"));
    auto* verses = page.findChild<QTableWidget*>(QStringLiteral("BibleVerses"));
    books->setCurrentText(QStringLiteral("Psalms"));
    const int psalm_118 = chapters->findData(118);
    const int psalm_119 = chapters->findData(119);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        chapters->setCurrentIndex(psalm_118);
        QApplication::processEvents();
        state.ResumeTiming();
        chapters->setCurrentIndex(psalm_119);
        QApplication::processEvents();
    }
    if (verses->rowCount() != 176) {
        state.SkipWithError("Psalm 119 did not show 176 verses");
    }
}
BENCHMARK(BM_ChapterSwitchToPsalm119)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    apply_theme(app, QStringLiteral("dark"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
