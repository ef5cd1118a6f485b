// Writes the lexicon files from the `strongs` npm package (Open Scriptures):
//
//   strongs_convert <package folder> <out folder>
//
// The package's Hebrew dictionary (a JavaScript file holding one JSON object) carries every field the Lexicon
// page shows. Its Greek dictionary lacks the transliteration and pronunciation, which are taken from Ulrik
// Petersen's StrongsGreekDictionaryXML 1.4 in the same package, matched by number. Only Strong's own fields are
// written; the outline definitions of the package's Hebrew XML (another publisher's text) are never read.
// Any count that differs from the known edition fails the conversion, and so the build.
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr std::size_t GREEK_JSON_ENTRIES = 5523;
constexpr std::size_t GREEK_XML_ENTRIES = 5624;
constexpr std::size_t HEBREW_JSON_ENTRIES = 8674;

// The fields written, in this order, under the keys the Lexicon page reads.
const std::vector<std::string> GREEK_KEYS{"lemma", "translit", "pron", "derivation", "strongs_def", "kjv_def"};
const std::vector<std::string> HEBREW_KEYS{"lemma", "xlit", "pron", "derivation", "strongs_def", "kjv_def"};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The object literal of "var name = {...};" in a dictionary script.
Json dictionary_object(const fs::path& path) {
    const std::string script = read_file(path);
    const std::size_t assignment = script.find("Dictionary = {");
    const std::size_t exports = script.find("module.exports");
    if (assignment == std::string::npos || exports == std::string::npos || exports < assignment) {
        fail(path.string() + ": no dictionary object");
    }
    const std::size_t begin = script.find('{', assignment);
    const std::size_t end = script.rfind('}', exports);
    if (end == std::string::npos || end < begin) {
        fail(path.string() + ": unterminated dictionary object");
    }
    Json object = Json::parse(script.substr(begin, end - begin + 1));
    if (!object.is_object()) {
        fail(path.string() + ": the dictionary is not an object");
    }
    return object;
}

// The whole number of a key such as "G26" or of an XML attribute such as "00026".
long number_of(const std::string& text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    if (digits.empty()) {
        fail("entry without a number: " + text);
    }
    return std::stol(digits);
}

void expect_count(const std::string& what, std::size_t found, std::size_t expected) {
    if (found != expected) {
        fail(what + ": " + std::to_string(found) + " entries, expected " + std::to_string(expected));
    }
}

struct GreekSpelling {
    std::string translit;
    std::string pron;
};

// Number → transliteration and pronunciation, from the entry's own <greek> and <pronunciation> elements (the
// ones inside definitions belong to other words).
std::map<long, GreekSpelling> greek_spellings(const fs::path& path) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed) {
        fail(path.string() + ": " + parsed.description());
    }
    std::map<long, GreekSpelling> spellings;
    std::size_t entries = 0;
    for (const pugi::xml_node entry : document.child("strongsdictionary").child("entries").children("entry")) {
        ++entries;
        const GreekSpelling spelling{entry.child("greek").attribute("translit").value(),
                                     entry.child("pronunciation").attribute("strongs").value()};
        spellings.emplace(number_of(entry.attribute("strongs").value()), spelling);
    }
    expect_count(path.filename().string(), entries, GREEK_XML_ENTRIES);
    expect_count(path.filename().string() + " (distinct numbers)", spellings.size(), GREEK_XML_ENTRIES);
    return spellings;
}

// The entries in number order, each with the listed keys that hold text.
Json ordered_lexicon(const Json& source, const std::vector<std::string>& keys) {
    std::vector<std::pair<long, std::string>> numbers;
    for (const auto& [number, entry] : source.items()) {
        if (!entry.is_object()) {
            fail("entry " + number + " is not an object");
        }
        numbers.emplace_back(number_of(number), number);
    }
    std::sort(numbers.begin(), numbers.end());
    Json out = Json::object();
    for (const auto& [value, number] : numbers) {
        const Json& entry = source.at(number);
        Json written = Json::object();
        for (const std::string& key : keys) {
            if (entry.contains(key) && entry.at(key).is_string() && !entry.at(key).get<std::string>().empty()) {
                written[key] = entry.at(key);
            }
        }
        out[number] = std::move(written);
    }
    return out;
}

// Written under a temporary name and renamed, so an interrupted build never leaves half a file.
void write_json(const Json& json, const fs::path& path) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json.dump(1) << '\n';
        if (!out) {
            fail("cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, path);
}

void convert(const fs::path& package, const fs::path& out_folder) {
    const Json hebrew = dictionary_object(package / "hebrew" / "strongs-hebrew-dictionary.js");
    expect_count("strongs-hebrew-dictionary.js", hebrew.size(), HEBREW_JSON_ENTRIES);

    Json greek = dictionary_object(package / "greek" / "strongs-greek-dictionary.js");
    expect_count("strongs-greek-dictionary.js", greek.size(), GREEK_JSON_ENTRIES);
    const std::map<long, GreekSpelling> spellings =
        greek_spellings(package / "greek" / "StrongsGreekDictionaryXML_1.4" / "strongsgreek.xml");
    for (auto& [number, entry] : greek.items()) {
        const auto found = spellings.find(number_of(number));
        if (found == spellings.end() || found->second.translit.empty()) {
            fail("no transliteration for " + number + " in the Greek XML");
        }
        entry["translit"] = found->second.translit;
        entry["pron"] = found->second.pron;
    }

    fs::create_directories(out_folder);
    write_json(ordered_lexicon(greek, GREEK_KEYS), out_folder / "strongs-greek.json");
    write_json(ordered_lexicon(hebrew, HEBREW_KEYS), out_folder / "strongs-hebrew.json");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: strongs_convert <package folder> <out folder>\n");
        return 2;
    }
    try {
        convert(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "strongs_convert: %s\n", error.what());
        return 1;
    }
    return 0;
}
