// Damaged and hostile input for every file the library reads from the user: Bible and record datasets, content
// packs, backup archives and the settings file. Each case must either succeed or fail with an InvalidInput (or
// one of its kinds) carrying a finished sentence, and a failure must leave the database and the data folder as
// they were. The mutations are deterministic (fixed seeds), so a failure names a reproducible case.
#include "archive/zip_archive.h"
#include "backup/backup_service.h"
#include "config/database_error.h"
#include "config/errors.h"
#include "config/settings_store.h"
#include "services/bible_service.h"
#include "services/content_pack_service.h"
#include "services/dataset_reader.h"
#include "services/structured_data_service.h"
#include "support/file_bytes.h"
#include "support/scoped_temp_path.h"
#include "support/temp_library.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <chrono>
#include <functional>
#include <random>
#include <typeinfo>

namespace quorel {
namespace {

using json = nlohmann::ordered_json;
using testing::fixture;
using testing::TempLibrary;
using namespace std::chrono_literals;

using quorel::testing::read_bytes;
using quorel::testing::write_bytes;

// ---- What a failure must leave alone ------------------------------------------------------------------------

// Row counts and highest row ids of every table an import or restore writes, and the index size.
QString database_fingerprint(const Database& db) {
    static const char* const tables[] = {
        "bible_translations", "bible_verses", "fathers_records",   "councils",
        "timeline_events",    "map_places",   "reading_resources", "reading_audio_resources",
        "app_meta",           "notes",        "search_index"};
    QStringList columns;
    for (const char* table : tables) {
        columns << QStringLiteral("(SELECT COUNT(*) || '/' || IFNULL(MAX(rowid), 0) FROM %1) AS %1").arg(table);
    }
    // One statement, so one connection, per fingerprint.
    const Row row = *db.one(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
    QStringList parts;
    for (const char* table : tables) {
        parts << QStringLiteral("%1=%2").arg(table, row.text(QString::fromLatin1(table)));
    }
    return parts.join(u' ');
}

// Every file of the data folder with a digest of its bytes; the live database files (whose pages a rolled-back
// transaction may touch) and the logs are left out.
QMap<QString, QByteArray> folder_fingerprint(const AppPaths& paths, const QString& root) {
    QMap<QString, QByteArray> files;
    const QString database = QFileInfo(paths.database()).absoluteFilePath();
    const QString logs = QFileInfo(paths.logs()).absoluteFilePath();
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        if (path.startsWith(database) || path.startsWith(logs + u'/')) {
            continue;
        }
        files.insert(QDir(root).relativeFilePath(path),
                     QCryptographicHash::hash(read_bytes(path), QCryptographicHash::Sha1).toHex());
    }
    return files;
}

// A sentence for the user: not empty, no library exception tags, and ending like a sentence (a few messages of
// the product are fixed texts without a full stop).
bool finished_sentence(const QString& message) {
    const QString text = message.trimmed();
    if (text.isEmpty() || text.contains(QLatin1String("json.exception")) || text.contains(QLatin1String("std::")) ||
        text.contains(QLatin1String("basic_string"))) {
        return false;
    }
    static const QString endings = QStringLiteral(".!?\u201D\"");
    if (endings.contains(text.back())) {
        return true;
    }
    // The database's own text for a constraint the data violates is passed on as it is.
    return text.endsWith(QLatin1String("cannot be blank")) || text.contains(QLatin1String("Required field(s): ")) ||
           text.contains(QLatin1String("constraint failed: "));
}

// How one call ended.
struct Outcome {
    bool succeeded = false;
    QString message;     // of an InvalidInput
    std::string escape;  // any other exception: its type and text
};

template <typename Call>
Outcome attempt(Call&& call) {
    try {
        call();
        return {true, {}, {}};
    } catch (const InvalidInput& error) {
        return {false, error.message(), {}};
    } catch (const DatabaseError& error) {
        return {false, {}, "DatabaseError: " + error.message().toStdString()};
    } catch (const std::exception& error) {
        return {false, {}, std::string(typeid(error).name()) + ": " + error.what()};
    } catch (...) {
        return {false, {}, "unknown exception"};
    }
}

// ---- Mutations ------------------------------------------------------------------------------------------------

const QByteArray BAD_SEQUENCES[] = {
    QByteArray("\0", 1),  // NUL
    "\r",                 // stray carriage return
    "\xEF\xBB\xBF",       // byte-order mark in the middle
    "\xFF",               // never valid in UTF-8
    "\xC3",               // a lead byte without its continuation
    "\x80",               // a lone continuation byte
    "\xC0\xAF",           // overlong "/"
    "\xED\xA0\x80",       // an encoded surrogate
    "\xF4\x90\x80\x80",   // beyond U+10FFFF
    "\"",                 // an unbalanced quote
    "\",\"",              // quotes around a separator
    "\n",                 // an extra line break
    ",,,,",               // extra cells
    "{[",                 // unbalanced brackets
};

// One random byte-level change; `what` describes it.
QByteArray mutate_bytes(const QByteArray& input, std::mt19937& rng, std::string& what) {
    QByteArray bytes = input;
    const auto pick = [&](qsizetype bound) {
        return bound <= 0 ? qsizetype(0) : static_cast<qsizetype>(rng() % static_cast<quint32>(bound));
    };
    switch (rng() % 6) {
        case 0: {
            const qsizetype at = pick(bytes.size());
            bytes.truncate(at);
            what = "truncated at " + std::to_string(at);
            break;
        }
        case 1: {
            const int flips = 1 + static_cast<int>(rng() % 4);
            what = "bit flips at";
            for (int i = 0; i < flips && !bytes.isEmpty(); ++i) {
                const qsizetype at = pick(bytes.size());
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
                what += " " + std::to_string(at);
            }
            break;
        }
        case 2:
        case 3: {
            const QByteArray& sequence = BAD_SEQUENCES[rng() % std::size(BAD_SEQUENCES)];
            const qsizetype at = pick(bytes.size() + 1);
            bytes.insert(at, sequence);
            what = "inserted " + QByteArray(sequence).toHex().toStdString() + " at " + std::to_string(at);
            break;
        }
        case 4: {
            const qsizetype at = pick(bytes.size());
            const qsizetype length = 1 + pick(16);
            bytes.remove(at, length);
            what = "removed " + std::to_string(length) + " at " + std::to_string(at);
            break;
        }
        default: {
            const qsizetype at = pick(bytes.size());
            const qsizetype length = 1 + pick(64);
            bytes.insert(at, bytes.mid(at, length));
            what = "repeated " + std::to_string(length) + " at " + std::to_string(at);
            break;
        }
    }
    return bytes;
}

json deep_nesting(int depth) {
    const std::string text =
        std::string(static_cast<size_t>(depth), '[') + "\"core\"" + std::string(static_cast<size_t>(depth), ']');
    return json::parse(text);
}

// Values of the wrong shape for any place in a document.
json wrong_value(std::mt19937& rng) {
    switch (rng() % 14) {
        case 0:
            return 42;
        case 1:
            return -1.5;
        case 2:
            return nullptr;
        case 3:
            return true;
        case 4:
            return "";
        case 5:
            return std::string(100000, 'x');
        case 6:
            return json::parse("[[1, [2, [3]]], {\"a\": null}]");
        case 7:
            return json::object();
        case 8:
            return json::parse(R"({"a": {"b": [null, {"c": 1}]}})");
        case 9:
            return deep_nesting(300);
        case 10:
            return 1e308;
        case 11:
            return std::numeric_limits<std::uint64_t>::max();
        case 12:
            return std::numeric_limits<std::int64_t>::min();
        default:
            return "   \t ";
    }
}

void collect_nodes(json& node, std::vector<json*>& nodes) {
    nodes.push_back(&node);
    if (node.is_structured()) {
        for (json& child : node) {
            collect_nodes(child, nodes);
        }
    }
}

// The document with one node (possibly the whole) replaced by a value of the wrong shape.
json mutate_shape(const json& input, std::mt19937& rng, std::string& what) {
    json document = input;
    std::vector<json*> nodes;
    collect_nodes(document, nodes);
    const size_t at = rng() % nodes.size();
    json replacement = wrong_value(rng);
    what = "node " + std::to_string(at) + " := " + replacement.dump().substr(0, 40);
    *nodes[at] = std::move(replacement);
    return document;
}

// Every scalar of the document (keys kept) replaced by `value`.
json replace_scalars(const json& input, const json& value) {
    if (input.is_object()) {
        json out = json::object();
        for (auto it = input.begin(); it != input.end(); ++it) {
            out[it.key()] = replace_scalars(it.value(), value);
        }
        return out;
    }
    if (input.is_array()) {
        json out = json::array();
        for (const json& item : input) {
            out.push_back(replace_scalars(item, value));
        }
        return out;
    }
    return value;
}

const QByteArray FAR_TOO_DEEP = QByteArray(100000, '[') + QByteArray(100000, ']');

// Fixed documents of the wrong shape that every JSON reader must refuse or accept cleanly.
std::vector<std::pair<std::string, QByteArray>> shape_cases(const json& valid) {
    std::vector<std::pair<std::string, QByteArray>> cases = {
        {"empty file", ""},
        {"only a BOM", "\xEF\xBB\xBF"},
        {"top-level null", "null"},
        {"top-level number", "12"},
        {"top-level string", "\"records\""},
        {"list of lists", "[[1, 2], [3]]"},
        {"list of nulls", "[null, null]"},
        {"records is an object", R"({"records": {"book": "John"}, "name": "x", "readings": {"slug": "x"}})"},
        {"records is null", R"({"records": null, "readings": null, "name": null})"},
        {"huge number", "[{\"chapter\": 1e999}]"},
        {"deep nesting", QByteArray::fromStdString(deep_nesting(500).dump())},
        {"unclosed", "{\"records\": [{\"book\": \"John\""},
        {"NUL inside", QByteArray("{\"records\": [{\"book\": \"Jo\0hn\"}]}", 31)},
        {"escaped NUL", R"({"records": [{"book": "Jo\u0000hn", "chapter": 1, "verse": 1, "text": "t"}]})"},
        {"lone surrogate escape", R"({"name": "\ud800", "records": [{"book": "\udc00"}]})"},
        // Far deeper than any real file: turning such a value into text would overflow the stack.
        {"nested 100000 deep", "{\"name\": \"x\", \"theme\": " + FAR_TOO_DEEP + ", \"records\": [{\"book\": " +
                                   FAR_TOO_DEEP + "}], \"readings\": [{\"slug\": " + FAR_TOO_DEEP + "}]}"},
    };
    for (const json& value : {json(nullptr), json(7), json(json::array({json::array()})), json("")}) {
        cases.emplace_back("every value " + value.dump(),
                           QByteArray::fromStdString(replace_scalars(valid, value).dump()));
    }
    return cases;
}

// ---- The check every case goes through --------------------------------------------------------------------------

class Robustness : public ::testing::Test {
protected:
    // Runs `call`; a failure must be a clear InvalidInput that left the database and the data folder unchanged.
    Outcome check(const std::string& label, const std::function<void()>& call) {
        const QString db_before = database_fingerprint(lib.db());
        const auto folder_before = folder_fingerprint(lib.paths(), lib.root());
        const Outcome outcome = attempt(call);
        if (!outcome.succeeded) {
            EXPECT_EQ(outcome.escape, "") << label;
            if (outcome.escape.empty()) {
                EXPECT_TRUE(finished_sentence(outcome.message)) << label << ": " << outcome.message.toStdString();
            }
            EXPECT_EQ(database_fingerprint(lib.db()), db_before) << label;
            EXPECT_TRUE(folder_fingerprint(lib.paths(), lib.root()) == folder_before) << label;
        }
        return outcome;
    }

