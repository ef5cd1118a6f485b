#include "services/study_service.h"

#include "support/qt_printers.h"
#include "temp_library.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorel;
using quorel::testing::TempLibrary;

namespace {

StudyService shipped_study(Database& db) {
    return StudyService(db, QStringLiteral(QUOREL_SOURCE_DIR) + QStringLiteral("/resources/study"));
}

QString stored_progress(TempLibrary& library) {
    const auto row = library.db().one("SELECT value FROM app_meta WHERE key = ?", {FLASHCARD_KEY});
    return row ? row->text("value") : QStringLiteral("<absent>");
}

Deck deck_of(const QStringList& ids) {
    Deck deck{QStringLiteral("Test"), {}, {}, {}};
    for (const QString& id : ids) {
        deck.cards.append({id, id, {}, {}});
    }
    return deck;
}

QStringList ids_at(const Deck& deck, const QList<int>& positions) {
    QStringList ids;
    for (int position : positions) {
        ids.append(deck.cards[position].id);
    }
    return ids;
}

}  // namespace

// The committed study files: their shape, the least each must hold, and ids that keep progress apart.
TEST(StudyFilesTest, ShippedFilesHoldEnoughWellFormedEntries) {
    TempLibrary library;
    const StudyService study = shipped_study(library.db());
    const StudyMaterial material = study.load();
    for (const StudyFile* file : {&material.glossary, &material.heresies, &material.creeds, &material.people_dates}) {
        EXPECT_TRUE(file->ok()) << file->name.toStdString() << ": " << file->error.toStdString();
    }

    struct Expectation {
        const StudyFile& file;
        QString key;
        qsizetype at_least;
        QStringList required;
    };
    const Expectation expectations[] = {
        {material.glossary, "terms", 120, {"term", "definition", "era"}},
        {material.heresies, "movements", 25, {"name", "claim", "response", "era", "answered_by", "addressed_at"}},
        {material.creeds, "creeds", 12, {"title", "text", "date", "source"}},
        {material.people_dates, "people", 60, {"name", "significance", "dates"}},
        {material.people_dates, "dates", 80, {"event", "year"}},
    };
    for (const Expectation& expected : expectations) {
        const QList<StudyEntry> entries = expected.file.list(expected.key);
        EXPECT_GE(entries.size(), expected.at_least) << expected.key.toStdString();
        for (const StudyEntry& entry : entries) {
            for (const QString& key : expected.required) {
                EXPECT_FALSE(entry.value(key).trimmed().isEmpty())
                    << expected.key.toStdString() << " entry " << entry.first().toStdString() << " lacks "
                    << key.toStdString();
            }
        }
    }

    // Every card id must be unique, or two cards would share one progress entry.
    for (const Deck& deck : build_decks(material)) {
        QSet<QString> seen;
        for (const Flashcard& card : deck.cards) {
            EXPECT_FALSE(seen.contains(card.id)) << "duplicate card " << card.id.toStdString();
            seen.insert(card.id);
        }
    }
    QSet<QString> titles;
    for (const StudyEntry& creed : material.creeds.list("creeds")) {
        EXPECT_FALSE(titles.contains(creed.value("title"))) << creed.value("title").toStdString();
        titles.insert(creed.value("title"));
    }

    // A year is digits, optionally "c. " before and a range after; it sorts the events in time.
    const QRegularExpression year(QStringLiteral("^(c\\. )?\\d{1,4}(–\\d{1,4})?$"));
    int previous = 0;
    for (const StudyEntry& event : material.people_dates.list("dates")) {
        const QString text = event.value("year");
        EXPECT_TRUE(year.match(text).hasMatch()) << text.toStdString();
        const int first = text.section(QChar(u'–'), 0, 0).remove(QStringLiteral("c. ")).toInt();
        EXPECT_GE(first, previous) << "events out of order at " << event.value("event").toStdString();
        previous = first;
    }
}

