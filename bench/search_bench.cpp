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
#include <QFile>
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
std::map<std::string, double> expansion_ms;
std::map<std::string, double> cold_expansion_ms;
std::map<std::string, double> bare_forms_ms;
std::map<std::string, int> expanded_words;

// Turning the query into FTS5 with the index's word forms, on a connection of its own as a search opens one.
double expansion_time_ms(Corpus& c, const QString& query, int repeats) {
    double total = 0;
    for (int i = 0; i < repeats + 1; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const quorel::FtsQuery fts =
            c.db->connect([&](quorel::Connection& connection) { return quorel::index_fts_query(connection, query); });
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (i > 0 || repeats == 0) {
            total += took.count();
        }
        expanded_words[query.toStdString()] = static_cast<int>(fts.expression.count(QLatin1Char('"')) / 2);
    }
    return total / std::max(repeats, 1);
}

// The same query in bare FTS5: ranked rows only, no snippets, no history; without word forms unless
// `with_forms`. It runs on the connection the service's searches use, held open by one unit of work for all the
// repeats.
double bare_fts_ms(Corpus& c, const QString& query, int repeats, bool with_forms = false) {
    return c.db->connect([&](quorel::Connection& connection) {
        const QString expression = with_forms ? quorel::index_fts_query(connection, query).expression
                                              : quorel::normalize_fts_query(query).expression;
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
    // The word forms are read from the index the first time a stem is seen, and kept until the index changes.
    cold_expansion_ms[query] = expansion_time_ms(c, text, 0);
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
    bare_forms_ms[query] = bare_fts_ms(c, text, 15, true);
    state.counters["bare_fts5_forms_ms"] = bare_forms_ms[query];
    state.counters["bare_fts5_ms"] = bare_ms[query];
    expansion_ms[query] = expansion_time_ms(c, text, 15);
    state.counters["expansion_ms"] = expansion_ms[query];
    state.counters["forms"] = expanded_words[query];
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
        std::vector<double> expansion_all;
        double worst_expansion = 0;
        std::string worst_expanded;
        for (const auto& [query, ms] : expansion_ms) {
            expansion_all.push_back(ms);
            if (ms > worst_expansion) {
                worst_expansion = ms;
                worst_expanded = query;
            }
        }
        std::printf(
            "word-form expansion, kept forms: median over all %.2f ms (target at most 5), slowest \"%s\" "
            "%.2f ms\n",
            median(expansion_all), worst_expanded.c_str(), worst_expansion);
        // What the word forms add to a search: the expansion, and FTS5 matching the forms instead of the word.
        std::vector<double> added;
        std::vector<double> bare_forms_all;
        for (const auto& [query, ms] : expansion_ms) {
            added.push_back(ms + bare_forms_ms[query] - bare_ms[query]);
            bare_forms_all.push_back(bare_forms_ms[query]);
        }
        std::printf(
            "bare FTS5 with the word forms: median over all %.2f ms; the forms add (expansion + matching) "
            "%.2f ms at the median\n",
            median(bare_forms_all), median(added));
        std::vector<double> cold_all;
        for (const auto& [query, ms] : cold_expansion_ms) {
            cold_all.push_back(ms);
            std::printf("  first expansion of \"%s\": %.2f ms (bare FTS5 query %.2f ms)\n", query.c_str(), ms,
                        bare_ms[query]);
        }
        std::printf("word-form expansion, first sight of each stem: median over all %.2f ms\n", median(cold_all));
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly)) {
            std::printf("load average: %s", load.readAll().constData());
        }
    }
    return 0;
}