    // Writes the input outside the data folder and returns its path.
    QString input(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(inputs.path()).filePath(name);
        write_bytes(path, bytes);
        return path;
    }

    QString next_abbreviation() { return QStringLiteral("M%1").arg(++imports); }

    TempLibrary lib;
    QTemporaryDir inputs;
    int imports = 0;
};

// ---- Datasets ---------------------------------------------------------------------------------------------------

class DatasetRobustness : public Robustness {
protected:
    // One mutated dataset file through every importer that reads its format.
    void import_everywhere(const std::string& label, const QString& suffix, const QByteArray& bytes) {
        const QString path = input(QStringLiteral("case.") + suffix, bytes);
        if (suffix == QLatin1String("vpl")) {
            check(label + " [vpl]",
                  [&] { BibleService(lib.db()).import_vpl(path, "Mutant", next_abbreviation(), "en", "PD", "Test"); });
            return;
        }
        check(label + " [reader]", [&] { rows_from_file(path); });
        check(label + " [bible]",
              [&] { BibleService(lib.db()).import_file(path, "Mutant", next_abbreviation(), "en", "PD", "Test"); });
        for (const char* kind : {"fathers", "timeline", "map"}) {
            check(label + " [" + kind + "]", [&] {
                const RecordImportResult result = StructuredDataService(lib.db(), kind).import_file(path);
                for (const QString& line : result.errors) {
                    EXPECT_TRUE(line.startsWith(QLatin1String("Row ")) && finished_sentence(line.section(": ", 1)))
                        << label << " [" << kind << "]: " << line.toStdString();
                }
            });
        }
    }