TEST(StudyFilesTest, ReadingTakesWhatIsUsableAndNamesWhatIsNot) {
    TempLibrary library;
    const StudyService study(library.db(), library.path("study"));
    QDir().mkpath(library.path("study"));
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: the file is not written
        QString error;
    };
    const Case cases[] = {
        {"glossary.json", {}, "The study file \u201cglossary.json\u201d is missing."},
        {"heresies.json", "{\"movements\": [", "The study file \u201cheresies.json\u201d is not valid JSON."},
        {"creeds.json", "[{\"title\": \"x\"}]", "The study file \u201ccreeds.json\u201d does not hold a JSON object."},
        {"people_dates.json", "{\"people\": {\"name\": \"x\"}}",
         "The study file \u201cpeople_dates.json\u201d has no list under \u201cpeople\u201d."},
        {"glossary.json", "{\"terms\": [{\"term\": \"\xff\", \"definition\": \"d\"}]}",
         "The study file \u201cglossary.json\u201d is not valid JSON."},
    };
    for (const Case& c : cases) {
        QFile::remove(library.path(QStringLiteral("study/") + c.name));
        if (!c.bytes.isEmpty()) {
            library.write_file(QStringLiteral("study/") + c.name, c.bytes);
        }
        const StudyFile file = study.read_file(c.name);
        EXPECT_EQ(file.error, c.error) << c.name;
        EXPECT_TRUE(file.lists.isEmpty()) << c.name;
    }

    // Elements without their required texts are left out; numbers read as text; an absent list is empty.
    library.write_file("study/people_dates.json",
                       R"({"dates": [{"event": "Nicaea", "year": 325}, {"event": "No year"}, "stray",
                                     {"event": "Chalcedon", "year": "451", "extra": [1]}]})");
    const StudyFile dates = study.read_file(PEOPLE_DATES_FILE);
    ASSERT_TRUE(dates.ok()) << dates.error.toStdString();
    ASSERT_EQ(dates.list("dates").size(), 2);
    EXPECT_EQ(dates.list("dates")[0].value("year"), "325");
    EXPECT_EQ(dates.list("dates")[1].value("event"), "Chalcedon");
    EXPECT_FALSE(dates.list("dates")[1].contains("extra"));
    EXPECT_TRUE(dates.list("people").isEmpty());
}

TEST(FlashcardDecksTest, FourDecksInOrderWithTheirCardTexts) {
    StudyMaterial material;
    material.glossary.lists["terms"] = {{{"term", "Theotokos"}, {"definition", "God-bearer"}, {"era", "5th c."}}};
    material.heresies.lists["movements"] = {{{"name", "Arianism"},
                                             {"claim", "The Son was made."},
                                             {"response", "Begotten, not made."},
                                             {"addressed_at", "Nicaea (325)"}}};
    material.people_dates.lists["people"] = {{{"name", "Athanasius"}, {"significance", "Bishop"}, {"dates", "d. 373"}}};
    material.people_dates.lists["dates"] = {{{"event", "Council of Nicaea"}, {"year", "325"}}};
    material.creeds.error = "ignored by the decks";

    const QList<Deck> decks = build_decks(material);
    ASSERT_EQ(decks.size(), 4);
    const QStringList names{decks[0].name, decks[1].name, decks[2].name, decks[3].name};
    EXPECT_EQ(names, QStringList({"Key terms", "Heresies and movements", "People", "Dates"}));
    struct Expected {
        QString id, front, back, detail;
    };
    const Expected expected[] = {
        {"term:Theotokos", "Theotokos", "God-bearer", "5th c."},
        {"heresy:Arianism", "Arianism \u2014 what was claimed, and how did the church answer?",
         "Claim: The Son was made.\n\nResponse: Begotten, not made.", "Nicaea (325)"},
        {"person:Athanasius", "Who was Athanasius?", "Bishop", "d. 373"},
        {"date:Council of Nicaea", "When: Council of Nicaea?", "325", ""},
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(decks[i].cards.size(), 1);
        const Flashcard& card = decks[i].cards[0];
        EXPECT_EQ(card.id, expected[i].id);
        EXPECT_EQ(card.front, expected[i].front);
        EXPECT_EQ(card.back, expected[i].back);
        EXPECT_EQ(card.detail, expected[i].detail);
    }
}

TEST(FlashcardDecksTest, AnUnusableFileEmptiesOnlyItsDecks) {
    StudyMaterial material;
    material.glossary.lists["terms"] = {{{"term", "Logos"}, {"definition", "Word"}}};
    material.people_dates.name = PEOPLE_DATES_FILE;
    material.people_dates.error = "The study file \u201cpeople_dates.json\u201d is missing.";
    const QList<Deck> decks = build_decks(material);
    EXPECT_EQ(decks[0].cards.size(), 1);
    EXPECT_TRUE(decks[0].error.isEmpty());
    for (int i : {2, 3}) {
        EXPECT_TRUE(decks[i].cards.isEmpty());
        EXPECT_EQ(decks[i].source, PEOPLE_DATES_FILE);
        EXPECT_EQ(decks[i].error, material.people_dates.error);
    }
}

