// The Search page from a query to its painted results, against the search service's own time for the same
// query, over the index the search benchmark builds: 100,000 chunks of fixed, real text (the R manuals of
// r-doc-pdf and the generated starter texts, taken again in further passes until the index is full).
// QUOREL_BENCH_DB keeps the index in a named file for the next run; QUOREL_BENCH_CHUNKS changes its size.
#include "config/resources.h"
#include "database/database.h"
#include "importers/pdf_importer.h"
#include "search_corpus.h"
#include "services/chunker.h"
#include "services/search_service.h"
#include "ui/pages/search/search_page.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Corpus;
using bench::corpus;

const char* const QUERIES[] = {"the",          "grace",      "faith and works", "in the beginning",
                               "holy spirit",  "function",   "matrix",          "regression",
                               "linear model", "data frame", "missing values",  "bootstrap"};

std::map<std::string, double> service_ms;
std::map<std::string, double> page_ms;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double milliseconds(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// Each iteration times the service's search alone and then the page's run_query (the same search, the rows)
// with one synchronous paint, back to back, so that both see the same cache and machine load; the figures are
// the medians. The iteration time is the page's.
void BM_QueryToPaintedResults(benchmark::State& state, const char* query) {
    const quorel::SearchService service(*corpus().db);
    quorel::SearchService search(*corpus().db);
    quorel::SearchPage page(search);
    page.resize(1100, 820);
    page.show();
    const QString text = QString::fromUtf8(query);
    service.search(text);  // warm
    page.run_query(text);
    page.repaint();
    std::vector<double> alone;
    std::vector<double> painted;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(service.search(text));
        alone.push_back(milliseconds(clock));
        clock.start();
        page.run_query(text);
        page.repaint();
        painted.push_back(milliseconds(clock));
        state.SetIterationTime(painted.back() / 1000);
    }
    service_ms[query] = median(alone);
    page_ms[query] = median(painted);
    state.counters["rows"] = page.findChild<QListWidget*>(QStringLiteral("FlatList"))->count();
    state.counters["service_ms"] = service_ms[query];
    state.counters["ratio"] = page_ms[query] / service_ms[query];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    quorel::apply_theme(app, QStringLiteral("dark"));
    corpus();
    for (const char* query : QUERIES) {
        benchmark::RegisterBenchmark((std::string("BM_QueryToPaintedResults/") + query).c_str(),
                                     BM_QueryToPaintedResults, query)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(21);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> services;
    std::vector<double> pages;
    std::vector<double> ratios;
    double worst = 0;
    std::string worst_query;
    for (const auto& [query, ms] : service_ms) {
        if (!page_ms.count(query)) {
            continue;
        }
        const double ratio = page_ms[query] / ms;
        services.push_back(ms);
        pages.push_back(page_ms[query]);
        ratios.push_back(ratio);
        std::printf("%-20s service %7.2f ms  page %7.2f ms  ratio %.2f\n", query.c_str(), ms, page_ms[query], ratio);
        if (ratio > worst) {
            worst = ratio;
            worst_query = query;
        }
    }
    if (!ratios.empty()) {
        std::printf(
            "medians over the %zu queries: service %.2f ms, page %.2f ms, page/service ratio %.2f (target at most "
            "1.30); highest single ratio %.2f for \"%s\"\n",
            ratios.size(), median(services), median(pages), median(ratios), worst, worst_query.c_str());
    }
    return 0;
}