    void mutate_file(const QString& fixture_name, const QString& suffix, unsigned seed, int rounds) {
        const QByteArray original = read_bytes(fixture(fixture_name));
        ASSERT_FALSE(original.isEmpty());
        std::mt19937 rng(seed);
        for (int round = 0; round < rounds; ++round) {
            std::string what;
            const QByteArray bytes = mutate_bytes(original, rng, what);
            import_everywhere(fixture_name.toStdString() + " #" + std::to_string(round) + " " + what, suffix, bytes);
        }
    }

    void mutate_json(const QString& fixture_name, unsigned seed, int rounds) {
        const QByteArray original = read_bytes(fixture(fixture_name));
        const json valid = json::parse(original.constData(), original.constData() + original.size());
        std::mt19937 rng(seed);
        for (int round = 0; round < rounds; ++round) {
            std::string what;
            const json document = mutate_shape(valid, rng, what);
            import_everywhere(fixture_name.toStdString() + " shape #" + std::to_string(round) + " " + what,
                              QStringLiteral("json"), QByteArray::fromStdString(document.dump()));
        }
        for (const auto& [label, bytes] : shape_cases(valid)) {
            import_everywhere(fixture_name.toStdString() + " " + label, QStringLiteral("json"), bytes);
        }
    }
};

TEST_F(DatasetRobustness, MutatedCsvDatasets) {
    mutate_file(QStringLiteral("datasets/bible_quoted.csv"), QStringLiteral("csv"), 1101, 40);
    mutate_file(QStringLiteral("datasets/fathers_three_rows.csv"), QStringLiteral("csv"), 1102, 30);
}

TEST_F(DatasetRobustness, MutatedJsonDatasets) {
    mutate_file(QStringLiteral("datasets/bible_verses.json"), QStringLiteral("json"), 2101, 30);
    mutate_file(QStringLiteral("datasets/timeline_items.json"), QStringLiteral("json"), 2102, 25);
    mutate_json(QStringLiteral("datasets/bible_verses.json"), 2201, 40);
    mutate_json(QStringLiteral("datasets/timeline_items.json"), 2202, 30);
}

TEST_F(DatasetRobustness, MutatedVplDatasets) { mutate_file(QStringLiteral("datasets/sample.vpl"), "vpl", 3101, 100); }

TEST_F(DatasetRobustness, CsvEdgeCases) {
    const QByteArray header = "book,chapter,verse,text\n";
    const std::pair<const char*, QByteArray> cases[] = {
        {"unbalanced quote at the end", header + "John,1,1,\"In the beginning\nJohn,1,2,The same\n"},
        {"unbalanced quote in the header", "\"book,chapter,verse,text\nJohn,1,1,a\n"},
        {"quote closed mid-cell", header + "John,1,1,\"a\"b\n"},
        {"stray CR", header + "John,1\r,1,a\rJohn,1,2,b\r\n"},
        {"NUL bytes", header + QByteArray("John,1,1,a\0b\nJo\0hn,1,2,c\n", 25)},
        {"BOM in the middle", header + "\xEF\xBB\xBFJohn,1,1,a\nJohn,1,\xEF\xBB\xBF"
                                       "2,b\n"},
        {"invalid UTF-8", header + "John,1,1,caf\xE9\n"},
        {"only a header", header},
        {"header only quotes", "\"\",\"\"\n1,2\n"},
        {"duplicate header names", "book,book,chapter,verse,text\nA,B,1,1,t\n"},
        {"empty header", ",,,\n1,2,3,4\n"},
        {"very long cell", header + "John,1,1," + QByteArray(300000, 'y') + "\n"},
        {"huge numbers", header + "John,99999999999999999999,1,a\nJohn,-9223372036854775808,1,b\n"},
        {"many short lines", header + QByteArray("J\n").repeated(2000)},
        {"lone quote", "\""},
        {"lone CR", "\r"},
    };
    for (const auto& [label, bytes] : cases) {
        import_everywhere(label, QStringLiteral("csv"), bytes);
    }
    check("missing dataset", [&] { rows_from_file(inputs.filePath(QStringLiteral("absent.csv"))); });
    QDir().mkpath(inputs.filePath(QStringLiteral("folder.json")));
    check("folder as dataset", [&] { rows_from_file(inputs.filePath(QStringLiteral("folder.json"))); });
    check("wrong extension", [&] { rows_from_file(input(QStringLiteral("case.txt"), "book\nJohn\n")); });
}

TEST_F(DatasetRobustness, VplEdgeCases) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"NUL in text", QByteArray("GEN 1:1 a\0b\n", 12)},
        {"NUL in code", QByteArray("GE\0 1:1 a\n", 10)},
        {"huge chapter", "GEN 99999999999999999999:1 a\n"},
        {"BOM mid-file", "GEN 1:1 a\n\xEF\xBB\xBFGEN 1:2 b\n"},
        {"invalid UTF-8", "GEN 1:1 \xC3\x28\n"},
        {"non-ASCII digits", "GEN \xD9\xA1:\xD9\xA1 a\n"},
        {"very long verse", "GEN 1:1 " + QByteArray(300000, 'z') + "\n"},
        {"only CRs", "\r\r\r"},
    };
    for (const auto& [label, bytes] : cases) {
        import_everywhere(label, QStringLiteral("vpl"), bytes);
    }
}

