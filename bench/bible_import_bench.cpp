// Importing a full Bible from a verse-per-line file (verses and their index entries) against the same rows
// bulk-inserted by a bare sqlite3 program into the same schema in one transaction.
#include "config/resources.h"
#include "database/database.h"
#include "services/bible_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quorel;

struct Verse {
    std::string book;
    int book_order;
    int chapter;
    int verse;
    std::string text;
};

QTemporaryDir& work_dir() {
    static QTemporaryDir dir;
    return dir;
}

// About 37,000 verses over the 84 books with verse texts of ordinary length and vocabulary.
QString synthetic_vpl() {
    const QString path = work_dir().filePath(QStringLiteral("synthetic_vpl.txt"));
    if (QFileInfo::exists(path)) {
        return path;
    }
    static const char* words[] = {
        "and",     "the",      "of",        "unto",       "LORD",     "God",           "he",       "said",
        "that",    "shall",    "in",        "his",        "them",     "people",        "which",    "house",
        "land",    "children", "Israel",    "king",       "heaven",   "earth",         "before",   "behold",
        "spirit",  "word",     "came",      "mercy",      "truth",    "righteousness", "covenant", "Jerusalem",
        "prophet", "servant",  "glory",     "blessed",    "judgment", "fathers",       "brethren", "grace",
        "peace",   "faith",    "love",      "light",      "darkness", "waters",        "mountain", "city",
        "temple",  "offering", "priest",    "sanctified", "wisdom",   "understanding", "heart",    "soul",
        "life",    "death",    "salvation", "kingdom",    "power",    "hand",          "voice",
    };
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(words)) - 1);
    std::uniform_int_distribution<int> length(12, 40);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the synthetic VPL file");
    }
    const int per_book = 37000 / static_cast<int>(BOOKS.size());
    for (const BibleBook& book : BOOKS) {
        for (int n = 0; n < per_book; ++n) {
            const int chapter = n / 30 + 1;
            const int verse = n % 30 + 1;
            std::string line = std::string(book.code) + " " + std::to_string(chapter) + ":" + std::to_string(verse);
            const int count = length(random);
            for (int w = 0; w < count; ++w) {
                line += ' ';
                line += words[word(random)];
            }
            line += ".\n";
            file.write(line.data(), static_cast<qint64>(line.size()));
        }
    }
    return path;
}

// The generated starter translation when it is there, else the synthetic one.
const QString& vpl_path() {
    static const QString path = [] {
        const QString starter = resources_root() + QStringLiteral("/starter/eng-web_vpl.txt");
        return QFileInfo::exists(starter) ? starter : synthetic_vpl();
    }();
    return path;
}

// The file's verses, parsed once outside any measurement, for the bare program.
const std::vector<Verse>& parsed_verses() {
    static const std::vector<Verse> verses = [] {
        std::map<std::string, std::pair<std::string, int>> table;
        for (std::size_t i = 0; i < BOOKS.size(); ++i) {
            table[BOOKS[i].code] = {BOOKS[i].title, static_cast<int>(i) + 1};
        }
        std::vector<Verse> result;
        QFile file(vpl_path());
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read the VPL file");
        }
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            while (line.endsWith('\n') || line.endsWith('\r')) {
                line.chop(1);
            }
            if (line.startsWith("\xEF\xBB\xBF")) {
                line.remove(0, 3);
            }
            int chapter = 0;
            int verse = 0;
            int consumed = 0;
            char code[4] = {};
            if (std::sscanf(line.constData(), "%3s %d:%d %n", code, &chapter, &verse, &consumed) < 3) {
                continue;
            }
            const auto found = table.find(code);
            if (found == table.end()) {
                continue;
            }
            result.push_back(
                {found->second.first, found->second.second, chapter, verse, line.mid(consumed).toStdString()});
        }
        return result;
    }();
    return verses;
}

// A fresh database file with the schema, for one measured import.
QString fresh_database(int run) {
    const QString path = work_dir().filePath(QStringLiteral("bench-%1.db").arg(run));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(path + suffix);
    }
    Database(path).initialize();
    return path;
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

