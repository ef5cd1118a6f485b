#pragma once

// Plain text from the entries of SWORD modules (OSIS and TEI markup), shared by the converter and its tests.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorel::sword_text {

struct Book {
    const char* osis;
    const char* code;
    const char* title;
};

// The book with this OSIS name (as SWORD spells it), or null for a book the verse-per-line format has no code for.
const Book* book_for(std::string_view osis);

bool valid_utf8(std::string_view text);
bool blank(std::string_view text);
// Collapses every run of white space to one blank and trims both ends.
std::string collapse(const std::string& text);
// Characters (code points) of valid UTF-8 text.
std::size_t character_count(std::string_view text);

struct Paragraph {
    std::string text;
    bool heading = false;
    bool item = false;
};

// Turns one module entry into paragraphs of plain text. With `single_paragraph` set, block boundaries only
// separate words (verse text) and the text stops where the entry closes its book: what a module stores after a
// book's end (a glossary, back matter) is not part of the verse. Otherwise block boundaries end paragraphs, and
// titles become paragraphs of their own (flagged so that the writer can set them apart).
class EntryRenderer {
public:
    explicit EntryRenderer(bool single_paragraph) : single_(single_paragraph) {}

    std::vector<Paragraph> render(std::string_view raw);

    // The last rendered entry holds the end of its book.
    bool closes_book() const { return closes_book_; }

private:
    void append_text(const std::string& text);
    void flush();
    void handle_tag(const std::string& tag_text);

    bool single_;
    std::vector<Paragraph> paragraphs_;
    std::string current_;
    bool current_heading_ = false;
    bool current_item_ = false;
    int skip_depth_ = 0;
    bool boundary_ = false;
    bool closes_book_ = false;
};

}  // namespace quorel::sword_text