// The refusals that the mutations above first turned up, with their exact sentences.
TEST_F(DatasetRobustness, RefusalsNameTheFault) {
    const QByteArray header = "book,chapter,verse,text\n";
    const struct {
        const char* label;
        QString name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        // Without the check the open quote took every later row into one cell.
        {"unclosed quote", "case.csv", header + "John,1,1,a\nJohn,1,2,\"b\r\nJohn,1,3,c\n",
         "The CSV file has a quoted cell opened on line 3 that is never closed."},
        {"unclosed quote after a quoted line break", "case.csv", header + "John,1,1,\"a\nb\"\nJohn,1,2,\"c\n",
         "The CSV file has a quoted cell opened on line 4 that is never closed."},
        {"nested 100000 deep", "case.json", "[{\"book\": " + FAR_TOO_DEEP + "}]",
         "The JSON dataset could not be read: it is nested more than 1000 levels deep."},
        {"number beyond a double", "case.json", "[{\"chapter\": 1e999}]",
         "The JSON dataset could not be read: number overflow parsing '1e999'."},
        {"syntax error", "case.json", "[{\"chapter\": }]",
         "The JSON dataset could not be read: parse error at line 1, column 14: syntax error while parsing value - "
         "unexpected '}'; expected '[', '{', or a literal."},
    };
    for (const auto& c : cases) {
        const Outcome outcome = check(c.label, [&] { rows_from_file(input(c.name, c.bytes)); });
        EXPECT_EQ(outcome.message, c.message) << c.label;
    }

    // A repeated verse and an abbreviation in use are refused as bad input, keeping the database's text.
    BibleService bible(lib.db());
    const QString vpl = input(QStringLiteral("case.vpl"), "GEN 1:1 a\nGEN 1:1 b\n");
    EXPECT_EQ(check("repeated verse", [&] { bible.import_vpl(vpl, "A", "A", "en", "PD", "T"); }).message,
              "UNIQUE constraint failed: bible_verses.translation_id, bible_verses.book, bible_verses.chapter, "
              "bible_verses.verse");
    bible.import_vpl(fixture(QStringLiteral("datasets/sample.vpl")), "B", "B", "en", "PD", "T");
    EXPECT_EQ(
        check("abbreviation in use", [&] { bible.import_vpl(fixture("datasets/sample.vpl"), "B", "B", "", "", ""); })
            .message,
        "UNIQUE constraint failed: bible_translations.abbreviation");
    EXPECT_EQ(check("abbreviation in use (CSV)",
                    [&] { bible.import_file(fixture("datasets/bible_quoted.csv"), "B", " B ", "", "PD", "T"); })
                  .message,
              "UNIQUE constraint failed: bible_translations.abbreviation");
}

