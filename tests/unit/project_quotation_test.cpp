#include "config/errors.h"
#include "services/project_service.h"
#include "services/quotation_service.h"
#include "support/failure_of.h"
#include "support/temp_library.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

QuotationOptions options(const QString& type, const QString& status) {
    QuotationOptions result;
    result.quotation_type = type;
    result.status = status;
    return result;
}

using quorel::testing::failure_of;

TEST(ProjectService, RefusesBlankTitleAndUnknownStatusBeforeWriting) {
    testing::TempLibrary library;
    ProjectService projects(library.db());
    EXPECT_EQ(failure_of([&] { projects.create("   "); }), "A project title is required.");
    EXPECT_EQ(failure_of([&] { projects.create("Thesis", {}, "Done"); }), "Invalid project status.");
    EXPECT_EQ(failure_of([&] { projects.create("Thesis", {}, "drafting"); }), "Invalid project status.");
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM projects")->integer("n"), 0);
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM search_index")->integer("n"), 0);
}

TEST(ProjectService, StoresTrimmedTitleAndItsIndexEntry) {
    testing::TempLibrary library;
    ProjectService projects(library.db());
    const qint64 id = projects.create("  Cappadocian pneumatology  ", "Basil on the Spirit", "Researching", "basil");
    const Row project = projects.list().first();
    EXPECT_EQ(project.integer("id"), id);
    EXPECT_EQ(project.text("title"), "Cappadocian pneumatology");
    EXPECT_EQ(project.text("status"), "Researching");

    const auto entry = library.db().one(
        "SELECT entity_id, title, author, body, tags, location FROM search_index "
        "WHERE entity_type = 'project' AND search_index MATCH 'pneumatology'");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->integer("entity_id"), id);
    EXPECT_EQ(entry->text("title"), "Cappadocian pneumatology");
    EXPECT_EQ(entry->text("body"), "Basil on the Spirit");
    EXPECT_EQ(entry->text("tags"), "basil");
    EXPECT_TRUE(entry->is_null("author"));
    EXPECT_TRUE(entry->is_null("location"));
}

TEST(ProjectService, ListFiltersByStatusAndAddTaskStoresDefaults) {
    testing::TempLibrary library;
    ProjectService projects(library.db());
    const qint64 idea = projects.create("Idea project");
    const qint64 drafting = projects.create("Drafting project", {}, "Drafting");
    projects.create("Second draft", {}, "Drafting");

    const Rows only = projects.list("Drafting");
    ASSERT_EQ(only.size(), 2);
    for (const Row& row : only) {
        EXPECT_EQ(row.text("status"), "Drafting");
    }
    EXPECT_EQ(projects.list().size(), 3);
    EXPECT_EQ(projects.list("").size(), 3);
    EXPECT_EQ(projects.list().last().integer("id"), idea);  // most recently modified first

    const qint64 task = projects.add_task(drafting, "Read De Spiritu Sancto");
    const qint64 dated = projects.add_task(drafting, "Outline", "High", QStringLiteral("2027-01-31"));
    const auto first = library.db().one("SELECT * FROM project_tasks WHERE id = ?", {task});
    EXPECT_EQ(first->text("priority"), "Normal");
    EXPECT_TRUE(first->is_null("due_date"));
    EXPECT_EQ(first->integer("completed"), 0);
    const auto second = library.db().one("SELECT * FROM project_tasks WHERE id = ?", {dated});
    EXPECT_EQ(second->text("due_date"), "2027-01-31");
    EXPECT_EQ(second->text("priority"), "High");
}

TEST(QuotationService, ValidatesTypeAndStatus) {
    testing::TempLibrary library;
    QuotationService quotations(library.db());
    EXPECT_EQ(failure_of([&] { quotations.create(" \n "); }), "Quotation text is required.");
    EXPECT_EQ(failure_of([&] { quotations.create("text", options("Quote", "Unverified")); }),
              "Invalid quotation type or verification status.");
    EXPECT_EQ(failure_of([&] { quotations.create("text", options("Exact quotation", "Checked")); }),
              "Invalid quotation type or verification status.");
    EXPECT_TRUE(quotations.list().isEmpty());

    const qint64 id = quotations.create("Generated summary", options("AI-generated wording", "Unverified"));
    EXPECT_EQ(quotations.list().first().integer("id"), id);
}

TEST(QuotationService, StoresTrimmedTextAndOtherValuesAsGiven) {
    testing::TempLibrary library;
    QuotationService quotations(library.db());
    QuotationOptions verified = options("Exact quotation", "Verified in source");
    verified.author = "Augustine";
    verified.work = "Confessions";
    verified.page_section = "1.1";
    verified.notes = "  keep the blanks ";
    const qint64 first = quotations.create("  Our heart is restless until it rests in you.  ", verified);
    const qint64 second = quotations.create("Plain");
    const Rows rows = quotations.list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer("id"), second);
    const Row& row = rows[1];
    EXPECT_EQ(row.integer("id"), first);
    EXPECT_EQ(row.text("exact_text"), "Our heart is restless until it rests in you.");
    EXPECT_EQ(row.text("quotation_type"), "Exact quotation");
    EXPECT_EQ(row.text("verification_status"), "Verified in source");
    EXPECT_EQ(row.text("notes"), "  keep the blanks ");
    EXPECT_EQ(row.text("page_section"), "1.1");
    EXPECT_TRUE(row.is_null("document_id"));
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM search_index")->integer("n"), 0);  // not indexed
}

}  // namespace
}  // namespace quorel
