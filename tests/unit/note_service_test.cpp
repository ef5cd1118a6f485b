#include "services/note_service.h"

#include "config/errors.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "temp_library.h"

#include <gtest/gtest.h>

using namespace quorel;
using quorel::testing::TempLibrary;

namespace {

using quorel::testing::failure_of;

QStringList titles(const Rows& rows) {
    QStringList names;
    for (const Row& row : rows) {
        names.append(row.text("title"));
    }
    return names;
}

qint64 count(TempLibrary& library, const char* sql) { return library.db().one(sql)->integer("n"); }

}  // namespace

TEST(NoteLinksTest, Grammar) {
    const std::pair<QString, QStringList> cases[] = {
        {"See [[A]], [[B|bee]] and [[A#x]].", {"A", "B", "A"}},
        {"[[]] and [[|x]] and [[a]b]]", {}},
        {"[[Council of Chalcedon]] [[Council of Chalcedon|the council]] [[Council of Chalcedon#Canons]]",
         {"Council of Chalcedon", "Council of Chalcedon", "Council of Chalcedon"}},
        {"[[ Augustine ]]", {" Augustine "}},
        {"[[A|]] [[B#]] [[C|x|y]] [[D#e|f]]", {"C", "D"}},
        {"[[Line\nbreak]] [[x#y]z]]", {"Line\nbreak"}},
        {"[[[[Nested]]", {"[[Nested"}},
        {"no links [single] [[unclosed", {}},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(NoteService::links(body), expected) << body.toStdString();
    }
}

TEST(NoteServiceTest, CreateTrimsTitleAndIndexesWithNullAuthor) {
    TempLibrary library;
    const NoteService notes(library.db());
    const qint64 id = notes.create("  Chalcedon  ", "Two natures", "christology", "Councils");
    const Row note = *notes.get(id);
    EXPECT_EQ(note.text("title"), "Chalcedon");
    EXPECT_EQ(note.text("body"), "Two natures");
    EXPECT_EQ(note.text("tags"), "christology");
    EXPECT_EQ(note.text("folder"), "Councils");
    EXPECT_EQ(note.integer("pinned"), 0);
    EXPECT_EQ(note.integer("favorite"), 0);
    const Row index = *library.db().one("SELECT * FROM search_index WHERE entity_type = 'note'");
    EXPECT_EQ(index.integer("entity_id"), id);
    EXPECT_EQ(index.text("title"), "Chalcedon");
    EXPECT_EQ(index.text("body"), "Two natures");
    EXPECT_EQ(index.text("tags"), "christology");
    EXPECT_TRUE(index.is_null("author"));
    EXPECT_TRUE(index.is_null("location"));
    EXPECT_FALSE(notes.get(id + 100).has_value());
}

TEST(NoteServiceTest, BlankTitlesAndUnknownNotesChangeNothing) {
    TempLibrary library;
    const NoteService notes(library.db());
    const qint64 id = notes.create("Kept", "body");
    EXPECT_EQ(failure_of([&] { notes.create(" \t "); }), "A note title is required.");
    EXPECT_EQ(failure_of([&] { notes.update(id, "   ", "new body"); }), "A note title is required.");
    EXPECT_EQ(failure_of([&] { notes.update(id + 1, "Title", "body"); }), "Note not found.");
    EXPECT_EQ(count(library, "SELECT COUNT(*) AS n FROM notes"), 1);
    EXPECT_EQ(count(library, "SELECT COUNT(*) AS n FROM note_versions"), 0);
    EXPECT_EQ(count(library, "SELECT COUNT(*) AS n FROM search_index"), 1);
    EXPECT_EQ(notes.get(id)->text("body"), "body");
}

TEST(NoteServiceTest, UpdatesKeepVersionsOfEarlierStates) {
    TempLibrary library;
    const NoteService notes(library.db());
    const qint64 id = notes.create("Draft", "one");
    notes.update(id, "Draft", "two");
    notes.update(id, "Draft", "three");
    notes.update(id, "Draft", "four", "tag", "folder");
    const Rows versions =
        library.db().query("SELECT title, body FROM note_versions WHERE note_id = ? ORDER BY id", {id});
    QStringList bodies;
    for (const Row& row : versions) {
        bodies.append(row.text("body"));
    }
    EXPECT_EQ(bodies, QStringList({"one", "two", "three"}));

    // Tags or folder alone make no version; a title typed with spaces does, and is stored trimmed.
    notes.update(id, "Draft", "four", "other tag", "other folder");
    EXPECT_EQ(count(library, "SELECT COUNT(*) AS n FROM note_versions"), 3);
    notes.update(id, " Draft ", "four", "other tag", "other folder");
    EXPECT_EQ(count(library, "SELECT COUNT(*) AS n FROM note_versions"), 4);
    notes.update(id, "Final", "four", "other tag", "other folder");
    EXPECT_EQ(library.db().one("SELECT title FROM note_versions ORDER BY id DESC")->text("title"), "Draft");

    const Row note = *notes.get(id);
    EXPECT_EQ(note.text("title"), "Final");
    EXPECT_EQ(note.text("tags"), "other tag");
    EXPECT_EQ(note.text("folder"), "other folder");
    // The index row is replaced, not added.
    const Rows index = library.db().query("SELECT title, body, tags FROM search_index WHERE entity_type = 'note'");
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0].text("title"), "Final");
    EXPECT_EQ(index[0].text("tags"), "other tag");
}