TEST(LeitnerTest, DrawsFromTheLowestOccupiedBox) {
    const Deck deck = deck_of({"term:a", "term:b", "term:c"});
    struct Case {
        const char* name;
        FlashcardProgress progress;
        QStringList candidates;
    };
    const Case cases[] = {
        {"no progress: the whole deck is box 0", {}, {"term:a", "term:b", "term:c"}},
        {"a card sent back comes before box 1", {{"term:a", 1}, {"term:b", 0}, {"term:c", 1}}, {"term:b"}},
        {"unseen cards count as box 0", {{"term:a", 2}, {"term:b", 1}}, {"term:c"}},
        {"box 1 before box 2", {{"term:a", 2}, {"term:b", 1}, {"term:c", 2}}, {"term:b"}},
        {"all in box 3: drawn from box 3",
         {{"term:a", 3}, {"term:b", 3}, {"term:c", 3}},
         {"term:a", "term:b", "term:c"}},
        {"boxes out of range: the whole deck",
         {{"term:a", 7}, {"term:b", 9}, {"term:c", 12}},
         {"term:a", "term:b", "term:c"}},
        {"other decks do not count",
         {{"term:a", 1}, {"term:b", 1}, {"term:c", 1}, {"date:x", 0}},
         {"term:a", "term:b", "term:c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids_at(deck, draw_candidates(deck, c.progress)), c.candidates) << c.name;
    }
    EXPECT_TRUE(draw_candidates(deck_of({}), {}).isEmpty());
}

TEST(LeitnerTest, GradingMovesBoxesAndTwoRightAnswersMakeACardKnown) {
    const Deck deck = deck_of({"person:a", "person:b"});
    FlashcardProgress progress;
    EXPECT_EQ(known_count(deck, progress), 0);
    grade_card(progress, "person:a", true);
    EXPECT_EQ(known_count(deck, progress), 0);
    grade_card(progress, "person:a", true);
    EXPECT_EQ(box_of(progress, "person:a"), KNOWN_BOX);
    EXPECT_EQ(known_count(deck, progress), 1);
    grade_card(progress, "person:a", true);
    grade_card(progress, "person:a", true);
    EXPECT_EQ(box_of(progress, "person:a"), MAX_BOX);
    grade_card(progress, "person:a", false);
    EXPECT_EQ(box_of(progress, "person:a"), 0);
    EXPECT_EQ(known_count(deck, progress), 0);

    progress = {{"person:a", 2}, {"person:b", 3}, {"term:x", 2}};
    reset_progress(progress, deck);
    EXPECT_EQ(progress, FlashcardProgress({{"term:x", 2}}));
}

TEST(FlashcardProgressTest, AnythingButAnObjectOfWholeNumbersIsNoProgress) {
    struct Case {
        const char* stored;
        FlashcardProgress read;
    };
    const Case cases[] = {
        {"not json", {}},
        {"", {}},
        {"[1, 2]", {}},
        {"\"term:a\"", {}},
        {"null", {}},
        {R"({"term:a": 1.5})", {}},
        {R"({"term:a": -1})", {}},
        {R"({"term:a": "2"})", {}},
        {R"({"term:a": true})", {}},
        {R"({"term:a": {"box": 2}})", {}},
        {R"({"term:a": 1e40})", {}},
        {R"({"term:a": 2, "date:b": "x"})", {}},
        {R"({"term:a": 2, "heresy:b": 0, "person:c": 3, "date:d": 1})",
         {{"term:a", 2}, {"heresy:b", 0}, {"person:c", 3}, {"date:d", 1}}},
        {R"({"term:a": 2.0, "term:b": 9})", {{"term:a", 2}, {"term:b", 9}}},
        {R"({"term:a": 1, "lexicon:x": 2, "": 3})", {{"term:a", 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_progress(c.stored), c.read) << c.stored;
    }
    // A value nested far deeper than the program ever writes (as a crafted backup could hold) reads as none.
    const QByteArray deep = QByteArray(R"({"term:a": )") + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    EXPECT_EQ(parse_progress(deep), FlashcardProgress{});
}

TEST(FlashcardProgressTest, SavedRowHoldsOnlyTheFourDeckPrefixes) {
    TempLibrary library;
    const StudyService study(library.db(), library.path("study"));
    EXPECT_TRUE(study.load_progress().isEmpty());

    study.save_progress(
        {{"term:Logos", 1}, {"heresy:Arianism", 2}, {"person:Bede", 0}, {"date:Nicaea", 3}, {"stray:x", 1}});
    const auto stored = nlohmann::json::parse(stored_progress(library).toStdString());
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.size(), 4u);
    for (const auto& [id, box] : stored.items()) {
        EXPECT_TRUE(QRegularExpression("^(term|heresy|person|date):").match(QString::fromStdString(id)).hasMatch())
            << id;
        EXPECT_TRUE(box.is_number_integer()) << id;
    }
    EXPECT_EQ(study.load_progress().value("date:Nicaea"), 3);

    // Saving again replaces the one row rather than adding another.
    study.save_progress({{"term:Logos", 2}});
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM app_meta WHERE key = ?", {FLASHCARD_KEY})->integer("n"), 1);
    EXPECT_EQ(study.load_progress(), FlashcardProgress({{"term:Logos", 2}}));

    library.db().execute("UPDATE app_meta SET value = '{broken' WHERE key = ?", {FLASHCARD_KEY});
    EXPECT_TRUE(study.load_progress().isEmpty());
}
