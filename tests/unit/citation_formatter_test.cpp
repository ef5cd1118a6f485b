#include "citations/citation_formatter.h"

#include "config/errors.h"
#include "services/citation_service.h"
#include "support/temp_library.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

using Style = QString (*)(const QVariantMap&);

struct FormatCase {
    const char* name;
    QVariantMap record;
    Style style;
    QString expected;
};

const QVariantMap FULL = {
    {"author", "Augustine"},    {"work_title", "Confessions"}, {"publication_city", "Oxford"},
    {"publisher", "Clarendon"}, {"publication_year", "1992"},  {"page_number", "34"},
};

QVariantMap without(QVariantMap record, const QStringList& fields) {
    for (const QString& field : fields) {
        record.remove(field);
    }
    return record;
}

const QVariantMap NYSSA = {
    {"author", "Gregory of Nyssa"}, {"work_title", "On the Making of Man"}, {"publication_year", "380"}};
const QVariantMap INITIAL = {{"author", "Smith, J."}, {"work_title", "Creeds"}, {"publication_year", "1990"}};

const FormatCase FORMAT_CASES[] = {
    // Chicago notes-bibliography (SBL is the same form).
    {"chicago_full", FULL, CitationFormatter::chicago_note, "Augustine, *Confessions* (Oxford: Clarendon, 1992), 34."},
    {"chicago_no_page", without(FULL, {"page_number"}), CitationFormatter::chicago_note,
     "Augustine, *Confessions* (Oxford: Clarendon, 1992)."},
    {"chicago_title_and_year",
     {{"work_title", "Confessions"}, {"publication_year", "1992"}},
     CitationFormatter::chicago_note,
     "*Confessions* (1992)."},
    {"chicago_publisher_no_city", without(FULL, {"publication_city", "page_number"}), CitationFormatter::chicago_note,
     "Augustine, *Confessions* (Clarendon, 1992)."},
    {"chicago_city_only", without(FULL, {"publisher", "publication_year", "page_number"}),
     CitationFormatter::chicago_note, "Augustine, *Confessions* (Oxford)."},
    {"chicago_page_without_publication",
     {{"work_title", "Confessions"}, {"page_number", "7"}},
     CitationFormatter::chicago_note,
     "*Confessions*, 7."},
    {"chicago_empty_is_lone_period", {}, CitationFormatter::chicago_note, "."},
    {"chicago_blank_values_are_empty",
     {{"author", "   "}, {"work_title", QVariant()}},
     CitationFormatter::chicago_note,
     "."},
    {"chicago_trims_values",
     {{"author", "  Augustine "}, {"work_title", " Confessions\t"}},
     CitationFormatter::chicago_note,
     "Augustine, *Confessions*."},
    {"sbl_equals_chicago", FULL, CitationFormatter::sbl, "Augustine, *Confessions* (Oxford: Clarendon, 1992), 34."},
    {"sbl_empty", {}, CitationFormatter::sbl, "."},
    // Chicago author-date.
    {"author_date_full", FULL, CitationFormatter::chicago_author_date, "Augustine. 1992. *Confessions*. Clarendon."},
    {"author_date_title_alone",
     {{"work_title", "Confessions"}},
     CitationFormatter::chicago_author_date,
     "*Confessions*."},
    {"author_date_empty", {}, CitationFormatter::chicago_author_date, ""},
    {"author_date_initial_double_period", INITIAL, CitationFormatter::chicago_author_date,
     "Smith, J.. 1990. *Creeds*."},
    // MLA.
    {"mla_full", FULL, CitationFormatter::mla, "Augustine. *Confessions*. Clarendon, 1992."},
    {"mla_no_publisher", without(FULL, {"publisher"}), CitationFormatter::mla, "Augustine. *Confessions*. 1992."},
    {"mla_publisher_no_year", without(FULL, {"publication_year"}), CitationFormatter::mla,
     "Augustine. *Confessions*. Clarendon,"},
    {"mla_empty_author_lone_period", {{"work_title", "Confessions"}}, CitationFormatter::mla, ". *Confessions*."},
    {"mla_empty", {}, CitationFormatter::mla, ". **."},
    {"mla_initial_double_period", INITIAL, CitationFormatter::mla, "Smith, J.. *Creeds*. 1990."},
    // APA.
    {"apa_full", FULL, CitationFormatter::apa, "Augustine (1992). *Confessions*. Clarendon."},
    {"apa_no_year_no_publisher", without(FULL, {"publication_year", "publisher"}), CitationFormatter::apa,
     "Augustine. *Confessions*."},
    {"apa_no_author_with_year", without(FULL, {"author", "publisher"}), CitationFormatter::apa,
     "(1992). *Confessions*."},
    {"apa_empty", {}, CitationFormatter::apa, ". **."},
    {"apa_initial_double_period", without(INITIAL, {"publication_year"}), CitationFormatter::apa,
     "Smith, J.. *Creeds*."},
    // BibTeX.
    {"bibtex_nyssa", NYSSA, CitationFormatter::bibtex,
     "@book{Nyssa380,\n  author = {Gregory of Nyssa},\n  title = {On the Making of Man},\n  year = {380}\n}"},
    {"bibtex_empty_sourcend", {}, CitationFormatter::bibtex, "@book{sourcend,\n\n}"},
    {"bibtex_title_only_source_key",
     {{"work_title", "Didache"}},
     CitationFormatter::bibtex,
     "@book{sourcend,\n  title = {Didache}\n}"},
    {"bibtex_no_year_isbn",
     {{"author", "Athanasius"}, {"work_title", "On the Incarnation"}, {"isbn", "978-0"}},
     CitationFormatter::bibtex,
     "@book{Athanasiusnd,\n  author = {Athanasius},\n  title = {On the Incarnation},\n  isbn = {978-0}\n}"},
    {"bibtex_initial_key", INITIAL, CitationFormatter::bibtex,
     "@book{J1990,\n  author = {Smith, J.},\n  title = {Creeds},\n  year = {1990}\n}"},
    {"bibtex_year_passes_unchanged",
     {{"author", "Gregory of Nyssa"}, {"publication_year", "c. 380"}},
     CitationFormatter::bibtex,
     "@book{Nyssac. 380,\n  author = {Gregory of Nyssa},\n  year = {c. 380}\n}"},
    {"bibtex_non_latin_letters_kept",
     {{"author", "Ἀθανάσιος"}, {"publication_year", "367"}},
     CitationFormatter::bibtex,
     "@book{Ἀθανάσιος367,\n  author = {Ἀθανάσιος},\n  year = {367}\n}"},
    {"bibtex_field_order",
     {{"doi", "10.1/x"}, {"publisher", "SVS"}, {"work_title", "T"}, {"publication_year", "2"}},
     CitationFormatter::bibtex,
     "@book{source2,\n  title = {T},\n  year = {2},\n  publisher = {SVS},\n  doi = {10.1/x}\n}"},
};

class FormatterCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatterCases, ProducesTheStyleForm) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(c.style(c.record).toStdString(), c.expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Styles, FormatterCases, ::testing::ValuesIn(FORMAT_CASES),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(CitationFormatter, IsCompleteNeedsAuthorTitleAndYear) {
    EXPECT_TRUE(CitationFormatter::is_complete(FULL));
    EXPECT_FALSE(CitationFormatter::is_complete(without(FULL, {"author"})));
    EXPECT_FALSE(CitationFormatter::is_complete(without(FULL, {"work_title"})));
    QVariantMap blank_year = FULL;
    blank_year["publication_year"] = "   ";
    EXPECT_FALSE(CitationFormatter::is_complete(blank_year));
    EXPECT_FALSE(CitationFormatter::is_complete({}));
}

TEST(CitationService, CreateRequiresWorkTitleAndStoresAllFields) {
    testing::TempLibrary library;
    CitationService service(library.db());
    try {
        service.create({{"author", "Augustine"}, {"work_title", "   "}});
        FAIL() << "blank work title accepted";
    } catch (const InvalidInput& error) {
        EXPECT_EQ(error.message(), "A work title is required.");
    }
    EXPECT_TRUE(service.list().isEmpty());

    const qint64 id = service.create({{"work_title", "Confessions"}, {"id", 99}, {"nonsense", "x"}});
    const qint64 second = service.create({{"work_title", " Padded "}, {"author", " Augustine "}});
    const Rows rows = service.list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer("id"), second);  // newest first
    EXPECT_EQ(rows[0].text("work_title"), " Padded ");
    EXPECT_EQ(rows[0].text("author"), " Augustine ");
    const Row& only_title = rows[1];
    EXPECT_EQ(only_title.integer("id"), id);
    for (const QString& field : CitationService::FIELDS) {
        if (field == "work_title") {
            continue;
        }
        EXPECT_FALSE(only_title.is_null(field)) << field.toStdString();
        EXPECT_EQ(only_title.text(field), QString()) << field.toStdString();
    }
    EXPECT_EQ(CitationService::FIELDS.size(), 22);
    EXPECT_EQ(CitationFormatter::chicago_note(CitationFormatter::record(only_title)), "*Confessions*.");
}

}  // namespace
}  // namespace quorel