// ---- Content packs ------------------------------------------------------------------------------------------------

json valid_pack() {
    return json::parse(R"({
      "name": "Robust Fathers",
      "description": "Test pack",
      "maintainer": "Tests",
      "readings": [
        {"slug": "robust-one", "title": "On the Incarnation", "author": "Athanasius",
         "url": "https://example.org/one", "access_type": "Free online older translation",
         "license_note": "Public domain", "topics": "christology, creeds",
         "audio": [{"url": "https://example.org/one.mp3", "duration": "3 hr", "narrator": "Reader"}]},
        {"slug": "robust-two", "title": "Confessions", "url": "http://example.org/two",
         "access_type": "Free", "license_note": "Public domain", "audio": {}}
      ]
    })");
}

TEST_F(Robustness, MutatedContentPacks) {
    const json valid = valid_pack();
    const QByteArray original = QByteArray::fromStdString(valid.dump(2));
    ContentPackService packs(lib.db());
    ASSERT_TRUE(check("valid pack", [&] { packs.install(input("pack.json", original)); }).succeeded);

    const auto install = [&](const std::string& label, const QByteArray& bytes) {
        const QString path = input(QStringLiteral("pack.json"), bytes);
        bool pack_error = true;
        const Outcome outcome = check(label, [&] {
            try {
                packs.install(path);
            } catch (const ContentPackError&) {
                throw;
            } catch (const InvalidInput&) {
                pack_error = false;
                throw;
            }
        });
        // Every refusal of a pack is a ContentPackError.
        EXPECT_TRUE(outcome.succeeded || pack_error) << label;
    };

    std::mt19937 rng(4101);
    for (int round = 0; round < 80; ++round) {
        std::string what;
        const QByteArray bytes = mutate_bytes(original, rng, what);
        install("pack bytes #" + std::to_string(round) + " " + what, bytes);
    }
    for (int round = 0; round < 80; ++round) {
        std::string what;
        const json document = mutate_shape(valid, rng, what);
        const std::string label = "pack shape #" + std::to_string(round) + " " + what;
        check(label + " [validate]", [&] { validate_pack(document); });
        install(label, QByteArray::fromStdString(document.dump()));
    }
    for (const auto& [label, bytes] : shape_cases(valid)) {
        install("pack " + label, bytes);
    }
    check("folder as pack", [&] { packs.install(inputs.path()); });
    check("missing pack", [&] { packs.install(inputs.filePath("absent.json")); });
}

