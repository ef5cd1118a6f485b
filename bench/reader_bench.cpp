// The document viewer over r-doc-pdf's fullrefman.pdf (2,415 pages): the time from building the viewer to its
// first painted screen, and to the whole text filled in and laid out (Qt lays a long text out in steps between
// events, so the window keeps answering meanwhile). QUOREL_BENCH_LIBRARY keeps the imported
// library in a named folder and reuses it on the next run.
#include "config/app_paths.h"
#include "database/database.h"
#include "services/library_service.h"
#include "ui/components/search_field.h"
#include "ui/pages/reader/document_viewer.h"
#include "ui/theme/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const QString MANUAL = QStringLiteral("/usr/share/R/doc/manual/fullrefman.pdf");

struct Library {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<quorel::AppPaths> paths;
    std::unique_ptr<quorel::Database> db;
    std::unique_ptr<quorel::LibraryService> service;
    qint64 document_id = 0;
};

Library& library() {
    static Library built = [] {
        Library l;
        QString root = qEnvironmentVariable("QUOREL_BENCH_LIBRARY");
        if (root.isEmpty()) {
            l.dir = std::make_unique<QTemporaryDir>();
            root = l.dir->path();
        }
        l.paths = std::make_unique<quorel::AppPaths>(root);
        l.paths->ensure();
        l.db = std::make_unique<quorel::Database>(l.paths->database());
        l.db->initialize();
        l.service = std::make_unique<quorel::LibraryService>(*l.db, *l.paths);
        if (const auto row = l.db->one(QStringLiteral("SELECT id FROM documents WHERE source_path = ?"),
                                       {QFileInfo(MANUAL).absoluteFilePath()})) {
            l.document_id = row->integer(QStringLiteral("id"));
        } else {
            const auto start = std::chrono::steady_clock::now();
            l.document_id = l.service->import_document(MANUAL).id;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "imported %s in %.1f s\n", qPrintable(MANUAL), took.count());
        }
        const qint64 chunks =
            l.db->one(QStringLiteral("SELECT COUNT(*) AS n FROM document_chunks WHERE document_id = ?"),
                      {l.document_id})
                ->integer(QStringLiteral("n"));
        std::fprintf(stderr, "document %lld: %lld chunks\n", static_cast<long long>(l.document_id),
                     static_cast<long long>(chunks));
        return l;
    }();
    return built;
}

std::unique_ptr<quorel::DocumentViewer> shown_viewer(Library& l) {
    auto viewer = std::make_unique<quorel::DocumentViewer>(*l.service, l.document_id, nullptr);
    viewer->resize(1100, 820);
    viewer->show();
    viewer->repaint();  // paints synchronously: the first screen is on the backing store
    return viewer;
}

// From building the viewer to its first painted screen.
void BM_ReaderFirstScreen(benchmark::State& state) {
    Library& l = library();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto viewer = shown_viewer(l);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["first_blocks"] =
            viewer->findChild<QTextBrowser*>(QStringLiteral("Reader"))->document()->blockCount();
        state.PauseTiming();
        viewer.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// From building the viewer to the whole text in the document and laid out, with the event loop running
// between fill slices as it does in the window.
void BM_ReaderFullRender(benchmark::State& state) {
    Library& l = library();
    qint64 longest_slice = 0;
    double filled_ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto viewer = shown_viewer(l);
        QElapsedTimer slice;
        while (!viewer->filled()) {
            slice.start();
            QCoreApplication::processEvents();
            longest_slice = std::max(longest_slice, slice.elapsed());
        }
        filled_ms = static_cast<double>(clock.elapsed());
        const QSizeF size =
            viewer->findChild<QTextBrowser*>(QStringLiteral("Reader"))->document()->documentLayout()->documentSize();
        viewer->repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["characters"] =
            viewer->findChild<QTextBrowser*>(QStringLiteral("Reader"))->document()->characterCount();
        state.counters["height_px"] = size.height();
        state.PauseTiming();
        viewer.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_event_ms"] = static_cast<double>(longest_slice);
    state.counters["all_text_in_ms"] = filled_ms;  // the last slice, before the layout is finished
}

// Find of a word that occurs only near the end, right after opening (the rest of the text is filled first).
void BM_ReaderFindNearEnd(benchmark::State& state) {
    Library& l = library();
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = shown_viewer(l);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        viewer->findChild<quorel::SearchField*>()->setText(QStringLiteral("zapsmall"));
        viewer->find_previous();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        viewer.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    quorel::apply_theme(app, QStringLiteral("dark"));
    library();
    benchmark::RegisterBenchmark("BM_ReaderFirstScreen", BM_ReaderFirstScreen)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_ReaderFullRender", BM_ReaderFullRender)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_ReaderFindNearEnd", BM_ReaderFindNearEnd)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
