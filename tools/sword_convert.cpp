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
// skipped and counted; no entry is written twice. Output is written under a temporary name and renamed.

#include <swmgr.h>
#include <swmodule.h>
#include <utilxml.h>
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

struct Book {
    const char* osis;
    const char* code;
    const char* title;
};

// The book codes of the verse-per-line format, in canonical order, keyed by the OSIS book names SWORD uses.
const Book BOOKS[] = {
    {"Gen", "GEN", "Genesis"},
    {"Exod", "EXO", "Exodus"},
    {"Lev", "LEV", "Leviticus"},
    {"Num", "NUM", "Numbers"},
    {"Deut", "DEU", "Deuteronomy"},
    {"Josh", "JOS", "Joshua"},
    {"Judg", "JDG", "Judges"},
    {"Ruth", "RUT", "Ruth"},
    {"1Sam", "1SA", "1 Samuel"},
    {"2Sam", "2SA", "2 Samuel"},
    {"1Kgs", "1KI", "1 Kings"},
    {"2Kgs", "2KI", "2 Kings"},
    {"1Chr", "1CH", "1 Chronicles"},
    {"2Chr", "2CH", "2 Chronicles"},
    {"Ezra", "EZR", "Ezra"},
    {"Neh", "NEH", "Nehemiah"},
    {"Esth", "EST", "Esther"},
    {"Job", "JOB", "Job"},
    {"Ps", "PSA", "Psalms"},
    {"Prov", "PRO", "Proverbs"},
    {"Eccl", "ECC", "Ecclesiastes"},
    {"Song", "SOL", "Song of Solomon"},
    {"Isa", "ISA", "Isaiah"},
    {"Jer", "JER", "Jeremiah"},
    {"Lam", "LAM", "Lamentations"},
    {"Ezek", "EZE", "Ezekiel"},
    {"Dan", "DAN", "Daniel"},
    {"Hos", "HOS", "Hosea"},
    {"Joel", "JOE", "Joel"},
    {"Amos", "AMO", "Amos"},
    {"Obad", "OBA", "Obadiah"},
    {"Jonah", "JON", "Jonah"},
    {"Mic", "MIC", "Micah"},
    {"Nah", "NAH", "Nahum"},
    {"Hab", "HAB", "Habakkuk"},
    {"Zeph", "ZEP", "Zephaniah"},
    {"Hag", "HAG", "Haggai"},
    {"Zech", "ZEC", "Zechariah"},
    {"Mal", "MAL", "Malachi"},
    {"Tob", "TOB", "Tobit"},
    {"Jdt", "JDT", "Judith"},
    {"EsthGr", "ESG", "Greek Esther"},
    {"AddEsth", "ESG", "Greek Esther"},
    {"Wis", "WIS", "Wisdom"},
    {"Sir", "SIR", "Sirach"},
    {"Bar", "BAR", "Baruch"},
    {"PrAzar", "PRA", "Prayer of Azariah"},
    {"Sus", "SUS", "Susanna"},
    {"Bel", "BEL", "Bel and the Dragon"},
    {"1Macc", "1MA", "1 Maccabees"},
    {"2Macc", "2MA", "2 Maccabees"},
    {"1Esd", "1ES", "1 Esdras"},
    {"PrMan", "PRM", "Prayer of Manasseh"},
    {"AddPs", "PSX", "Psalm 151"},
    {"3Macc", "3MA", "3 Maccabees"},
    {"2Esd", "4ES", "2 Esdras"},
    {"4Macc", "4MA", "4 Maccabees"},
    {"DanGr", "DNG", "Greek Daniel"},
    {"Matt", "MAT", "Matthew"},
    {"Mark", "MAR", "Mark"},
    {"Luke", "LUK", "Luke"},
    {"John", "JOH", "John"},
    {"Acts", "ACT", "Acts"},
    {"Rom", "ROM", "Romans"},
    {"1Cor", "1CO", "1 Corinthians"},
    {"2Cor", "2CO", "2 Corinthians"},
    {"Gal", "GAL", "Galatians"},
    {"Eph", "EPH", "Ephesians"},
    {"Phil", "PHI", "Philippians"},
    {"Col", "COL", "Colossians"},
    {"1Thess", "1TH", "1 Thessalonians"},
    {"2Thess", "2TH", "2 Thessalonians"},
    {"1Tim", "1TI", "1 Timothy"},
    {"2Tim", "2TI", "2 Timothy"},
    {"Titus", "TIT", "Titus"},
    {"Phlm", "PHM", "Philemon"},
    {"Heb", "HEB", "Hebrews"},
    {"Jas", "JAM", "James"},
    {"1Pet", "1PE", "1 Peter"},
    {"2Pet", "2PE", "2 Peter"},
    {"1John", "1JO", "1 John"},
    {"2John", "2JO", "2 John"},
    {"3John", "3JO", "3 John"},
    {"Jude", "JUD", "Jude"},
    {"Rev", "REV", "Revelation"},
};

