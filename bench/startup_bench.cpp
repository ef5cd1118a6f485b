// Launch to shown main window: the real program started as a child process (offscreen), timed until its log
// says the window is shown. "first start" uses a fresh data folder each time (the starter install included);
// "later start" starts again over the folder of a finished first start.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../quorel-library"); }

bool window_shown(const QString& data) {
    QFile log(data + QStringLiteral("/logs/quorel-library.log"));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("Main window shown");
}

// Starts the program over `data` and returns the seconds until its window is shown (or -1 after 60 s).
double launch(const QString& data) {
    QFile::remove(data + QStringLiteral("/logs/quorel-library.log"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUOREL_LIBRARY_DATA_DIR"), data);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program(), {});
    double seconds = -1;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (window_shown(data)) {
            seconds = clock.nsecsElapsed() / 1e9;
            break;
        }
        QThread::msleep(5);
    }
    process.kill();
    process.waitForFinished(10000);
    return seconds;
}

void BM_FirstStart(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir data;
        const double seconds = launch(data.path());
        if (seconds < 0) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_LaterStart(benchmark::State& state) {
    QTemporaryDir data;
    if (launch(data.path()) < 0) {
        state.SkipWithError("the first start did not show the window");
        return;
    }
    for (auto _ : state) {
        const double seconds = launch(data.path());
        if (seconds < 0) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(BM_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LaterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
