// Importing a large real PDF against MuPDF's own text extraction of the same file, side by side in one run.
// The file defaults to r-doc-pdf's reference manual; QUOREL_BENCH_PDF names another.
#include "config/app_paths.h"
#include "database/database.h"
#include "services/library_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

QString bench_pdf() {
    const QByteArray chosen = qgetenv("QUOREL_BENCH_PDF");
    return chosen.isEmpty() ? QStringLiteral("/usr/share/R/doc/manual/fullrefman.pdf") : QString::fromLocal8Bit(chosen);
}

double mutool_seconds = 0;
double import_seconds = 0;

void BM_MutoolDrawText(benchmark::State& state) {
    const QString pdf = bench_pdf();
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty() || !QFileInfo::exists(pdf)) {
        state.SkipWithError("mutool or the benchmark PDF is missing");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(mutool, {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"),
                               QStringLiteral("-o"), QStringLiteral("/dev/null"), pdf});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("mutool draw failed");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        state.SetIterationTime(took.count());
    }
    mutool_seconds = total / static_cast<double>(state.iterations());
}

void BM_ImportDocument(benchmark::State& state) {
    const QString pdf = bench_pdf();
    if (!QFileInfo::exists(pdf)) {
        state.SkipWithError("the benchmark PDF is missing");
        return;
    }
    double total = 0;
    qint64 chunks = 0;
    for (auto _ : state) {
        // A fresh library each time: the same bytes are refused once imported.
        QTemporaryDir dir;
        quorel::AppPaths paths(dir.path());
        paths.ensure();
        quorel::Database db(paths.database());
        db.initialize();
        const quorel::LibraryService service(db, paths);

        const auto start = std::chrono::steady_clock::now();
        const quorel::ImportedDocument imported = service.import_document(pdf, true);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        state.SetIterationTime(took.count());
        chunks =
            db.one(QStringLiteral("SELECT COUNT(*) AS n FROM document_chunks WHERE document_id = ?"), {imported.id})
                ->integer(QStringLiteral("n"));
    }
    import_seconds = total / static_cast<double>(state.iterations());
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["MB"] = static_cast<double>(QFileInfo(pdf).size()) / 1e6;
}

}  // namespace

BENCHMARK(BM_MutoolDrawText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (mutool_seconds > 0 && import_seconds > 0) {
        std::printf("import / mutool draw -F txt = %.2f (target at most 1.20)\n", import_seconds / mutool_seconds);
    }
    return 0;
}
