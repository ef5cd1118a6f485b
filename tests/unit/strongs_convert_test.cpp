// The lexicon converter on a small package written for each case.
#include "../../tools/strongs/strongs_lexicon.h"
#include "support/case_name.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace quorel::strongs;

namespace {

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string dictionary_script(const char* name, const std::string& object) {
    return "var " + std::string(name) + "Dictionary = " + object + ";\nmodule.exports = " + name + "Dictionary;\n";
}

// G1 refers to G2, whose lemma the XML spells with a decomposed accent (oxia) and the JSON composed (tonos).
std::string greek_xml(const std::string& after_renderings) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><strongsdictionary><entries>)"
           R"(<entry strongs="00001"><strongs>1</strongs> <greek unicode="Α" translit="A"/> )"
           R"(<pronunciation strongs="al'-fah"/><strongs_derivation>of Hebrew origin;</strongs_derivation>)"
           R"(<strongs_def> the first letter: </strongs_def><kjv_def>--Alpha, see <strongsref language="GREEK" )"
           R"(strongs="2"/>.</kjv_def>)" +
           after_renderings +
           R"(<see language="GREEK" strongs="427"/></entry>)"
           "<entry strongs=\"00002\"><greek unicode=\"\xCE\xBC\xE1\xBD\xB3\xCE\xBD\" translit=\"mén\"/>"
           R"(<pronunciation strongs="men"/><strongs_def> indeed</strongs_def><kjv_def>:--even.</kjv_def></entry>)"
           R"(</entries></strongsdictionary>)";
}

struct LexiconCase {
    const char* name;
    std::string after_renderings;  // the XML's text after G1's </kjv_def>
    std::string json_renderings;   // G1's kjv_def in the package's JSON
    std::size_t remarks;           // the edition's count of entries with such text
    const char* written;           // G1's kjv_def written, or null when the conversion must fail
    const char* problem;
};

class StrongsConvert : public ::testing::TestWithParam<LexiconCase> {};

TEST_P(StrongsConvert, WritesTheTextAfterTheRenderingsFromTheXml) {
    const LexiconCase& c = GetParam();
    QTemporaryDir folder;
    const fs::path package = folder.path().toStdString() + "/package";
    const fs::path out = folder.path().toStdString() + "/out";
    write(package / "hebrew" / "strongs-hebrew-dictionary.js",
          dictionary_script("strongsHebrew", R"({"H1": {"lemma": "אָב", "xlit": "ʼâb", "kjv_def": "father"}})"));
    write(package / "greek" / "strongs-greek-dictionary.js",
          dictionary_script("strongsGreek", R"({"G1": {"lemma": "Α", "kjv_def": ")" + c.json_renderings +
                                                R"("}, "G2": {"lemma": "μέν", "kjv_def": "even"}})"));
    write(package / "greek" / "StrongsGreekDictionaryXML_1.4" / "strongsgreek.xml", greek_xml(c.after_renderings));
    const Edition edition{2, 2, 1, c.remarks};
    if (!c.written) {
        try {
            convert(package, out, edition);
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
        return;
    }
    convert(package, out, edition);
    const Json greek = Json::parse(read_file(out / "strongs-greek.json"));
    EXPECT_EQ(greek["G1"]["kjv_def"], c.written);
    EXPECT_EQ(greek["G1"]["translit"], "A");
    EXPECT_EQ(greek["G2"]["kjv_def"], "even");
}

INSTANTIATE_TEST_SUITE_P(
    Packages, StrongsConvert,
    ::testing::Values(
        LexiconCase{"a_remark_with_greek_and_a_reference_follows_the_renderings",
                    " Often used (usually <greek unicode=\"ἄν\" translit=\"án\"/>, before a vowel) in the sense of "
                    "privation; compare <strongsref language=\"HEBREW\" strongs=\"0175\"/>.\n",
                    "--Alpha, see G2 (μέν)", 1,
                    "--Alpha, see G2 (μέν). Often used (usually ἄν, before a vowel) in the sense of privation; "
                    "compare H0175",
                    nullptr},
        LexiconCase{"renderings_continued_after_the_element_join_them", "e. first\n", "--Alpha, see G2 (μέν)", 1,
                    "--Alpha, see G2 (μέν).e. first", nullptr},
        LexiconCase{"without_text_after_the_renderings_the_json_stands", "\n", "--Alpha, see G2 (μέν)", 0,
                    "--Alpha, see G2 (μέν)", nullptr},
        LexiconCase{"a_lost_remark_fails_the_count", "\n", "--Alpha, see G2 (μέν)", 1, nullptr,
                    "Greek entries with text after the KJV renderings: 0 entries, expected 1"},
        LexiconCase{"renderings_the_json_and_xml_tell_differently_fail", " Compare G5368.", "--Beta", 1, nullptr,
                    "G1: the KJV renderings differ between the JSON (\"--Beta\")"}),
    quorel::testing::CaseName());

}  // namespace
