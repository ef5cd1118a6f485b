#pragma once

// A SWORD Bible module as verse-per-line text ("<CODE> <chapter>:<verse> <plain text>"), with the checks that fail
// the conversion, and so the build, when the text cannot be right.

#include "sword/osis_text.h"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace sword {
class SWModule;
}

namespace quorel::sword_text {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No verse is longer: the longest of the starter Bibles, Greek Esther 8:13 with the addition the World English
// Bible prints inside it, has about 4,200 characters. A longer one holds text that is not the verse's.
constexpr std::size_t LONGEST_VERSE = 5000;

// A verse that the module's versification has no number for and that the module therefore appends to the verse
// before it: written under the number the translation prints it with, from the words it begins with.
struct FoldedVerse {
    int chapter = 0;
    int verse = 0;
    std::string begins;
};

// What converting one module needs beyond the module's own data.
struct BibleEdition {
    // OSIS reference of a verse entry ("Rom.14.23") -> the verses appended to it, in their order.
    std::map<std::string, std::vector<FoldedVerse>> folded;
};

// The edition of the module with this name; modules that need nothing have an empty one.
BibleEdition edition_of(const std::string& module_name);

struct Verse {
    const Book* book = nullptr;
    int chapter = 0;
    int verse = 0;
    std::string text;
};

// The last verse of a book: the verse whose entry holds the module's mark of the book's end, else the last verse
// of the book in the module's versification.
struct BookEnd {
    const Book* book = nullptr;
    int chapter = 0;
    int verse = 0;
};

// "ROM 16:25"
std::string verse_label(const Book& book, int chapter, int verse);

// What fails a conversion: a verse longer than LONGEST_VERSE, a book whose last verse is neither written nor among
// the verses left out (`left_out`, labels of the verses the translation gives only as a footnote), and a verse
// written after the end of its book.
std::vector<std::string> verse_problems(const std::vector<Verse>& verses, const std::vector<BookEnd>& ends,
                                        const std::set<std::string>& left_out);

struct BibleSummary {
    long module_verses = 0;                         // verse entries of the module that are not empty
    long written = 0;                               // verse lines written
    long placed = 0;                                // of those, folded verses written under their own numbers
    std::vector<std::string> skipped;               // entries that are not UTF-8 or belong to no known book
    std::vector<std::string> left_out;              // verses the translation gives only as a footnote
    std::size_t books = 0;                          // books written
    std::size_t longest = 0;                        // characters of the longest verse written
    std::string longest_label;                      // and its label
    std::vector<std::string> books_without_verses;  // OSIS names of the versification's books the module lacks
};

// Writes the module's verses to `out`, one per line, in the module's order. Throws ConversionError naming every
// problem when a check fails.
BibleSummary write_bible(sword::SWModule& module, const BibleEdition& edition, std::ostream& out);

}  // namespace quorel::sword_text
