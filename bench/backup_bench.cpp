// BackupService::create of the starter library's database (both Bibles, the curriculum, the seed records and
// the bundled documents), side by side in one run with the zip command at levels 1 and 9 over the same files.
// Needs the generated starter resources (target quorel_starter_resources) and the zip command.
#include "app/starter_installer.h"
#include "backup/backup_service.h"
#include "config/app_paths.h"
#include "database/database.h"
#include "services/starter_library_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<quorel::AppPaths> paths;
    std::unique_ptr<quorel::Database> db;
    QString snapshot;  // a copy of the database, for the zip runs
};

Library& library() {
    static Library* built = [] {
        auto* lib = new Library;
        lib->paths = std::make_unique<quorel::AppPaths>(lib->dir.path());
        lib->paths->ensure();
        lib->db = std::make_unique<quorel::Database>(lib->paths->database());
        lib->db->initialize();
        quorel::StarterInstaller starter(*lib->db, *lib->paths);
        starter.install();
        for (const auto& entry : starter.missing_bundled_documents()) {
            starter.install_bundled_document(entry);
        }
        QFile settings(lib->paths->settings());
        if (settings.open(QIODevice::WriteOnly)) {
            settings.write(R"({"theme": "dark"})");
        }
        lib->snapshot = lib->dir.filePath(QStringLiteral("snapshot/quorel_library.db"));
        QDir().mkpath(QFileInfo(lib->snapshot).absolutePath());
        lib->db->copy_to(lib->snapshot);
        std::fprintf(stderr, "database: %.1f MB\n", QFileInfo(lib->snapshot).size() / 1e6);
        return lib;
    }();
    return *built;
}

void BM_BackupCreate(benchmark::State& state) {
    Library& lib = library();
    const quorel::BackupService service(*lib.paths);
    int n = 0;
    qint64 size = 0;
    for (auto _ : state) {
        const QString archive = lib.dir.filePath(QStringLiteral("out/backup-%1.zip").arg(++n));
        QElapsedTimer clock;
        clock.start();
        service.create(archive);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        size = QFileInfo(archive).size();
        QFile::remove(archive);
    }
    state.counters["archive_MB"] = size / 1e6;
}

void BM_ZipCommand(benchmark::State& state) {
    Library& lib = library();
    const QString level = QStringLiteral("-%1").arg(state.range(0));
    int n = 0;
    qint64 size = 0;
    for (auto _ : state) {
        const QString archive = lib.dir.filePath(QStringLiteral("out/zip-%1.zip").arg(++n));
        QDir().mkpath(QFileInfo(archive).absolutePath());
        QProcess zip;
        zip.setWorkingDirectory(QFileInfo(lib.snapshot).absolutePath());
        QElapsedTimer clock;
        clock.start();
        zip.start(QStringLiteral("zip"),
                  {QStringLiteral("-q"), level, archive, QStringLiteral("quorel_library.db"), lib.paths->settings()});
        if (!zip.waitForFinished(600000) || zip.exitCode() != 0) {
            state.SkipWithError("zip failed (is the zip command installed?)");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        size = QFileInfo(archive).size();
        QFile::remove(archive);
    }
    state.counters["archive_MB"] = size / 1e6;
}

}  // namespace

BENCHMARK(BM_BackupCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipCommand)->Arg(1)->Arg(9)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
