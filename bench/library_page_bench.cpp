// The Library page over 10,000 documents and the installed curriculum: a full refresh, and one filter
// keystroke (the field's text changes by one character, which refreshes the table).
// QUOREL_BENCH_DOCUMENTS changes the number of documents.
#include "config/app_paths.h"
#include "database/database.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "ui/components/search_field.h"
#include "ui/pages/library/library_page.h"
#include "ui/tasks/task_runner.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QStringList AUTHORS{QStringLiteral("Augustine of Hippo"),       QStringLiteral("John Calvin"),
                          QStringLiteral("Athanasius of Alexandria"), QStringLiteral("Thomas Aquinas"),
                          QStringLiteral("Gregory of Nyssa"),         QStringLiteral("Martin Luther"),
                          QStringLiteral("John Chrysostom"),          QStringLiteral("Basil of Caesarea"),
                          QStringLiteral("Anselm of Canterbury"),     QStringLiteral("Bede")};

struct World {
    QTemporaryDir dir;
    std::unique_ptr<quorel::AppPaths> paths;
    std::unique_ptr<quorel::Database> db;
    std::unique_ptr<quorel::LibraryService> library;
    std::unique_ptr<quorel::CurriculumService> curriculum;
    std::unique_ptr<quorel::TaskRunner> tasks;
    std::unique_ptr<quorel::LibraryPage> page;

    int rows() const { return page->findChild<QTableView*>(QStringLiteral("LibraryTable"))->model()->rowCount(); }
};

// The world lives until main() ends it, before the application: its page is a widget, which must not outlive
// the QApplication (as a static it would, and crash the program's exit).
std::unique_ptr<World>& world_holder() {
    static std::unique_ptr<World> held;
    return held;
}

World& world() {
    std::unique_ptr<World>& held = world_holder();
    if (!held) {
        held = std::make_unique<World>();
        World& w = *held;
        const int wanted = qEnvironmentVariableIsSet("QUOREL_BENCH_DOCUMENTS")
                               ? qEnvironmentVariableIntValue("QUOREL_BENCH_DOCUMENTS")
                               : 10000;
        w.paths = std::make_unique<quorel::AppPaths>(w.dir.path());
        w.paths->ensure();
        w.db = std::make_unique<quorel::Database>(w.paths->database());
        w.db->initialize();
        w.curriculum = std::make_unique<quorel::CurriculumService>(*w.db);
        w.curriculum->install();
        w.db->connect([&](quorel::Connection& connection) {
            quorel::Statement& insert = connection.prepare(QStringLiteral(
                "INSERT INTO documents (title, author, document_type, source_path, imported_at, page_count, tags, "
                "collection_name, file_hash, missing, ocr_suspected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < wanted; ++i) {
                const QString author = AUTHORS[i % AUTHORS.size()];
                insert.bind(
                    {QStringLiteral("Treatise %1 on grace and nature").arg(i), author,
                     i % 3 == 0 ? QStringLiteral("PDF") : QStringLiteral("Text"),
                     QStringLiteral("/library/originals/treatise-%1.pdf").arg(i), QStringLiteral("2024-01-01 00:00:00"),
                     40 + i % 300, i % 7 == 0 ? QStringLiteral("patristics, grace") : QString(),
                     QStringLiteral("Collection %1").arg(i % 12), QStringLiteral("%1").arg(i, 64, 10, QChar('0')),
                     i % 50 == 0 ? 1 : 0, i % 90 == 0 ? 1 : 0});
                insert.run();
            }
        });
        w.library = std::make_unique<quorel::LibraryService>(*w.db, *w.paths);
        w.tasks = std::make_unique<quorel::TaskRunner>();
        w.page = std::make_unique<quorel::LibraryPage>(*w.library, *w.curriculum, *w.tasks);
        w.page->resize(1200, 800);
        w.page->show();
        w.page->refresh();
        QApplication::processEvents();
    }
    return *held;
}

void BM_LibraryRefresh(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        w.page->refresh();
        QApplication::processEvents();  // the layout and paint of the new rows
    }
    state.counters["rows"] = w.rows();
}
BENCHMARK(BM_LibraryRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One keystroke in the filter: alternately typing and deleting the last character of `text`.
void keystroke(benchmark::State& state, const QString& text) {
    World& w = world();
    auto* field = w.page->findChild<quorel::SearchField*>();
    field->setText(text.chopped(1));
    QApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        field->setText(typed ? text.chopped(1) : text);
        typed = !typed;
        QApplication::processEvents();
    }
    state.counters["rows"] = w.rows();
    field->clear();
}

void BM_FilterKeystrokeNarrow(benchmark::State& state) { keystroke(state, QStringLiteral("Treatise 1234")); }
BENCHMARK(BM_FilterKeystrokeNarrow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FilterKeystrokeAuthor(benchmark::State& state) { keystroke(state, QStringLiteral("Calvin")); }
BENCHMARK(BM_FilterKeystrokeAuthor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first letters typed match nearly everything, which is the refresh again.
void BM_FilterKeystrokeBroad(benchmark::State& state) { keystroke(state, QStringLiteral("tr")); }
BENCHMARK(BM_FilterKeystrokeBroad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world_holder().reset();
    return 0;
}