TEST(NoteServiceTest, ListPutsPinnedFirstThenNewest) {
    TempLibrary library;
    const NoteService notes(library.db());
    const qint64 old_note = notes.create("Old", "same");
    const qint64 pinned = notes.create("Pinned");
    notes.create("Newer");
    library.db().execute("UPDATE notes SET modified_at = '2000-01-01 00:00:00' WHERE id IN (?, ?)", {old_note, pinned});
    library.db().execute("UPDATE notes SET pinned = 1 WHERE id = ?", {pinned});
    EXPECT_EQ(titles(notes.list()), QStringList({"Pinned", "Newer", "Old"}));

    // An update without changes writes no version but counts as a modification.
    library.db().execute("UPDATE notes SET modified_at = '2001-01-01 00:00:00' WHERE title = 'Newer'");
    notes.update(old_note, "Old", "same");
    EXPECT_EQ(count(library, "SELECT COUNT(*) AS n FROM note_versions"), 0);
    EXPECT_EQ(titles(notes.list()), QStringList({"Pinned", "Old", "Newer"}));
}

TEST(NoteServiceTest, BacklinksNeedTheExactTitle) {
    TempLibrary library;
    const NoteService notes(library.db());
    notes.create("Origen", "Self link [[Origen]]");
    notes.create("Plain", "Read [[Origen]] today");
    notes.create("Labelled", "See [[Origen|the Alexandrian]]");
    notes.create("Lower", "[[origen]] only");
    notes.create("Longer", "[[Origenes]] and [[ Origen ]]");
    notes.create("Section", "[[Origen#De Principiis]]");
    notes.create("Unlinked", "Origen without brackets");
    EXPECT_EQ(titles(notes.backlinks("Origen")), QStringList({"Origen", "Plain", "Labelled", "Section"}));
    const Row first = notes.backlinks("Origen").at(0);
    EXPECT_EQ(first.columns(), QStringList({"id", "title", "body"}));

    // LIKE wildcards in a title only widen the candidates.
    notes.create("Percent", "[[100% sure]] and [[100x sure]]");
    notes.create("Under", "[[a_b]] [[axb]]");
    EXPECT_EQ(titles(notes.backlinks("100% sure")), QStringList({"Percent"}));
    EXPECT_EQ(titles(notes.backlinks("axb")), QStringList({"Under"}));
    EXPECT_EQ(titles(notes.backlinks("a_b")), QStringList({"Under"}));
    EXPECT_TRUE(notes.backlinks("Nobody").isEmpty());
}

TEST(NoteServiceTest, WithTitleMatchesExactlyOldestFirst) {
    TempLibrary library;
    const NoteService notes(library.db());
    const qint64 first = notes.create("Origen");
    notes.create("origen");
    notes.create("Origenes");
    const qint64 second = notes.create("  Origen ");
    const Rows found = notes.with_title("Origen");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).integer("id"), first);
    EXPECT_EQ(found.at(1).integer("id"), second);
    EXPECT_TRUE(notes.with_title(" Origen ").isEmpty());
    EXPECT_TRUE(notes.with_title("Orig%").isEmpty());
}

TEST(NoteServiceTest, ALinkOpensTheOldestNoteOfItsTitle) {
    TempLibrary library;
    const NoteService notes(library.db());
    EXPECT_EQ(notes.link_target("Origen"), std::nullopt);
    const qint64 first = notes.create("Origen", "written for");
    notes.create("origen");
    notes.create("Origen", "came later");
    notes.create("Origen", "latest");
    // Editing the first makes it the most recently modified; it stays the target.
    notes.update(first, "Origen", "written for, edited");
    EXPECT_EQ(notes.link_target("Origen"), first);
    EXPECT_EQ(notes.link_target("origen"), first + 1);
    EXPECT_EQ(notes.link_target(" Origen "), std::nullopt);
}
