// Text recognition of a 20-page image-only PDF through the service's thread pool against the tesseract program
// run page by page on the same 300-dpi images, side by side in one run, with the word recall of both.
#include "config/app_paths.h"
#include "database/database.h"
#include "services/library_service.h"
#include "services/pdf_page_renderer.h"
#include "services/text_recognition_service.h"
#include "support/scanned_pdf.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using quorel::testing::fixture_text;
using quorel::testing::word_recall;

constexpr int PAGES = 20;

struct World {
    QTemporaryDir dir;
    QString pdf;
    QStringList images;  // the pages as 300-dpi grey PNG files
    QString expected;    // every page's text
    std::unique_ptr<quorel::AppPaths> paths;
    std::unique_ptr<quorel::Database> db;
    std::unique_ptr<quorel::LibraryService> library;
    std::unique_ptr<quorel::TextRecognitionService> recognition;
    qint64 document = 0;

    World() {
        pdf = dir.filePath(QStringLiteral("scan.pdf"));
        QList<quorel::testing::FixturePage> pages;
        for (int i = 0; i < PAGES; ++i) {
            pages.append({fixture_text(i)});
            expected += fixture_text(i) + QLatin1Char('\n');
        }
        quorel::testing::write_fixture_pdf(pdf, pages);
        const quorel::PdfRenderSource source(pdf);
        quorel::PdfPageRenderer renderer(source);
        for (int i = 0; i < PAGES; ++i) {
            const quorel::GreyPage page = renderer.render(i, 300, quorel::TextRecognitionService::MAX_PAGE_PIXELS);
            QImage image(page.pixels.data(), page.width, page.height, page.stride, QImage::Format_Grayscale8);
            const int dots_per_metre = qRound(300 / 0.0254);
            image.setDotsPerMeterX(dots_per_metre);
            image.setDotsPerMeterY(dots_per_metre);
            images.append(dir.filePath(QStringLiteral("page-%1.png").arg(i + 1, 2, 10, QLatin1Char('0'))));
            image.save(images.last());
        }
        paths = std::make_unique<quorel::AppPaths>(dir.filePath(QStringLiteral("data")));
        paths->ensure();
        db = std::make_unique<quorel::Database>(paths->database());
        db->initialize();
        library = std::make_unique<quorel::LibraryService>(*db, *paths);
        recognition = std::make_unique<quorel::TextRecognitionService>(*db, *library);
        document = library->import_document(pdf).id;
    }
};

World* world = nullptr;

void BM_TesseractProgramPageByPage(benchmark::State& state) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (program.isEmpty()) {
        state.SkipWithError("the tesseract program is missing (package tesseract-ocr)");
        return;
    }
    // Argument 1: the program limited to one OpenMP thread per page, as each engine of the pool runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (state.range(0) == 1) {
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    }
    double recall = 0;
    for (auto _ : state) {
        QString text;
        const auto start = std::chrono::steady_clock::now();
        for (const QString& image : world->images) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(program, {image, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng"),
                                    QStringLiteral("--dpi"), QStringLiteral("300")});
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                state.SkipWithError("tesseract failed");
                return;
            }
            text += QString::fromUtf8(process.readAllStandardOutput());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        recall = word_recall(world->expected, text);
    }
    state.counters["pages_per_second"] = benchmark::Counter(PAGES * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["word_recall"] = recall;
}

void BM_RecognitionServicePool(benchmark::State& state) {
    quorel::RecognitionOptions options;
    options.threads = static_cast<int>(state.range(0));
    double recall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world->recognition->recognise(world->document, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.PauseTiming();
        QString text;
        for (const quorel::Row& chunk : world->library->document_chunks(world->document)) {
            text += chunk.text(QStringLiteral("chunk_text")) + QLatin1Char(' ');
        }
        recall = word_recall(world->expected, text);
        state.ResumeTiming();
    }
    state.counters["pages_per_second"] = benchmark::Counter(PAGES * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["word_recall"] = recall;
}

}  // namespace

BENCHMARK(BM_TesseractProgramPageByPage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RecognitionServicePool)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World shared;
    world = &shared;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
