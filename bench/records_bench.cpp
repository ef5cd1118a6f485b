// Filtering the Church Fathers table as the user types, with 5,000 records in the library.
#include "database/database.h"
#include "services/structured_data_service.h"
#include "ui/components/search_field.h"
#include "ui/pages/records/structured_records_page.h"
#include "ui/tasks/task_runner.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int RECORDS = 5000;

const QStringList WORKS{
    QStringLiteral("First Epistle to the Corinthians"),
    QStringLiteral("Epistles of the shorter recension"),
    QStringLiteral("Epistle to the Philippians"),
    QStringLiteral("Epistle to Diognetus"),
    QStringLiteral("Fragments and testimonies"),
    QStringLiteral("Teaching of the Twelve Apostles"),
    QStringLiteral("Apologies and Dialogue"),
    QStringLiteral("Against Heresies"),
    QStringLiteral("Church History"),
    QStringLiteral("On the Incarnation"),
    QStringLiteral("Catechetical Lectures"),
    QStringLiteral("On the Holy Spirit"),
    QStringLiteral("Theological Orations"),
    QStringLiteral("On the Trinity"),
    QStringLiteral("Confessions and City of God"),
    QStringLiteral("Exposition of the Orthodox Faith"),
};

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<quorel::Database> db;
    std::unique_ptr<quorel::StructuredDataService> fathers;
};

Library& library() {
    static Library built = [] {
        Library l;
        l.db = std::make_unique<quorel::Database>(l.dir.filePath(QStringLiteral("records_bench.db")));
        l.db->initialize();
        l.fathers = std::make_unique<quorel::StructuredDataService>(*l.db, QStringLiteral("fathers"));
        for (int i = 0; i < RECORDS; ++i) {
            l.fathers->create({{QStringLiteral("author"), QStringLiteral("Author %1").arg(i)},
                               {QStringLiteral("work"), QStringLiteral("%1, book %2").arg(WORKS.at(i % 16)).arg(i)},
                               {QStringLiteral("date_range"), QStringLiteral("c. %1").arg(100 + i % 700)},
                               {QStringLiteral("authenticity_status"), QStringLiteral("Authentic")},
                               {QStringLiteral("theological_topics"), QStringLiteral("Trinity, grace, church")},
                               {QStringLiteral("english_translation"), QStringLiteral("A passage of the work.")}});
        }
        return l;
    }();
    return built;
}

const QStringList COLUMNS{QStringLiteral("author"), QStringLiteral("work"), QStringLiteral("date_range"),
                          QStringLiteral("authenticity_status"), QStringLiteral("theological_topics")};

// Each iteration types the other of two filters, so every iteration refills the table.
void filter_between(benchmark::State& state, const QString& first, const QString& second) {
    quorel::TaskRunner tasks;
    quorel::StructuredRecordsPage page(*library().fathers, tasks, QStringLiteral("Church Fathers"), QString(), COLUMNS);
    page.resize(1300, 900);
    page.show();
    auto* filter = page.findChild<quorel::SearchField*>();
    auto* table = page.findChild<QTableView*>(QStringLiteral("RecordsTable"));
    bool flip = false;
    for (auto _ : state) {
        filter->setText(flip ? first : second);
        flip = !flip;
        benchmark::DoNotOptimize(table->model()->rowCount());
    }
    state.counters["rows"] = table->model()->rowCount();
}

}  // namespace

// About one record in sixteen matches.
static void BM_FilterFathers_Narrow(benchmark::State& state) {
    filter_between(state, QStringLiteral("Incarnation"), QStringLiteral("Catechetical"));
}
BENCHMARK(BM_FilterFathers_Narrow)->Unit(benchmark::kMillisecond);

// Every record matches (the shared topics).
static void BM_FilterFathers_Everything(benchmark::State& state) {
    filter_between(state, QStringLiteral("Trinity"), QStringLiteral("grace"));
}
BENCHMARK(BM_FilterFathers_Everything)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
