// Build-time converter from installed SWORD modules to the starter collection's files.
//
//   sword_convert <sword-root> bible <module> <out.txt>
//       one verse per line: "<CODE> <chapter>:<verse> <plain text>" with the three-letter book codes
//   sword_convert <sword-root> commentary <module> <out.md> <title>
//       one Markdown document with a heading per book, chapter and commented passage
//   sword_convert <sword-root> dictionary <module> <out.md> <title>
//       one Markdown document with a heading per entry
//
// Notes, Strong's tags, headings and other markup are removed. Entries that cannot be read (not UTF-8) are
// skipped and counted; no entry is written twice. A Bible fails to convert when a verse is too long to be one or
// a book's last verse is missing (sword/bible_text.h). Output is written under a temporary name and renamed.

#include "sword/bible_text.h"
#include "sword/osis_text.h"

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quorel::sword_text;

// Characters that Markdown would read as markup are escaped so that the text shows as written.
std::string markdown_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\\' || c == '*' || c == '_' || c == '`' || c == '[' || c == ']' || c == '<' || c == '>' || c == '|') {
            out += '\\';
        }
        out += c;
    }
    if (!out.empty() && (out[0] == '#' || out[0] == '+' || out[0] == '-' || out[0] == '=')) {
        out.insert(out.begin(), '\\');
    }
    // "12. text" at the start of a paragraph would begin a numbered list.
    size_t digits = 0;
    while (digits < out.size() && out[digits] >= '0' && out[digits] <= '9') {
        ++digits;
    }
    if (digits > 0 && digits < out.size() && (out[digits] == '.' || out[digits] == ')')) {
        out.insert(digits, "\\");
    }
    return out;
}

// Reads the module data with the driver that matches its files: some packaged configurations name the
// four-byte-index driver for data written with the two-byte index, which then reads as garbage.
class StarterSwordManager : public sword::SWMgr {
public:
    explicit StarterSwordManager(const char* root) : sword::SWMgr(root, false, nullptr, false, false) {}

    // Modules read with another driver than their configuration names: name -> "configured -> used".
    std::map<std::string, std::string> corrected;

protected:
    sword::SWModule* createModule(const char* name, const char* driver, sword::ConfigEntMap& section) override {
        std::string chosen = driver ? driver : "";
        const auto data_path = section.find("DataPath");
        if (data_path != section.end() && (chosen == "zCom4" || chosen == "zText4")) {
            std::string folder = std::string(prefixPath ? prefixPath : "") + data_path->second.c_str();
            if (!exists(folder + "/ot.czv") && !exists(folder + "/nt.czv") &&
                (exists(folder + "/ot.bzv") || exists(folder + "/nt.bzv"))) {
                chosen = chosen == "zCom4" ? "zCom" : "zText";
                corrected[name] = std::string(driver) + " -> " + chosen;
            }
        }
        return sword::SWMgr::createModule(name, chosen.c_str(), section);
    }

private:
    static bool exists(const std::string& path) { return std::ifstream(path).good(); }
};

class Output {
public:
    explicit Output(std::string path) : path_(std::move(path)), temporary_(path_ + ".part"), out_(temporary_) {}
    std::ofstream& stream() { return out_; }
    bool commit() {
        out_.close();
        if (!out_) {
            return false;
        }
        return std::rename(temporary_.c_str(), path_.c_str()) == 0;
    }
    ~Output() {
        if (out_.is_open()) {
            out_.close();
            std::remove(temporary_.c_str());
        }
    }

private:
    std::string path_;
    std::string temporary_;
    std::ofstream out_;
};

int convert_bible(sword::SWModule& module, const std::string& out_path) {
    Output output(out_path);
    BibleSummary summary;
    try {
        summary = write_bible(module, edition_of(module.getName()), output.stream());
    } catch (const ConversionError& error) {
        std::cerr << "sword_convert: " << error.what() << "\n";
        return 1;
    }
    if (!output.commit()) {
        std::cerr << "sword_convert: cannot write " << out_path << "\n";
        return 1;
    }
    for (const std::string& reference : summary.skipped) {
        std::cerr << "sword_convert: skipped unreadable verse " << reference << "\n";
    }
    std::cout << module.getName() << ": " << summary.written << " verses written in " << summary.books << " books ("
              << summary.placed << " of them placed from the verse before); module has " << summary.module_verses
              << " non-empty verses; " << summary.skipped.size() << " skipped; " << summary.left_out.size()
              << " left out (footnote only, no verse text); longest verse " << summary.longest_label << ", "
              << summary.longest << " characters\n";
    if (!summary.books_without_verses.empty()) {
        std::cout << module.getName() << ": no verses of";
        for (const std::string& book : summary.books_without_verses) {
            std::cout << ' ' << book;
        }
        std::cout << "\n";
    }
    return 0;
}

struct CommentEntry {
    const Book* book;
    int chapter;
    int first_verse;
    int last_verse;
    std::vector<Paragraph> paragraphs;
};

void write_paragraphs(std::ostream& out, const std::vector<Paragraph>& paragraphs) {
    for (const Paragraph& paragraph : paragraphs) {
        if (paragraph.heading) {
            out << "**" << markdown_escape(paragraph.text) << "**\n\n";
        } else if (paragraph.item) {
            out << "- " << markdown_escape(paragraph.text) << "\n\n";
        } else {
            out << markdown_escape(paragraph.text) << "\n\n";
        }
    }
}

int convert_commentary(sword::SWModule& module, const std::string& out_path, const std::string& title) {
    std::unique_ptr<sword::SWKey> key_holder(module.createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(key_holder.get());
    if (!key) {
        std::cerr << "sword_convert: " << module.getName() << " is not a commentary module\n";
        return 1;
    }
    key->setIntros(true);
    EntryRenderer renderer(false);
    std::vector<CommentEntry> entries;
    std::set<std::string> seen;  // (verse, text) pairs already written
    std::unique_ptr<sword::SWKey> previous;
    long skipped = 0;
    long repeated = 0;
    for (key->setPosition(sword::TOP); !key->popError(); key->increment()) {
        if (key->getBook() == 0 || key->getTestament() == 0) {
            continue;  // module and testament headings
        }
        module.setKey(*key);
        const std::string raw = module.getRawEntry();
        if (blank(raw)) {
            continue;
        }
        const Book* book = book_for(key->getOSISBookName());
        if (!book || !valid_utf8(raw)) {
            ++skipped;
            continue;
        }
        // A passage entry linked over several verses is read once and headed with its verse range.
        if (previous && module.isLinked(previous.get(), key) && !entries.empty() && entries.back().book == book &&
            entries.back().chapter == key->getChapter()) {
            entries.back().last_verse = key->getVerse();
            previous.reset(key->clone());
            continue;
        }
        previous.reset(key->clone());
        auto paragraphs = renderer.render(raw);
        if (paragraphs.empty()) {
            continue;
        }
        std::string signature = std::string(book->code) + ' ' + std::to_string(key->getChapter()) + ':' +
                                std::to_string(key->getVerse()) + '\n';
        for (const auto& paragraph : paragraphs) {
            signature += paragraph.text + '\n';
        }
        if (!seen.insert(signature).second) {
            ++repeated;
            continue;
        }
        entries.push_back({book, key->getChapter(), key->getVerse(), key->getVerse(), std::move(paragraphs)});
    }

    Output output(out_path);
    auto& out = output.stream();
    out << "# " << markdown_escape(title) << "\n\n";
    const Book* current_book = nullptr;
    int current_chapter = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CommentEntry& entry = entries[i];
        if (i == 0 || entry.book != current_book) {
            current_book = entry.book;
            current_chapter = -1;
            out << "## " << entry.book->title << "\n\n";
        }
        if (entry.chapter != current_chapter && entry.chapter > 0) {
            current_chapter = entry.chapter;
            const bool psalm = std::strcmp(entry.book->code, "PSA") == 0;
            out << "### " << (psalm ? "Psalm" : entry.book->title) << ' ' << entry.chapter << "\n\n";
        }
        // Chapter-long entries (one per chapter) need no verse heading of their own.
        bool alone = entry.chapter > 0;
        for (size_t j = 0; j < entries.size() && alone; ++j) {
            if (j != i && entries[j].book == entry.book && entries[j].chapter == entry.chapter &&
                entries[j].first_verse > 0) {
                alone = false;
            }
        }
        if (entry.first_verse > 0 && !alone) {
            out << "#### " << entry.book->title << ' ' << entry.chapter << ':' << entry.first_verse;
            if (entry.last_verse > entry.first_verse) {
                out << "\u2013" << entry.last_verse;
            }
            out << "\n\n";
        }
        write_paragraphs(out, entry.paragraphs);
    }
    if (!output.commit()) {
        std::cerr << "sword_convert: cannot write " << out_path << "\n";
        return 1;
    }
    std::cout << module.getName() << ": " << entries.size() << " entries written; " << skipped
              << " unreadable skipped; " << repeated << " repeated skipped\n";
    return entries.empty() ? 1 : 0;
}

int convert_dictionary(sword::SWModule& module, const std::string& out_path, const std::string& title) {
    EntryRenderer renderer(false);
    // Entry keys in module order; a key that occurs twice keeps one heading, and identical text is not repeated.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::vector<Paragraph>>> bodies;
    std::set<std::string> seen;
    long skipped = 0;
    long repeated = 0;
    module.setPosition(sword::TOP);
    while (!module.popError()) {
        const std::string key = collapse(module.getKeyText());
        const std::string raw = module.getRawEntry();
        module.increment();
        if (key.empty() || blank(raw)) {
            continue;
        }
        if (!valid_utf8(raw) || !valid_utf8(key)) {
            ++skipped;
            continue;
        }
        auto paragraphs = renderer.render(raw);
        if (paragraphs.empty()) {
            continue;
        }
        std::string signature = key + '\n';
        for (const auto& paragraph : paragraphs) {
            signature += paragraph.text + '\n';
        }
        if (!seen.insert(signature).second) {
            ++repeated;
            continue;
        }
        if (!bodies.count(key)) {
            order.push_back(key);
        }
        bodies[key].push_back(std::move(paragraphs));
    }
    Output output(out_path);
    auto& out = output.stream();
    out << "# " << markdown_escape(title) << "\n\n";
    for (const std::string& key : order) {
        out << "## " << markdown_escape(key) << "\n\n";
        for (const auto& body : bodies[key]) {
            write_paragraphs(out, body);
        }
    }
    if (!output.commit()) {
        std::cerr << "sword_convert: cannot write " << out_path << "\n";
        return 1;
    }
    std::cout << module.getName() << ": " << order.size() << " entries written; " << skipped << " unreadable skipped; "
              << repeated << " repeated skipped\n";
    return order.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: sword_convert <sword-root> bible|commentary|dictionary <module> <out> [title]\n";
        return 2;
    }
    const std::string root = argv[1];
    const std::string mode = argv[2];
    const std::string module_name = argv[3];
    const std::string out_path = argv[4];
    const std::string title = argc > 5 ? argv[5] : module_name;

    StarterSwordManager manager(root.c_str());
    manager.load();
    sword::SWModule* module = manager.getModule(module_name.c_str());
    if (!module) {
        std::cerr << "sword_convert: module " << module_name << " not found under " << root << "\n";
        return 1;
    }
    if (const auto fix = manager.corrected.find(module_name); fix != manager.corrected.end()) {
        std::cout << module_name << ": driver " << fix->second << " (the configured driver does not match the data "
                  << "files)\n";
    }
    if (mode == "bible") {
        return convert_bible(*module, out_path);
    }
    if (mode == "commentary") {
        return convert_commentary(*module, out_path, title);
    }
    if (mode == "dictionary") {
        return convert_dictionary(*module, out_path, title);
    }
    std::cerr << "sword_convert: unknown mode " << mode << "\n";
    return 2;
}
