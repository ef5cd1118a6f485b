// Writes the lexicon files from the `strongs` npm package (Open Scriptures):
//
//   strongs_convert <package folder> <out folder>
//
// See strongs/strongs_lexicon.h for what is taken from where.
#include "strongs/strongs_lexicon.h"

#include <cstdio>
#include <exception>

namespace {

// strongs@1.0.2
constexpr quorel::strongs::Edition EDITION{
    .greek_json_entries = 5523, .greek_xml_entries = 5624, .hebrew_json_entries = 8674, .greek_kjv_remarks = 154};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: strongs_convert <package folder> <out folder>\n");
        return 2;
    }
    try {
        quorel::strongs::convert(argv[1], argv[2], EDITION);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "strongs_convert: %s\n", error.what());
        return 1;
    }
    std::printf(
        "strongs_convert: %zu Greek and %zu Hebrew entries written; %zu Greek entries with Strong's text "
        "after the KJV renderings taken from the XML\n",
        EDITION.greek_json_entries, EDITION.hebrew_json_entries, EDITION.greek_kjv_remarks);
    return 0;
}
