#pragma once

// The lexicon files from the `strongs` npm package (Open Scriptures). Header-only so that the converter and its
// unit test share one copy.
//
// The package's Hebrew dictionary (a JavaScript file holding one JSON object) carries every field the Lexicon
// page shows. Its Greek dictionary lacks the transliteration and pronunciation, which are taken from Ulrik
// Petersen's StrongsGreekDictionaryXML 1.4 in the same package, matched by number; it also lacks what Strong
// wrote after an entry's KJV renderings (the XML's text after </kjv_def>: remarks on usage, "Compare G5368"),
// which is taken from the XML too and written after the renderings, as Strong prints it. Only Strong's own
// fields are written; the outline definitions of the package's Hebrew XML (another publisher's text) are never
// read. Any count that differs from the edition's fails the conversion, and so the build.

#include <QString>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorel::strongs {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The counts of one edition of the package.
struct Edition {
    std::size_t greek_json_entries = 0;
    std::size_t greek_xml_entries = 0;
    std::size_t hebrew_json_entries = 0;
    // Greek entries with text after their KJV renderings that the JSON lacks.
    std::size_t greek_kjv_remarks = 0;
};

// The fields written, in this order, under the keys the Lexicon page reads.
inline const std::vector<std::string> GREEK_KEYS{"lemma", "translit", "pron", "derivation", "strongs_def", "kjv_def"};
inline const std::vector<std::string> HEBREW_KEYS{"lemma", "xlit", "pron", "derivation", "strongs_def", "kjv_def"};

[[noreturn]] inline void fail(const std::string& message) { throw ConversionError(message); }

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The object literal of "var name = {...};" in a dictionary script.
inline Json dictionary_object(const fs::path& path) {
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
inline long number_of(const std::string& text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    if (digits.empty()) {
        fail("entry without a number: " + text);
    }
    return std::stol(digits);
}

inline void expect_count(const std::string& what, std::size_t found, std::size_t expected) {
    if (found != expected) {
        fail(what + ": " + std::to_string(found) + " entries, expected " + std::to_string(expected));
    }
}

// Every run of white space as one blank, as the package's JSON has it.
inline std::string single_spaced(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space) {
            out += ' ';
        }
        space = false;
        out += c;
    }
    if (space) {
        out += ' ';
    }
    return out;
}

// The text of XML content as the package's JSON writes it: a Greek reference as "G25 (ἀγαπάω)", a Hebrew one as
// "H0175", Greek words as their letters; the entry's "see" links are not text.
inline std::string xml_text(const pugi::xml_node& node, const std::map<long, std::string>& lemmas) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        return node.value();
    }
    const std::string name = node.name();
    if (name == "strongsref") {
        const std::string number = node.attribute("strongs").value();
        if (std::string(node.attribute("language").value()) != "GREEK") {
            return "H" + number;
        }
        const long value = number_of(number);
        const auto lemma = lemmas.find(value);
        return "G" + std::to_string(value) + (lemma == lemmas.end() ? "" : " (" + lemma->second + ")");
    }
    if (name == "greek") {
        return node.attribute("unicode").value();
    }
    if (name == "see") {
        return {};
    }
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        text += xml_text(child, lemmas);
    }
    return text;
}

// The KJV renderings as the package's JSON writes them: composed Unicode (NFC), one blank for white space, without
// the leading ":--" and the closing full stop.
inline std::string kjv_field(const std::string& xml) {
    std::string text =
        single_spaced(QString::fromStdString(xml).normalized(QString::NormalizationForm_C).toStdString());
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (text.rfind(":--", 0) == 0) {
        text.erase(0, 3);
    }
    return text;
}

struct GreekXmlEntry {
    std::string translit;
    std::string pron;
    std::string kjv_def;               // the renderings alone, as the package's JSON has them
    std::string kjv_def_with_remarks;  // and with the text after them, or empty when there is none
};

