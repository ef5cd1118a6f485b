// The Search page from a query to its painted results over an index of 100,000 chunks of real text (the R
// manuals shipped by r-doc-pdf, then the compressed documentation under /usr/share/doc), against the search
// service's own time for the same query. QUOREL_BENCH_DB keeps the index in a named file for the next run.
#include "database/database.h"
#include "importers/pdf_importer.h"
#include "services/chunker.h"
#include "services/search_service.h"
#include "ui/pages/search/search_page.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 CHUNKS = 100000;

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
        QString file = qEnvironmentVariable("QUOREL_BENCH_DB");
        if (file.isEmpty()) {
            c.dir = std::make_unique<QTemporaryDir>();
            file = c.dir->filePath(QStringLiteral("search_page_bench.db"));
        }
        c.db = std::make_unique<quorel::Database>(file);
        c.db->initialize();
        c.chunks = c.db->one(QStringLiteral("SELECT COUNT(*) AS n FROM search_index"))->integer(QStringLiteral("n"));
        if (c.chunks >= CHUNKS) {
            return c;
        }
        c.db->execute(QStringLiteral("DELETE FROM search_index"));
        c.chunks = 0;
        c.db->connect([&](quorel::Connection& connection) {
            quorel::Statement& insert = connection.prepare(
                QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                               "VALUES ('document', ?, ?, 'R Core Team', ?, '', ?)"));
            auto add = [&](const QString& title, const QString& text, const QString& location) {
                for (const quorel::TextChunk& chunk : quorel::chunk_text(text)) {
                    if (c.chunks >= CHUNKS) {
                        return;
                    }
                    insert.bind({++c.chunks, title, chunk.text, location});
                    insert.run();
                }
            };
            const quorel::PdfImporter pdf;
            const QString manuals = QStringLiteral("/usr/share/R/doc/manual/");
            for (const QString& name : QDir(manuals).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
                if (name == QLatin1String("refman.pdf")) {
                    continue;  // the same bytes as fullrefman.pdf
                }
                const quorel::ImportResult result = pdf.parse(manuals + name);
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
                if (c.chunks >= CHUNKS) {
                    break;
                }
                add(QFileInfo(path).dir().dirName(), gunzip(path), QString());
            }
        });
        std::fprintf(stderr, "indexed %lld chunks\n", static_cast<long long>(c.chunks));
        return c;
    }();
    return built;
}

const char* const QUERIES[] = {"the",         "function",         "matrix",         "regression",
                               "memory leak", "data frame",       "default value",  "linear model",
                               "bootstrap",   "character vector", "missing values", "file name encoding"};

std::map<std::string, double> service_ms;
std::map<std::string, double> page_ms;

void BM_Service(benchmark::State& state, const char* query) {
    const quorel::SearchService search(*corpus().db);
    const QString text = QString::fromUtf8(query);
    search.search(text);  // warm
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(search.search(text));
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    service_ms[query] = 1000 * total / static_cast<double>(state.iterations());
}

// run_query (the service, the rows) and one synchronous paint of the page.
void BM_Page(benchmark::State& state, const char* query) {
    quorel::SearchService search(*corpus().db);
    quorel::SearchPage page(search);
    page.resize(1100, 820);
    page.show();
    const QString text = QString::fromUtf8(query);
    page.run_query(text);  // warm
    page.repaint();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        page.run_query(text);
        page.repaint();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = page.results->count();
    page_ms[query] = 1000 * total / static_cast<double>(state.iterations());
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
        // Interleaved so that both see the same cache and machine load.
        benchmark::RegisterBenchmark((std::string("BM_Service/") + query).c_str(), BM_Service, query)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
        benchmark::RegisterBenchmark((std::string("BM_Page/") + query).c_str(), BM_Page, query)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double service_total = 0;
    double page_total = 0;
    double worst = 0;
    std::string worst_query;
    for (const auto& [query, ms] : service_ms) {
        if (!page_ms.count(query)) {
            continue;
        }
        service_total += ms;
        page_total += page_ms[query];
        const double ratio = page_ms[query] / ms;
        std::printf("%-20s service %7.2f ms  page %7.2f ms  ratio %.2f\n", query.c_str(), ms, page_ms[query], ratio);
        if (ratio > worst) {
            worst = ratio;
            worst_query = query;
        }
    }
    if (service_total > 0) {
        std::printf(
            "all queries: service %.1f ms, page %.1f ms, ratio %.2f (target at most 1.30); highest "
            "single ratio %.2f for \"%s\"\n",
            service_total, page_total, page_total / service_total, worst, worst_query.c_str());
    }
    return 0;
}
