// Search over an index of 100,000 chunks of fixed, real text, so that figures compare across machines: the R
// manuals of Debian's r-doc-pdf and the starter texts the build generates (the two Bibles, the commentaries,
// Nave's), chunked as imports chunk them and taken again in further passes until the index is full. Beside each
// query's time it prints the same query's time in bare FTS5 (ranked by bm25, the first 100 rows, no snippets)
// on the same index and the same open connection as the service's (this thread's, which the database keeps), so
// that the difference is the service's own work. QUOREL_BENCH_CHUNKS changes the index size.
#include "config/resources.h"
#include "database/database.h"
#include "importers/pdf_importer.h"
#include "search_corpus.h"
#include "services/chunker.h"
#include "services/search_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using bench::Corpus;
using bench::corpus;

const char* const QUERIES[] = {
    // common words
    "the", "of", "to", "and", "is", "for", "in", "with", "new", "release", "version", "function", "data", "fix",
    "package",
    // one to three words
    "matrix", "regression", "memory allocation", "data frame", "covenant", "default value", "righteousness",
    "build dependency", "linear model", "error message", "kingdom of heaven", "holy spirit", "garbage collection",
    "character vector", "missing values", "bootstrap", "theology", "faith and works", "unicode support",
    "file name encoding"};
const std::set<std::string> COMMON = {"the", "of",      "to",      "and",      "is",   "for", "in",     "with",
                                      "new", "release", "version", "function", "data", "fix", "package"};

std::map<std::string, double> mean_ms;
std::map<std::string, double> bare_ms;

// The same query in bare FTS5: ranked rows only, no snippets, no history; run on the connection the service's
// searches use, held open by one unit of work for all the repeats.
double bare_fts_ms(Corpus& c, const QString& query, int repeats) {
    const QString expression = quorel::normalize_fts_query(query);
    return c.db->connect([&](quorel::Connection& connection) {
        double total = 0;
        for (int i = 0; i < repeats + 1; ++i) {
            const auto start = std::chrono::steady_clock::now();
            connection.query(QStringLiteral("SELECT rowid FROM search_index WHERE search_index MATCH ? "
                                            "ORDER BY bm25(search_index) LIMIT 100"),
                             {expression});
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (i > 0) {  // the first run warms the cache
                total += took.count();
            }
        }
        return total / repeats;
    });
}

void BM_Search(benchmark::State& state, const char* query) {
    Corpus& c = corpus();
    const quorel::SearchService search(*c.db);
    const QString text = QString::fromUtf8(query);
    search.search(text);  // warm
    double total = 0;
    qint64 hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hits = search.search(text).size();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        state.SetIterationTime(took.count() / 1000.0);
    }
    mean_ms[query] = total / static_cast<double>(state.iterations());
    bare_ms[query] = bare_fts_ms(c, text, 15);
    state.counters["bare_fts5_ms"] = bare_ms[query];
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["index_chunks"] = static_cast<double>(c.chunks);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const char* query : QUERIES) {
        benchmark::RegisterBenchmark((std::string("BM_Search/") + query).c_str(), BM_Search, query)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
    };
    std::vector<double> all;
    std::vector<double> topical;
    std::vector<double> bare_all;
    std::vector<double> bare_topical;
    for (const auto& [query, ms] : bare_ms) {
        bare_all.push_back(ms);
        if (!COMMON.count(query)) {
            bare_topical.push_back(ms);
        }
    }
    double worst_common = 0;
    std::string worst;
    for (const auto& [query, ms] : mean_ms) {
        all.push_back(ms);
        if (COMMON.count(query)) {
            if (ms > worst_common) {
                worst_common = ms;
                worst = query;
            }
        } else {
            topical.push_back(ms);
        }
    }
    if (!all.empty()) {
        std::printf("median over all %zu queries: %.2f ms; over the %zu topical queries: %.2f ms (target at most 12)\n",
                    all.size(), median(all), topical.size(), median(topical));
        std::printf("slowest common word \"%s\": %.2f ms (target at most 100); bare FTS5 %.2f ms\n", worst.c_str(),
                    worst_common, bare_ms[worst]);
        std::printf("bare FTS5 (bm25, LIMIT 100, no snippets): median over all %.2f ms, over topical %.2f ms\n",
                    median(bare_all), median(bare_topical));
    }
    return 0;
}