// ---- Settings ---------------------------------------------------------------------------------------------------

TEST_F(Robustness, DamagedSettingsFilesLoadAsDefaults) {
    const json valid = SettingsStore::defaults();
    const QByteArray original = QByteArray::fromStdString(valid.dump(2));
    std::mt19937 rng(5101);
    std::vector<std::pair<std::string, QByteArray>> cases = shape_cases(valid);
    for (int round = 0; round < 120; ++round) {
        std::string what;
        QByteArray bytes = mutate_bytes(original, rng, what);
        cases.emplace_back("settings bytes #" + std::to_string(round) + " " + what, bytes);
        cases.emplace_back("settings shape #" + std::to_string(round),
                           QByteArray::fromStdString(mutate_shape(valid, rng, what).dump()));
    }
    const QString path = lib.paths().settings();
    for (const auto& [label, bytes] : cases) {
        write_bytes(path, bytes);
        const Outcome outcome = attempt([&] {
            const SettingsStore store(path);
            for (auto it = valid.begin(); it != valid.end(); ++it) {
                store.get_string(it.key());
                store.get_int(it.key());
                store.get_bool(it.key());
                store.get_double(it.key());
            }
            store.as_dict().dump(-1, ' ', false, json::error_handler_t::replace);
        });
        EXPECT_TRUE(outcome.succeeded) << label << ": " << outcome.escape << outcome.message.toStdString();
        EXPECT_EQ(read_bytes(path), bytes) << label << ": loading must not rewrite the file";
    }
}

// ---- Backup archives ----------------------------------------------------------------------------------------------

using quorel::testing::ScopedTempPath;

// The entries of a ZIP file as its central directory lists them.
struct ZipEntry {
    QByteArray name;
    qsizetype central = 0;  // offset of the central directory record
    qsizetype local = 0;    // offset of the local header
    qsizetype data = 0;     // offset of the (compressed) data
    quint32 compressed = 0;
};

quint32 le32(const QByteArray& bytes, qsizetype at) {
    const auto b = [&](qsizetype i) { return static_cast<quint32>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}
quint16 le16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::vector<ZipEntry> zip_entries(const QByteArray& bytes) {
    std::vector<ZipEntry> entries;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= bytes.size();
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        ZipEntry entry;
        entry.central = at;
        entry.compressed = le32(bytes, at + 20);
        entry.name = bytes.mid(at + 46, le16(bytes, at + 28));
        entry.local = static_cast<qsizetype>(le32(bytes, at + 42));
        entry.data = entry.local + 30 + le16(bytes, entry.local + 26) + le16(bytes, entry.local + 28);
        entries.push_back(entry);
    }
    return entries;
}

