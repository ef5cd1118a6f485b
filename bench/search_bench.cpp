// Search over an index of 100,000 chunks of fixed, real text, so that figures compare across machines: the R
// manuals of Debian's r-doc-pdf and the starter texts the build generates (the two Bibles, the commentaries,
// Nave's), chunked as imports chunk them and taken again in further passes until the index is full. Beside each
// query's time it prints the same query's time in bare FTS5 (ranked by bm25, the first 100 rows, no snippets)
// on the same index. QUOREL_BENCH_CHUNKS changes the index size.
#include "config/resources.h"
#include "database/database.h"
#include "importers/pdf_importer.h"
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

struct Corpus {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<quorel::Database> db;
    qint64 chunks = 0;
};

QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Corpus& corpus() {
    static Corpus built = [] {
        Corpus c;
        const qint64 wanted = qEnvironmentVariableIsSet("QUOREL_BENCH_CHUNKS")
                                  ? qEnvironmentVariableIntValue("QUOREL_BENCH_CHUNKS")
                                  : 100000;
        // QUOREL_BENCH_DB keeps the index in a named file and reuses it on the next run.
        const QString kept = qEnvironmentVariable("QUOREL_BENCH_DB");
        QString file = kept;
        if (kept.isEmpty()) {
            c.dir = std::make_unique<QTemporaryDir>();
            file = c.dir->filePath(QStringLiteral("search_bench.db"));
        }
        c.db = std::make_unique<quorel::Database>(file);
        c.db->initialize();
        c.chunks = c.db->one(QStringLiteral("SELECT COUNT(*) AS n FROM search_index"))->integer(QStringLiteral("n"));
        if (c.chunks >= wanted) {
            return c;
        }
        c.db->execute(QStringLiteral("DELETE FROM search_index"));
        c.chunks = 0;
        const auto start = std::chrono::steady_clock::now();
        c.db->connect([&](quorel::Connection& connection) {
            quorel::Statement& insert = connection.prepare(
                QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                               "VALUES ('document', ?, ?, '', ?, '', ?)"));
            auto add = [&](const QString& title, const QString& text, const QString& location) {
                for (const quorel::TextChunk& chunk : quorel::chunk_text(text)) {
                    if (c.chunks >= wanted) {
                        return;
                    }
                    insert.bind({++c.chunks, title, chunk.text, location});
                    insert.run();
                }
            };
            // The fixed inputs, read once, in a fixed order.
            struct Source {
                QString title;
                QString text;
                QString location;
            };
            std::vector<Source> sources;
            const quorel::PdfImporter pdf;
            const QStringList manuals = QDir(QStringLiteral("/usr/share/R/doc/manual"))
                                            .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
            for (const QString& name : manuals) {
                if (name == QLatin1String("refman.pdf")) {
                    continue;  // the same bytes as fullrefman.pdf
                }
                const quorel::ImportResult result = pdf.parse(QStringLiteral("/usr/share/R/doc/manual/") + name);
                for (const quorel::ExtractedPage& page : result.pages) {
                    sources.push_back({result.title, page.text, QString::number(*page.page_number)});
                }
            }
            const QDir starter(quorel::resources_root() + QStringLiteral("/starter"));
            for (const QString& name :
                 starter.entryList({QStringLiteral("*.md"), QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
                sources.push_back({QFileInfo(name).completeBaseName(), read_text(starter.filePath(name)), QString()});
            }
            if (sources.empty()) {
                std::fprintf(stderr, "no corpus: install r-doc-pdf and build the starter resources\n");
                return;
            }
            for (int pass = 1; c.chunks < wanted; ++pass) {
                const qint64 before = c.chunks;
                for (const Source& source : sources) {
                    if (c.chunks >= wanted) {
                        break;
                    }
                    add(pass == 1 ? source.title : QStringLiteral("%1 (%2)").arg(source.title).arg(pass), source.text,
                        source.location);
                }
                if (c.chunks == before) {
                    break;
                }
            }
        });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "indexed %lld chunks in %.1f s\n", static_cast<long long>(c.chunks), took.count());
        return c;
    }();
    return built;
}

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

// The same query in bare FTS5: ranked rows only, no snippets, no history.
double bare_fts_ms(Corpus& c, const QString& query, int repeats) {
    const QString expression = quorel::normalize_fts_query(query);
    double total = 0;
    for (int i = 0; i < repeats + 1; ++i) {
        const auto start = std::chrono::steady_clock::now();
        c.db->query(QStringLiteral("SELECT rowid FROM search_index WHERE search_index MATCH ? "
                                   "ORDER BY bm25(search_index) LIMIT 100"),
                    {expression});
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (i > 0) {  // the first run warms the cache
            total += took.count();
        }
    }
    return total / repeats;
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
