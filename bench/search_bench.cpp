// Search over an index of 100,000 chunks of real text: the R manuals shipped by r-doc-pdf, then the
// compressed documentation under /usr/share/doc, chunked as imports chunk them.
// QUOREL_BENCH_CHUNKS changes the index size.
#include "database/database.h"
#include "importers/pdf_importer.h"
#include "services/chunker.h"
#include "services/search_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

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

QString gunzip(const QString& path) {
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        return {};
    }
    QByteArray bytes;
    char buffer[65536];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
    }
    gzclose(file);
    return bytes.contains('\0') ? QString() : QString::fromUtf8(bytes);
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
            const quorel::PdfImporter pdf;
            const QStringList manuals = QDir(QStringLiteral("/usr/share/R/doc/manual"))
                                            .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
            for (const QString& name : manuals) {
                if (name == QLatin1String("refman.pdf")) {
                    continue;  // the same bytes as fullrefman.pdf
                }
                const quorel::ImportResult result = pdf.parse(QStringLiteral("/usr/share/R/doc/manual/") + name);
                for (const quorel::ExtractedPage& page : result.pages) {
                    add(result.title, page.text, QString::number(*page.page_number));
                }
            }
            QStringList texts;
            QDirIterator walk(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.gz")}, QDir::Files,
                              QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                texts.append(walk.next());
            }
            texts.sort();
            for (const QString& path : texts) {
                if (c.chunks >= wanted) {
                    break;
                }
                add(QFileInfo(path).dir().dirName(), gunzip(path), QString());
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
    "matrix", "regression", "memory leak", "data frame", "security update", "default value", "upstream release",
    "build dependency", "linear model", "error message", "new upstream release", "fix memory leak",
    "garbage collection", "character vector", "missing values", "bootstrap", "theology", "Debian policy",
    "unicode support", "file name encoding"};
const std::set<std::string> COMMON = {"the", "of",      "to",      "and",      "is",   "for", "in",     "with",
                                      "new", "release", "version", "function", "data", "fix", "package"};

std::map<std::string, double> mean_ms;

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
        std::printf("slowest common word \"%s\": %.2f ms (target at most 100)\n", worst.c_str(), worst_common);
    }
    return 0;
}
