#pragma once

#include <QString>

#include <array>

namespace quorel {

// A book abbreviation as the style manuals of biblical studies write it, and the book code (BOOKS) it names.
struct BookAbbreviation {
    const char* abbreviation;
    const char* code;
};

// The abbreviations a typed reference may use in place of the book's stored name. Full names are matched
// first, so an abbreviation that is also a full name (Job, Acts) changes nothing. The short Gospel forms
// (Mt, Mk, Lk, Jn) are the ones students type most.
inline constexpr auto BOOK_ABBREVIATIONS = std::to_array<BookAbbreviation>({
    {"Gen", "GEN"},    {"Exod", "EXO"},    {"Lev", "LEV"},     {"Num", "NUM"},     {"Deut", "DEU"},
    {"Josh", "JOS"},   {"Judg", "JDG"},    {"Ruth", "RUT"},    {"1 Sam", "1SA"},   {"2 Sam", "2SA"},
    {"1 Kgs", "1KI"},  {"2 Kgs", "2KI"},   {"1 Chr", "1CH"},   {"2 Chr", "2CH"},   {"Ezra", "EZR"},
    {"Neh", "NEH"},    {"Esth", "EST"},    {"Job", "JOB"},     {"Ps", "PSA"},      {"Pss", "PSA"},
    {"Prov", "PRO"},   {"Eccl", "ECC"},    {"Qoh", "ECC"},     {"Song", "SOL"},    {"Cant", "SOL"},
    {"Isa", "ISA"},    {"Jer", "JER"},     {"Lam", "LAM"},     {"Ezek", "EZE"},    {"Dan", "DAN"},
    {"Hos", "HOS"},    {"Joel", "JOE"},    {"Amos", "AMO"},    {"Obad", "OBA"},    {"Jonah", "JON"},
    {"Mic", "MIC"},    {"Nah", "NAH"},     {"Hab", "HAB"},     {"Zeph", "ZEP"},    {"Hag", "HAG"},
    {"Zech", "ZEC"},   {"Mal", "MAL"},     {"Tob", "TOB"},     {"Jdt", "JDT"},     {"Add Esth", "ESG"},
    {"Wis", "WIS"},    {"Sir", "SIR"},     {"Bar", "BAR"},     {"Pr Azar", "PRA"}, {"Sg Three", "PRA"},
    {"Sus", "SUS"},    {"Bel", "BEL"},     {"1 Macc", "1MA"},  {"2 Macc", "2MA"},  {"1 Esd", "1ES"},
    {"Pr Man", "PRM"}, {"3 Macc", "3MA"},  {"2 Esd", "4ES"},   {"4 Macc", "4MA"},  {"Add Dan", "DNG"},
    {"Matt", "MAT"},   {"Mt", "MAT"},      {"Mark", "MAR"},    {"Mk", "MAR"},      {"Luke", "LUK"},
    {"Lk", "LUK"},     {"John", "JOH"},    {"Jn", "JOH"},      {"Acts", "ACT"},    {"Rom", "ROM"},
    {"1 Cor", "1CO"},  {"2 Cor", "2CO"},   {"Gal", "GAL"},     {"Eph", "EPH"},     {"Phil", "PHI"},
    {"Col", "COL"},    {"1 Thess", "1TH"}, {"2 Thess", "2TH"}, {"1 Tim", "1TI"},   {"2 Tim", "2TI"},
    {"Titus", "TIT"},  {"Phlm", "PHM"},    {"Heb", "HEB"},     {"Jas", "JAM"},     {"1 Pet", "1PE"},
    {"2 Pet", "2PE"},  {"1 John", "1JO"},  {"2 John", "2JO"},  {"3 John", "3JO"},  {"1 Jn", "1JO"},
    {"2 Jn", "2JO"},   {"3 Jn", "3JO"},    {"Jude", "JUD"},    {"Rev", "REV"},
});

// The book code that a typed abbreviation names, compared without blanks and without regard to ASCII case
// ("1 Cor", "1cor" and "1 COR" all give "1CO"); empty text when it names none.
QString abbreviation_code(const QString& typed);

// The key under which typed and stored book names and abbreviations are compared: no whitespace, ASCII letters in
// lower case.
QString book_key(const QString& name);

}  // namespace quorel