const Book* book_for(const char* osis) {
    for (const Book& book : BOOKS) {
        if (std::strcmp(book.osis, osis) == 0) {
            return &book;
        }
    }
    return nullptr;
}

// Elements whose whole content is left out: notes, headings and the markup that lives inside them.
const std::set<std::string> DROPPED = {"note", "title", "speaker", "catchWord", "rdg", "figure"};
// Elements whose boundaries separate words (block and line structure); inline markup (w, transChange, q,
// divineName, hi, seg, foreign, name, ref) may split a single word and never adds a space.
const std::set<std::string> BLOCKS = {"l",    "lg",      "lb",    "div",   "p",       "milestone", "item",
                                      "list", "chapter", "verse", "row",   "cell",    "table",     "entryFree",
                                      "def",  "br",      "note",  "title", "speaker", "figure"};
// Elements that end a paragraph in document output.
const std::set<std::string> PARAGRAPH_BREAKS = {"lb",    "div", "p",  "item",      "list", "row",
                                                "table", "lg",  "br", "entryFree", "def",  "title"};

// Hand-written: libsword offers no plain validity check of a UTF-8 byte string.
bool valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        if (c < 0x80) {
            if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
                return false;
            }
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            follow = 1;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            follow = 3;
        } else {
            return false;
        }
        if (follow > 0 && i + follow >= text.size()) {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += follow + 1;
    }
    return true;
}

bool is_word_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

// Last byte of the previous character belongs to a letter or digit (any non-ASCII character counts as one,
// except the typographic punctuation that commonly closes a word).
bool ends_with_word(const std::string& out) {
    if (out.empty()) {
        return false;
    }
    static const char* const closing[] = {"\u2019", "\u201D", "\u2014", "\u2013", "\u2026"};
    for (const char* mark : closing) {
        const size_t n = std::strlen(mark);
        if (out.size() >= n && out.compare(out.size() - n, n, mark) == 0) {
            return false;
        }
    }
    return is_word_byte(out.back());
}

bool starts_with_word(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    static const char* const opening[] = {"\u2018", "\u201C", "\u2014", "\u2013", "\u2026"};
    for (const char* mark : opening) {
        if (text.substr(0, std::strlen(mark)) == mark) {
            return false;
        }
    }
    return is_word_byte(text.front());
}

void append_code_point(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Resolves XML character references and the five predefined entities; anything else is kept as written.
std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t end = text.find(';', i);
        if (end == std::string_view::npos || end - i > 10) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (name == "amp") {
            out += '&';
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (digits.empty() || *stop != '\0') {
                out += '&';
                continue;
            }
            append_code_point(out, cp);
        } else {
            out += '&';
            continue;
        }
        i = end;
    }
    return out;
}

// Collapses every run of white space to one blank and trims both ends.
std::string collapse(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !out.empty()) {
            out += ' ';
        }
        space = false;
        out += c;
    }
    return out;
}

// Turns one module entry (OSIS or TEI) into paragraphs of plain text. With `single_paragraph` set, block
// boundaries only separate words (verse text); otherwise they end paragraphs. Titles become paragraphs of
// their own in document output ("title" paragraphs are flagged so that the writer can set them apart).
struct Paragraph {
    std::string text;
    bool heading = false;
    bool item = false;
};

class EntryRenderer {
public:
    explicit EntryRenderer(bool single_paragraph) : single_(single_paragraph) {}

    std::vector<Paragraph> render(std::string_view raw) {
        paragraphs_.clear();
        current_.clear();
        current_heading_ = false;
        current_item_ = false;
        skip_depth_ = 0;
        boundary_ = false;
        size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == '<') {
                const size_t end = raw.find('>', i);
                if (end == std::string_view::npos) {
                    break;  // a cut-off tag ends the usable text
                }
                handle_tag(std::string(raw.substr(i, end - i + 1)));
                i = end + 1;
                continue;
            }
            const size_t next = raw.find('<', i);
            const std::string_view piece = raw.substr(i, next == std::string_view::npos ? raw.size() - i : next - i);
            if (skip_depth_ == 0) {
                append_text(decode_entities(piece));
            }
            i += piece.size();
        }
        flush();
        return paragraphs_;
    }

