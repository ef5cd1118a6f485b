// The lexicon: building a language's entries on first use (parsing the file and folding every entry, target
// at most 300 ms), a search that scans every Hebrew entry (target at most 10 ms), and the page's whole search
// with its list of 200 rows.
//
// Needs the generated lexicon files (target quorel_lexicon_resources).
#include "services/lexicon_service.h"
#include "ui/components/search_field.h"
#include "ui/pages/lexicon/lexicon_page.h"
#include "ui/theme/theme.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quorel;

void BM_LexiconFirstUse(benchmark::State& state, const char* language) {
    for (auto _ : state) {
        LexiconService lexicon;
        benchmark::DoNotOptimize(lexicon.entries(QString::fromLatin1(language)).size());
    }
}
BENCHMARK_CAPTURE(BM_LexiconFirstUse, Greek, "Greek")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_LexiconFirstUse, Hebrew, "Hebrew")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// "shepherds" matches few entries, so the scan runs over all of them.
void BM_LexiconSearchAllHebrew(benchmark::State& state, const char* query) {
    LexiconService lexicon;
    lexicon.entries(QStringLiteral("Hebrew"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(lexicon.search(QStringLiteral("Hebrew"), QString::fromUtf8(query)));
    }
}
BENCHMARK_CAPTURE(BM_LexiconSearchAllHebrew, meaning, "shepherds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LexiconSearchAllHebrew, unpointed_script, "רעה")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LexiconSearchAllHebrew, no_match, "xylophone")->Unit(benchmark::kMillisecond);

void BM_LexiconPageSearch(benchmark::State& state) {
    LexiconPage page;
    page.resize(1200, 800);
    page.show();
    page.refresh();
    auto* field = page.findChild<SearchField*>();
    field->blockSignals(true);
    field->setText(QStringLiteral("love"));
    field->blockSignals(false);
    for (auto _ : state) {
        page.run_search();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LexiconPageSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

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