class BackupRobustness : public Robustness {
protected:
    BackupRobustness() {
        lib.db().execute(QStringLiteral("INSERT INTO notes (title, body) VALUES ('Live', 'note')"));
        write_bytes(lib.paths().settings(), R"({"theme": "light"})");
        write_bytes(QDir(lib.paths().managed_documents()).filePath("sub/kept.txt"), "kept");
        good = read_bytes(service().create({}, true));
        ZipArchive::open(input("good.zip", good), QStringLiteral("test")).extract_all(extracted());
    }

    BackupService service() {
        return BackupService(lib.paths(), [this] { return now += 1s; });
    }

    // A hand-made archive: entries in order, each (name, bytes), DEFLATE-compressed.
    QString build(const QString& name, const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
        const QString path = QDir(inputs.path()).filePath(name);
        QFile::remove(path);
        int code = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
        EXPECT_NE(archive, nullptr);
        for (const auto& [entry, bytes] : entries) {
            zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
            const zip_int64_t index = zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_RAW);
            EXPECT_GE(index, 0) << entry.toStdString();
            if (index < 0) {
                zip_source_free(source);
            }
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // The good archive's entries, extracted beside the inputs (outside the watched temporary folder).
    QString extracted() const { return QDir(inputs.path()).filePath(QStringLiteral("extracted")); }
    QByteArray database_bytes() const { return read_bytes(extracted() + QStringLiteral("/quorel_library.db")); }
    QByteArray manifest_bytes() const { return read_bytes(extracted() + QStringLiteral("/manifest.json")); }

    // Validates and restores `archive`; both either succeed or refuse clearly without changing anything, and
    // nothing is ever written outside the temporary folder or the data folder.
    void validate_and_restore(const std::string& label, const QString& archive) {
        check(label + " [validate]", [&] { service().validate(archive); });
        const Outcome restored = check(label + " [restore]", [&] { service().restore(archive); });
        for (const QString& file : sandbox.files()) {
            ADD_FAILURE() << label << ": left " << file.toStdString();
        }
        if (restored.succeeded) {
            // Whatever was restored is a sound database.
            const Database restored_db(lib.paths().database());
            EXPECT_EQ(restored_db.one(QStringLiteral("PRAGMA quick_check"))->text("quick_check"), "ok") << label;
        }
    }

    ScopedTempPath sandbox;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(1'800'000'000s);
    QByteArray good;
};

TEST_F(BackupRobustness, MutatedArchives) {
    std::mt19937 rng(6101);
    for (int round = 0; round < 40; ++round) {
        std::string what;
        const QByteArray bytes = mutate_bytes(good, rng, what);
        validate_and_restore("archive #" + std::to_string(round) + " " + what, input("mutated.zip", bytes));
    }
}

TEST_F(BackupRobustness, DamagedEntries) {
    for (const ZipEntry& entry : zip_entries(good)) {
        QByteArray bytes = good;
        ASSERT_GT(entry.compressed, 0u);
        const qsizetype at = entry.data + entry.compressed / 2;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        validate_and_restore("damaged " + entry.name.toStdString(), input("damaged.zip", bytes));

        // A local header that disagrees with the central directory.
        QByteArray header = good;
        put32(header, entry.local + 14, le32(header, entry.local + 14) ^ 0x01010101u);
        validate_and_restore("local header of " + entry.name.toStdString(), input("header.zip", header));
    }
}

TEST_F(BackupRobustness, DatabaseEntryThatIsNoDatabase) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"garbage", QByteArray(4096, 'g')},
        {"empty", QByteArray()},
        {"truncated database", database_bytes().left(database_bytes().size() / 2)},
        {"damaged header", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xFF')},
    };
    for (const auto& [label, db] : cases) {
        const QString archive = build("odd-db.zip", {{"quorel_library.db", db}, {"manifest.json", manifest_bytes()}});
        validate_and_restore(label, archive);
        // Refused before the safety copy, which would otherwise be left in the backups folder.
        EXPECT_EQ(attempt([&] { service().restore(archive); }).message,
                  QStringLiteral("Not a valid Quorel Library backup."))
            << label;
    }
    // A sound SQLite database of another program would replace the library with nothing.
    const Database foreign(inputs.filePath(QStringLiteral("other.db")));
    foreign.execute(QStringLiteral("CREATE TABLE things (id INTEGER PRIMARY KEY)"));
    const QString archive = build("foreign.zip", {{"quorel_library.db", read_bytes(inputs.filePath("other.db"))},
                                                  {"manifest.json", manifest_bytes()}});
    validate_and_restore("another program's database", archive);
    EXPECT_EQ(attempt([&] { service().restore(archive); }).message,
              QStringLiteral("Not a valid Quorel Library backup."));
    validate_and_restore("manifest not JSON",
                         build("odd-manifest.zip", {{"quorel_library.db", database_bytes()}, {"manifest.json", "{"}}));
    validate_and_restore(
        "manifest nested 100000 deep",
        build("deep-manifest.zip", {{"quorel_library.db", database_bytes()}, {"manifest.json", FAR_TOO_DEEP}}));
    EXPECT_EQ(attempt([&] { service().validate(inputs.filePath("deep-manifest.zip")); }).message,
              "The backup manifest cannot be read: it is nested too deeply.");
    validate_and_restore("settings not JSON", build("odd-settings.zip", {{"quorel_library.db", database_bytes()},
                                                                         {"manifest.json", manifest_bytes()},
                                                                         {"settings.json", "\xFF\xFE not json"}}));
}