private:
    void append_text(const std::string& text) {
        if (text.empty()) {
            return;
        }
        if (boundary_ && ends_with_word(current_) && starts_with_word(text)) {
            current_ += ' ';
        }
        boundary_ = false;
        current_ += text;
    }

    void flush() {
        std::string text = collapse(current_);
        if (!text.empty()) {
            paragraphs_.push_back({std::move(text), current_heading_, current_item_});
        }
        current_.clear();
        current_heading_ = false;
        current_item_ = false;
        boundary_ = false;
    }

    void handle_tag(const std::string& tag_text) {
        sword::XMLTag tag(tag_text.c_str());
        const std::string name = tag.getName();
        if (name.empty()) {
            return;  // comments, processing instructions
        }
        const bool end = tag.isEndTag();
        const bool empty = tag.isEmpty();
        const bool milestone = tag.getAttribute("sID") != nullptr || tag.getAttribute("eID") != nullptr;

        if (BLOCKS.count(name)) {
            boundary_ = true;
        }
        const bool keeps_title = !single_ && name == "title";
        if (DROPPED.count(name) && !keeps_title) {
            if (empty || milestone) {
                return;
            }
            if (end) {
                if (skip_depth_ > 0) {
                    --skip_depth_;
                }
            } else {
                ++skip_depth_;
            }
            return;
        }
        if (skip_depth_ > 0 || single_) {
            return;
        }
        if (keeps_title && !empty && !milestone) {
            flush();
            if (!end) {
                current_heading_ = true;
            }
            return;
        }
        if (PARAGRAPH_BREAKS.count(name)) {
            flush();
            if (name == "item" && !end && !empty) {
                current_item_ = true;
            }
        } else if (name == "cell" && end) {
            current_ += ' ';
        }
    }

    bool single_;
    std::vector<Paragraph> paragraphs_;
    std::string current_;
    bool current_heading_ = false;
    bool current_item_ = false;
    int skip_depth_ = 0;
    bool boundary_ = false;
};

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

bool blank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

int convert_bible(sword::SWModule& module, const std::string& out_path) {
    std::unique_ptr<sword::SWKey> key_holder(module.createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(key_holder.get());
    if (!key) {
        std::cerr << "sword_convert: " << module.getName() << " is not a Bible module\n";
        return 1;
    }
    key->setIntros(false);
    Output output(out_path);
    EntryRenderer renderer(true);
    long module_verses = 0;
    long written = 0;
    long skipped = 0;
    long empty_after_markup = 0;
    std::map<std::string, long> per_book;
    for (key->setPosition(sword::TOP); !key->popError(); key->increment()) {
        module.setKey(*key);
        const std::string raw = module.getRawEntry();
        if (blank(raw)) {
            continue;
        }
        ++module_verses;
        const Book* book = book_for(key->getOSISBookName());
        if (!book || !valid_utf8(raw)) {
            std::cerr << "sword_convert: skipped unreadable verse " << key->getOSISRef() << "\n";
            ++skipped;
            continue;
        }
        const auto paragraphs = renderer.render(raw);
        const std::string text = paragraphs.empty() ? std::string() : paragraphs.front().text;
        if (text.empty()) {
            // The translation omits the verse and keeps only a footnote about it: no text to store.
            ++empty_after_markup;
            continue;
        }
        output.stream() << book->code << ' ' << key->getChapter() << ':' << key->getVerse() << ' ' << text << '\n';
        ++written;
        ++per_book[book->code];
    }
    if (!output.commit()) {
        std::cerr << "sword_convert: cannot write " << out_path << "\n";
        return 1;
    }
    std::cout << module.getName() << ": " << written << " verses written in " << per_book.size()
              << " books; module has " << module_verses << " non-empty verses; " << skipped << " skipped; "
              << empty_after_markup << " left out (footnote only, no verse text)\n";
    if (written + skipped + empty_after_markup != module_verses || written == 0) {
        std::cerr << "sword_convert: verse count mismatch\n";
        return 1;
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
        if (entry.book != current_book) {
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
