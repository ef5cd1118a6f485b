// First-start installation of the starter collection against a bare sqlite3 insertion of the same verse rows
// and index rows (the dominant cost), side by side; the steps of the install are timed one by one as counters.
//
// Needs the generated starter Bibles (target quorel_starter_resources).

#include "app/starter_installer.h"
#include "config/app_paths.h"
#include "config/resources.h"
#include "database/database.h"
#include "services/bible_service.h"
#include "services/curriculum_service.h"
#include "services/starter_library_service.h"
#include "services/starter_seeds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quorel::AppPaths;
using quorel::Database;

struct Verse {
    int book_order;
    std::string book;
    int chapter;
    int verse;
    std::string text;
    std::string reference;
};

QString starter_file(const QString& name) {
    return QDir(quorel::resources_root()).filePath(QStringLiteral("starter/") + name);
}

// The verse rows exactly as the installer stores them, parsed once outside the timed region.
std::vector<Verse> parse_vpl(const QString& path) {
    std::vector<Verse> verses;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return verses;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int space = line.indexOf(' ');
        const int colon = line.indexOf(':', space);
        const int gap = line.indexOf(' ', colon);
        if (space != 3 || colon < 0 || gap < 0) {
            continue;
        }
        const QString code = QString::fromLatin1(line.left(3));
        const int position = quorel::book_position(code);
        Verse verse{position,
                    quorel::BOOKS[position - 1].title,
                    line.mid(4, colon - 4).toInt(),
                    line.mid(colon + 1, gap - colon - 1).toInt(),
                    line.mid(gap + 1).toStdString(),
                    {}};
        verse.reference = verse.book + ' ' + std::to_string(verse.chapter) + ':' + std::to_string(verse.verse);
        verses.push_back(std::move(verse));
    }
    return verses;
}

struct Fresh {
    QTemporaryDir dir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Database> db;
    Fresh() {
        paths = std::make_unique<AppPaths>(dir.filePath(QStringLiteral("data")));
        paths->ensure();
        db = std::make_unique<Database>(paths->database());
        db->initialize();
    }
};

bool starter_files_present(benchmark::State& state) {
    if (QFileInfo::exists(starter_file(quorel::WEB_VPL_FILE)) &&
        QFileInfo::exists(starter_file(quorel::KJV_VPL_FILE))) {
        return true;
    }
    state.SkipWithError("the generated starter Bibles are missing (build quorel_starter_resources)");
    return false;
}

void BM_StarterInstall(benchmark::State& state) {
    if (!starter_files_present(state)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        quorel::StarterInstaller starter(*fresh->db, *fresh->paths);
        state.ResumeTiming();
        benchmark::DoNotOptimize(starter.install());
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StarterInstall)->Unit(benchmark::kMillisecond)->Iterations(3);

void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "sqlite3 error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The same translation, verse and index rows written with nothing but prepared sqlite3 statements in one
// transaction each, as the installer's Bible import does.
void bare_insert(sqlite3* db, const std::vector<Verse>& verses, const char* abbreviation) {
    run(db, "BEGIN");
    sqlite3_stmt* translation = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO bible_translations (name, abbreviation) VALUES (?, ?)", -1, &translation,
                       nullptr);
    sqlite3_bind_text(translation, 1, abbreviation, -1, SQLITE_STATIC);
    sqlite3_bind_text(translation, 2, abbreviation, -1, SQLITE_STATIC);
    sqlite3_step(translation);
    sqlite3_finalize(translation);
    const sqlite3_int64 translation_id = sqlite3_last_insert_rowid(db);

    sqlite3_stmt* verse_insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO bible_verses (translation_id, book, book_order, chapter, verse, text) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &verse_insert, nullptr);
    sqlite3_stmt* index_insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                       "VALUES ('bible', ?, ?, ?, ?, 'Bible', ?)",
                       -1, &index_insert, nullptr);
    for (const Verse& verse : verses) {
        sqlite3_bind_int64(verse_insert, 1, translation_id);
        sqlite3_bind_text(verse_insert, 2, verse.book.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(verse_insert, 3, verse.book_order);
        sqlite3_bind_int(verse_insert, 4, verse.chapter);
        sqlite3_bind_int(verse_insert, 5, verse.verse);
        sqlite3_bind_text(verse_insert, 6, verse.text.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(verse_insert);
        sqlite3_reset(verse_insert);
        const sqlite3_int64 verse_id = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(index_insert, 1, verse_id);
        sqlite3_bind_text(index_insert, 2, verse.reference.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(index_insert, 3, abbreviation, -1, SQLITE_STATIC);
        sqlite3_bind_text(index_insert, 4, verse.text.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(index_insert, 5, verse.reference.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(index_insert);
        sqlite3_reset(index_insert);
    }
    sqlite3_finalize(verse_insert);
    sqlite3_finalize(index_insert);
    run(db, "COMMIT");
}

void BM_BareSqliteVerseInsert(benchmark::State& state) {
    if (!starter_files_present(state)) {
        return;
    }
    const auto web = parse_vpl(starter_file(quorel::WEB_VPL_FILE));
    const auto kjv = parse_vpl(starter_file(quorel::KJV_VPL_FILE));
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        sqlite3* db = nullptr;
        sqlite3_open(fresh->paths->database().toUtf8().constData(), &db);
        run(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;");
        state.ResumeTiming();
        bare_insert(db, web, "WEB");
        bare_insert(db, kjv, "KJV");
        state.PauseTiming();
        sqlite3_close(db);
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["verses"] = static_cast<double>(web.size() + kjv.size());
}
BENCHMARK(BM_BareSqliteVerseInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

// The install's steps in its own order, each timed; the counters are milliseconds per step.
void BM_StarterInstallSteps(benchmark::State& state) {
    if (!starter_files_present(state)) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::map<std::string, double> totals;
    auto timed = [&](const char* name, auto&& step) {
        const auto start = Clock::now();
        step();
        totals[name] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        Database& db = *fresh->db;
        state.ResumeTiming();
        quorel::BibleService bibles(db);
        timed("web_ms", [&] {
            bibles.import_vpl(starter_file(quorel::WEB_VPL_FILE), "WEB", "WEB", "English", "licence", "source");
        });
        timed("kjv_ms", [&] {
            bibles.import_vpl(starter_file(quorel::KJV_VPL_FILE), "KJV", "KJV", "English", "licence", "source");
        });
        timed("records_ms", [&] {
            quorel::seed_fathers(db);
            quorel::seed_councils(db);
            quorel::seed_timeline(db);
            quorel::seed_maps(db);
            quorel::seed_research(db, std::nullopt);
        });
        timed("curriculum_ms", [&] { quorel::CurriculumService(db).install(); });
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    for (const auto& [name, total] : totals) {
        state.counters[name] = total / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_StarterInstallSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