TEST_F(BackupRobustness, EntryNamesThatClimbOutStayInside) {
    const QByteArray names[] = {
        "../escape-1.txt",
        "../../escape-2.txt",
        "/tmp/escape-3.txt",
        "C:/escape-4.txt",
        "C:escape-5.txt",
        "..\\..\\escape-6.txt",
        "managed-library/../../../escape-7.txt",
        "managed-library/..\\..\\..\\escape-8.txt",
        "\\\\server\\share\\escape-9.txt",
        "./././escape-10.txt",
        "managed-library/",
        "..",
        "/",
        "managed-library/a\\..\\..\\..\\escape-11.txt",
    };
    for (const QByteArray& name : names) {
        const QString archive =
            build("climb.zip",
                  {{"quorel_library.db", database_bytes()}, {"manifest.json", manifest_bytes()}, {name, "escaped"}});
        validate_and_restore("entry " + name.toStdString(), archive);
        // Nothing landed beside the data folder or the inputs.
        for (const QString& folder : {QFileInfo(lib.root()).absolutePath(), inputs.path(), lib.root()}) {
            for (const QString& found : QDir(folder).entryList({QStringLiteral("escape-*")}, QDir::Files)) {
                ADD_FAILURE() << name.toStdString() << " wrote " << found.toStdString() << " in "
                              << folder.toStdString();
            }
        }
    }
}

TEST_F(BackupRobustness, DuplicatedEntryNames) {
    // Written under distinct names of the same length, then renamed in place in both headers.
    const QString path = build("dup.zip", {{"quorel_library.db", database_bytes()},
                                           {"manifest.json", manifest_bytes()},
                                           {"quorel_library.dX", QByteArray(4096, 'g')},
                                           {"manifest.jsoX", "[1, 2, 3]"}});
    QByteArray bytes = read_bytes(path);
    bytes.replace("quorel_library.dX", "quorel_library.db");
    bytes.replace("manifest.jsoX", "manifest.json");
    validate_and_restore("duplicated names", input("dup-patched.zip", bytes));
    EXPECT_EQ(attempt([&] { service().validate(inputs.filePath("dup-patched.zip")); }).message,
              "Could not open dup-patched.zip as a ZIP archive: two of its entries have the same name.");
}

TEST_F(BackupRobustness, EntryFarLargerThanDeclared) {
    const QString path = build("big.zip", {{"quorel_library.db", database_bytes()},
                                           {"manifest.json", manifest_bytes()},
                                           {"managed-library/big.bin", QByteArray(8 * 1024 * 1024, '\0')}});
    const QByteArray bytes = read_bytes(path);
    for (const ZipEntry& entry : zip_entries(bytes)) {
        for (const quint32 declared : {0u, 10u, 4096u}) {
            QByteArray patched = bytes;
            put32(patched, entry.central + 24, declared);
            put32(patched, entry.local + 22, declared);
            const std::string label = entry.name.toStdString() + " declared " + std::to_string(declared);
            validate_and_restore(label, input("big-patched.zip", patched));
            // Reading stops at the declared size: the rest is never extracted.
            EXPECT_EQ(attempt([&] { service().restore(inputs.filePath("big-patched.zip")); }).message,
                      QStringLiteral("Backup archive is corrupt at %1.").arg(QString::fromUtf8(entry.name)))
                << label;
        }
    }
}

}  // namespace
}  // namespace quorel