// Number -> transliteration, pronunciation and KJV renderings, from the entry's own <greek>, <pronunciation> and
// <kjv_def> elements (the ones inside definitions belong to other words) and the text after </kjv_def>.
inline std::map<long, GreekXmlEntry> greek_xml_entries(const pugi::xml_document& document, const Edition& edition,
                                                       const std::string& file_name) {
    const pugi::xml_node entries = document.child("strongsdictionary").child("entries");
    std::map<long, std::string> lemmas;
    for (const pugi::xml_node& entry : entries.children("entry")) {
        lemmas.emplace(number_of(entry.attribute("strongs").value()),
                       entry.child("greek").attribute("unicode").value());
    }
    std::map<long, GreekXmlEntry> found;
    std::size_t count = 0;
    for (const pugi::xml_node& entry : entries.children("entry")) {
        ++count;
        GreekXmlEntry read{entry.child("greek").attribute("translit").value(),
                           entry.child("pronunciation").attribute("strongs").value(),
                           {},
                           {}};
        if (const pugi::xml_node kjv = entry.child("kjv_def")) {
            const std::string renderings = xml_text(kjv, lemmas);
            std::string after;
            for (pugi::xml_node next = kjv.next_sibling(); next; next = next.next_sibling()) {
                after += xml_text(next, lemmas);
            }
            read.kjv_def = kjv_field(renderings);
            if (single_spaced(after).find_first_not_of(' ') != std::string::npos) {
                read.kjv_def_with_remarks = kjv_field(renderings + after);
            }
        }
        found.emplace(number_of(entry.attribute("strongs").value()), std::move(read));
    }
    expect_count(file_name, count, edition.greek_xml_entries);
    expect_count(file_name + " (distinct numbers)", found.size(), edition.greek_xml_entries);
    return found;
}

// The entries in number order, each with the listed keys that hold text.
inline Json ordered_lexicon(const Json& source, const std::vector<std::string>& keys) {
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

// The Greek entries of the package's JSON with the transliteration, the pronunciation and the text after the KJV
// renderings from its XML. Fails on an entry the XML lacks and on renderings that the two tell differently.
inline Json greek_lexicon(Json greek, const std::map<long, GreekXmlEntry>& xml, const Edition& edition) {
    std::size_t remarks = 0;
    for (auto& [number, entry] : greek.items()) {
        const auto found = xml.find(number_of(number));
        if (found == xml.end() || found->second.translit.empty()) {
            fail("no transliteration for " + number + " in the Greek XML");
        }
        entry["translit"] = found->second.translit;
        entry["pron"] = found->second.pron;
        if (found->second.kjv_def_with_remarks.empty()) {
            continue;
        }
        const std::string renderings = entry.value("kjv_def", std::string());
        if (renderings != found->second.kjv_def) {
            fail(number + ": the KJV renderings differ between the JSON (\"" + renderings + "\") and the XML (\"" +
                 found->second.kjv_def + "\")");
        }
        entry["kjv_def"] = found->second.kjv_def_with_remarks;
        ++remarks;
    }
    expect_count("Greek entries with text after the KJV renderings", remarks, edition.greek_kjv_remarks);
    return greek;
}

// Written under a temporary name and renamed, so an interrupted build never leaves half a file.
inline void write_json(const Json& json, const fs::path& path) {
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

inline void convert(const fs::path& package, const fs::path& out_folder, const Edition& edition) {
    const Json hebrew = dictionary_object(package / "hebrew" / "strongs-hebrew-dictionary.js");
    expect_count("strongs-hebrew-dictionary.js", hebrew.size(), edition.hebrew_json_entries);

    const Json greek = dictionary_object(package / "greek" / "strongs-greek-dictionary.js");
    expect_count("strongs-greek-dictionary.js", greek.size(), edition.greek_json_entries);
    const fs::path xml_path = package / "greek" / "StrongsGreekDictionaryXML_1.4" / "strongsgreek.xml";
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(xml_path.c_str());
    if (!parsed) {
        fail(xml_path.string() + ": " + parsed.description());
    }
    const auto xml = greek_xml_entries(document, edition, xml_path.filename().string());

    fs::create_directories(out_folder);
    write_json(ordered_lexicon(greek_lexicon(greek, xml, edition), GREEK_KEYS), out_folder / "strongs-greek.json");
    write_json(ordered_lexicon(hebrew, HEBREW_KEYS), out_folder / "strongs-hebrew.json");
}

}  // namespace quorel::strongs