void BM_ImportVpl(benchmark::State& state) {
    const QString path = vpl_path();
    int run = 0;
    std::int64_t verses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database database(fresh_database(run++));
        BibleService bible(database);
        state.ResumeTiming();
        const qint64 id = bible.import_vpl(path, "World English Bible", "WEB", "en", "Public domain", "eBible.org");
        state.PauseTiming();
        verses = database.one("SELECT COUNT(*) AS n FROM bible_verses WHERE translation_id = ?", {id})->integer("n");
        state.ResumeTiming();
    }
    state.counters["verses"] = static_cast<double>(verses);
}

void BM_BareSqliteBulkInsert(benchmark::State& state) {
    const std::vector<Verse>& verses = parsed_verses();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = fresh_database(1000 + run++).toUtf8();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(db, sqlite3_open(file.constData(), &db));
        check(db, sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000;",
                               nullptr, nullptr, nullptr));
        check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        check(db, sqlite3_exec(db,
                               "INSERT INTO bible_translations (name, abbreviation, language, license_notes, "
                               "source_attribution) VALUES ('World English Bible', 'WEB', 'en', 'Public domain', "
                               "'eBible.org')",
                               nullptr, nullptr, nullptr));
        const sqlite3_int64 translation = sqlite3_last_insert_rowid(db);
        sqlite3_stmt* insert_verse = nullptr;
        sqlite3_stmt* insert_index = nullptr;
        check(db, sqlite3_prepare_v2(db,
                                     "INSERT INTO bible_verses (translation_id, book, book_order, chapter, verse, "
                                     "verse_end, text) VALUES (?, ?, ?, ?, ?, NULL, ?)",
                                     -1, &insert_verse, nullptr));
        check(db, sqlite3_prepare_v2(db,
                                     "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                                     "location) VALUES ('bible', ?, ?, 'WEB', ?, 'Bible', ?)",
                                     -1, &insert_index, nullptr));
        for (const Verse& verse : verses) {
            sqlite3_bind_int64(insert_verse, 1, translation);
            sqlite3_bind_text(insert_verse, 2, verse.book.data(), static_cast<int>(verse.book.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert_verse, 3, verse.book_order);
            sqlite3_bind_int(insert_verse, 4, verse.chapter);
            sqlite3_bind_int(insert_verse, 5, verse.verse);
            sqlite3_bind_text(insert_verse, 6, verse.text.data(), static_cast<int>(verse.text.size()), SQLITE_STATIC);
            check(db, sqlite3_step(insert_verse));
            sqlite3_reset(insert_verse);
            const std::string reference =
                verse.book + " " + std::to_string(verse.chapter) + ":" + std::to_string(verse.verse);
            sqlite3_bind_int64(insert_index, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_text(insert_index, 2, reference.data(), static_cast<int>(reference.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert_index, 3, verse.text.data(), static_cast<int>(verse.text.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert_index, 4, reference.data(), static_cast<int>(reference.size()), SQLITE_STATIC);
            check(db, sqlite3_step(insert_index));
            sqlite3_reset(insert_index);
        }
        sqlite3_finalize(insert_verse);
        sqlite3_finalize(insert_index);
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    state.counters["verses"] = static_cast<double>(verses.size());
}

BENCHMARK(BM_BareSqliteBulkInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImportVpl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Prints the ratio of the two runs after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double import = 0;
        double bare = 0;
        for (const auto& [name, time] : times_) {
            if (name.rfind("BM_ImportVpl", 0) == 0) {
                import = time;
            } else if (name.rfind("BM_BareSqliteBulkInsert", 0) == 0) {
                bare = time;
            }
        }
        if (import > 0 && bare > 0) {
            std::printf("VPL import / bare sqlite3 bulk insert: %.2fx (target at most 1.50x) on %s\n", import / bare,
                        qPrintable(vpl_path()));
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
