#include "sword/osis_text.h"

#include <utilxml.h>

#include <cstring>
#include <set>

namespace quorel::sword_text {

namespace {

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

}  // namespace

const Book* book_for(std::string_view osis) {
    for (const Book& book : BOOKS) {
        if (osis == book.osis) {
            return &book;
        }
    }
    return nullptr;
}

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

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

bool blank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

std::vector<Paragraph> EntryRenderer::render(std::string_view raw) {
    paragraphs_.clear();
    current_.clear();
    current_heading_ = false;
    current_item_ = false;
    skip_depth_ = 0;
    boundary_ = false;
    closes_book_ = false;
    size_t i = 0;
    while (i < raw.size() && !(single_ && closes_book_)) {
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

void EntryRenderer::append_text(const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (boundary_ && ends_with_word(current_) && starts_with_word(text)) {
        current_ += ' ';
    }
    boundary_ = false;
    current_ += text;
}

void EntryRenderer::flush() {
    std::string text = collapse(current_);
    if (!text.empty()) {
        paragraphs_.push_back({std::move(text), current_heading_, current_item_});
    }
    current_.clear();
    current_heading_ = false;
    current_item_ = false;
    boundary_ = false;
}

void EntryRenderer::handle_tag(const std::string& tag_text) {
    sword::XMLTag tag(tag_text.c_str());
    const std::string name = tag.getName();
    if (name.empty()) {
        return;  // comments, processing instructions
    }
    const bool end = tag.isEndTag();
    const bool empty = tag.isEmpty();
    const bool milestone = tag.getAttribute("sID") != nullptr || tag.getAttribute("eID") != nullptr;
    if (name == "div" && tag.getAttribute("eID") != nullptr && tag.getAttribute("type") != nullptr &&
        std::strcmp(tag.getAttribute("type"), "book") == 0) {
        closes_book_ = true;
    }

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

}  // namespace quorel::sword_text
