#include "services/search_service.h"

#include "config/errors.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "support/qt_printers.h"
#include "temp_library.h"

#include <gtest/gtest.h>

using namespace quorel;
using quorel::testing::TempLibrary;

namespace {

QStringList history(TempLibrary& library) {
    QStringList queries;
    for (const Row& row : library.db().query("SELECT query FROM search_history ORDER BY id")) {
        queries.append(row.text("query"));
    }
    return queries;
}

void add_index_row(TempLibrary& library, const QString& type, qint64 id, const QString& title, const QVariant& author,
                   const QString& body, const QString& tags = {}) {
    library.db().execute(
        "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {type, id, title, author, body, tags, QString()});
}

QStringList hit_keys(const QList<SearchResult>& hits) {
    QStringList keys;
    for (const SearchResult& hit : hits) {
        keys.append(hit.entity_type + ':' + QString::number(hit.entity_id));
    }
    return keys;
}

}  // namespace

TEST(NormalizeFtsQueryTest, Examples) {
    const std::pair<QString, QString> cases[] = {
        {"grace of God", "\"grace\" AND \"of\" AND \"God\""},
        {"Augustine's City", "\"Augustine's\" AND \"City\""},
        {"co-eternal", "\"co-eternal\""},
        {"!!!", ""},
        {"", ""},
        {" \t\n ", ""},
        {"  faith, hope; love.  ", "\"faith\" AND \"hope\" AND \"love\""},
        {"android notes", "\"android\" AND \"notes\""},
        {"snake_case 42", "\"snake_case\" AND \"42\""},
        // Terms without a letter or digit would be empty phrases that match nothing.
        {"- grace", "\"grace\""},
        {"grace ' -- _ '-'", "\"grace\""},
        {"' -", ""},
        {QString::fromUtf8("Orig\xC3\xA8ne λόγος"), QString::fromUtf8("\"Orig\xC3\xA8ne\" AND \"λόγος\"")},
        {QString::fromUtf8("Orige\xCC\x80ne"), QString::fromUtf8("\"Orige\xCC\x80ne\"")},  // decomposed accent
        // Lower-case and, or, not are words, as FTS5 reads them.
        {"  faith and works ", "\"faith\" AND \"and\" AND \"works\""},
        {"Faith, Hope and Love", "\"Faith\" AND \"Hope\" AND \"and\" AND \"Love\""},
        {"grace Or nature", "\"grace\" AND \"Or\" AND \"nature\""},
        // Query syntax.
        {"grace OR nature", "\"grace\" OR \"nature\""},
        {"faith NOT works", "\"faith\" NOT \"works\""},
        {"(grace OR nature) AND faith", "(\"grace\" OR \"nature\") AND \"faith\""},
        {"\"city of god\"", "\"city of god\""},
        {"\"city of god\" augustine", "\"city of god\" AND \"augustine\""},
        {"justif*", "\"justif\"*"},
        {"\"justified by\"*", "\"justified by\"*"},
        {"co-et*", "\"co-et\"*"},
        {"AND*", "\"AND\"*"},
        // Syntax that cannot stand is dropped.
        {"NOT", ""},
        {"faith AND", "\"faith\""},
        {"OR grace", "\"grace\""},
        {"grace AND OR NOT nature", "\"grace\" NOT \"nature\""},
        {"(not-so)", "(\"not-so\")"},
        {"((grace", "((\"grace\"))"},
        {")grace(", "\"grace\""},
        {"() grace ( )", "\"grace\""},
        {"say \"hi", "\"say\" AND \"hi\""},
        {"\"\" \"!!\" grace", "\"grace\""},
        {"title:grace ^faith +hope", "\"title\" AND \"grace\" AND \"faith\" AND \"hope\""},
        {"*grace", "\"grace\""},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(normalize_fts_query(query).expression, expected) << query.toStdString();
    }
}

TEST(NormalizeFtsQueryTest, WordsTakeTheirFormsAndQuotedTermsStayExact) {
    FtsQueryOptions options;
    options.word_forms = [](const QString& folded) {
        return folded == "justify" ? QStringList{"justifies", "justified"} : QStringList{};
    };
    const std::pair<QString, QString> cases[] = {
        {"justify", "(\"justified\" OR \"justifies\" OR \"justify\")"},
        {"JUSTIFY grace", "(\"justified\" OR \"justifies\" OR \"justify\") AND \"grace\""},
        {"\"justify\"", "\"justify\""},
        {"\"justify\" OR justify*", "\"justify\" OR \"justify\"*"},
        {"co-justify", "\"co-justify\""},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(normalize_fts_query(query, options).expression, expected) << query.toStdString();
    }

    // Words without operators between them: all of them, or any of them.
    options.join = TermJoin::Any;
    EXPECT_EQ(normalize_fts_query("justify grace", options).expression,
              "(\"justified\" OR \"justifies\" OR \"justify\") OR \"grace\"");
    EXPECT_EQ(normalize_fts_query("faith NOT works hope", options).expression, "\"faith\" NOT \"works\" OR \"hope\"");

    // The searched items as typed, for saying which of them matched nothing.
    QStringList typed;
    for (const FtsTerm& term : normalize_fts_query("(faith OR \" city  of god \") justif* NOT x", options).terms) {
        typed.append(term.text);
    }
    EXPECT_EQ(typed, QStringList({"faith", "\"city of god\"", "justif*", "x"}));
}

TEST(EnglishStemTest, FoldsAndStemsLikeTheIndex) {
    EXPECT_EQ(fold_word(QString::fromUtf8("Orig\xC3\xA8ne")), "origene");
    EXPECT_EQ(fold_word(QString::fromUtf8("\xCE\x9B\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82")),
              QString::fromUtf8("\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82"));
    EXPECT_EQ(english_stem("justified"), "justifi");
    EXPECT_EQ(english_stem("graces"), "grace");
}

// Every query reaches FTS5 as something that it parses: punctuation is never an engine error.
TEST(SearchServiceTest, NoQueryIsAnEngineError) {
    TempLibrary library;
    const SearchService search(library.db());
    add_index_row(library, "note", 1, "faith", QString(), "faith hope and love and works");
    const QString queries[] = {"Faith, Hope and Love",
                               "OR",
                               "faith AND",
                               "say \"hi",
                               "co-eternal and more",
                               "NOT faith",
                               "(((",
                               "faith)",
                               "\"",
                               "*",
                               "faith**",
                               "a:b",
                               "NEAR(faith hope)",
                               "faith ^hope",
                               "{faith}",
                               "faith AND (OR)",
                               "\"faith\"\"hope\""};
    for (const QString& query : queries) {
        EXPECT_NO_THROW(search.search(query)) << query.toStdString();
        EXPECT_NO_THROW(search.count(query)) << query.toStdString();
    }
    EXPECT_EQ(search.search("Faith, Hope and Love").size(), 1);
    EXPECT_EQ(search.search("faith)").size(), 1);
}

TEST(SearchServiceTest, FindsWithoutDiacriticsAndRecordsHistoryOnlyOnSuccess) {
    TempLibrary library;
    const SearchService search(library.db());
    const NoteService notes(library.db());
    const qint64 accented = notes.create(QString::fromUtf8("Orig\xC3\xA8ne"), "On first principles");
    const qint64 plain = notes.create("Other", "Origene of Alexandria taught there");

    EXPECT_EQ(search.search("origene").size(), 2);
    EXPECT_EQ(search.search(QString::fromUtf8("  ORIG\xC3\x88NE ")).size(), 2);
    EXPECT_EQ(search.search("principles").at(0).entity_id, accented);

    const QList<SearchResult> hits = search.search("taught");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].entity_id, plain);
    EXPECT_EQ(hits[0].entity_type, "note");
    EXPECT_FALSE(hits[0].author.has_value());  // note rows hold NULL until a rebuild
    EXPECT_FALSE(hits[0].location.has_value());
    EXPECT_LT(hits[0].rank, 0.0);

    EXPECT_EQ(search.search("- taught '").size(), 1);
    EXPECT_TRUE(search.search("!!!").isEmpty());
    EXPECT_TRUE(search.search("   ").isEmpty());
    EXPECT_EQ(history(library),
              QStringList({"origene", QString::fromUtf8("  ORIG\xC3\x88NE "), "principles", "taught", "- taught '"}));

    library.db().rebuild_search_index();
    const SearchResult rebuilt = search.search("taught").at(0);
    EXPECT_EQ(rebuilt.author, QString(""));
    EXPECT_EQ(rebuilt.location, QString(""));
}

TEST(SearchServiceTest, OperatorsKeepTheirMeaningAndTheQueryGoesIntoHistory) {
    TempLibrary library;
    const SearchService search(library.db());
    add_index_row(library, "note", 1, "faith", QString(), "faith hope and love and works");
    // Lower-case "and" is a word that must occur too.
    EXPECT_EQ(search.search("faith and works").size(), 1);
    EXPECT_EQ(search.search("faith works").size(), 1);
    EXPECT_TRUE(search.search("faith and absent").isEmpty());
    EXPECT_EQ(search.search("absent OR works").size(), 1);
    EXPECT_TRUE(search.search("faith NOT works").isEmpty());
    EXPECT_EQ(history(library), QStringList({"faith and works", "faith works", "faith and absent", "absent OR works",
                                             "faith NOT works"}));
}

// Rows of one word family and its neighbours in the index.
class WordFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bodies[] = {"justify",           "justified by faith",   "he justifies",
                                "justification",     "justifying grace",     "justice",
                                "graces abound",     "Faith, Hope and Love", "a just judge",
                                "the gracious lord", "sanctification",       "sanctify them"};
        qint64 id = 0;
        for (const char* body : bodies) {
            ++id;
            add_index_row(library, "note", id, QString("n%1").arg(id), QString(), body);
        }
    }
    QStringList bodies_found(const QString& query) {
        QStringList found;
        for (const SearchResult& hit : search.search(query)) {
            found.append(
                library.db().one("SELECT body FROM search_index WHERE entity_id = ?", {hit.entity_id})->text("body"));
        }
        found.sort();
        return found;
    }
    TempLibrary library;
    SearchService search{library.db()};
};

TEST_F(WordFormsTest, WordsFindTheirFormsPrefixesAndPhrasesStayExact) {
    const QStringList justify_family = {"he justifies", "justification", "justified by faith", "justify",
                                        "justifying grace"};
    const std::pair<QString, QStringList> cases[] = {
        {"justify", justify_family},
        {"JUSTIFICATION", justify_family},
        {"justified", justify_family},
        {"justif*", justify_family},
        {"just*",
         [&] {
             QStringList all = justify_family + QStringList{"a just judge", "justice"};
             all.sort();
             return all;
         }()},
        {"\"justify\"", {"justify"}},
        {"\"justified by faith\"", {"justified by faith"}},
        {"\"justified by\"*", {"justified by faith"}},
        {"justify NOT \"justified\"", {"he justifies", "justification", "justify", "justifying grace"}},
        {"grace", {"graces abound", "justifying grace"}},
        {"sanctify", {"sanctification", "sanctify them"}},
        {"Faith, Hope and Love", {"Faith, Hope and Love"}},
        {"faith", {"Faith, Hope and Love", "justified by faith"}},
        {"justified faith", {"justified by faith"}},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(bodies_found(query), expected) << query.toStdString();
    }
    // Snippets mark the forms found; the rank and the order are FTS5's weighted BM25 over the forms.
    QStringList snippets;
    for (const SearchResult& hit : search.search("justify NOT justice")) {
        snippets.append(hit.snippet);
    }
    QStringList sorted = snippets;
    sorted.sort();
    EXPECT_EQ(sorted,
              QStringList({"<mark>justification</mark>", "<mark>justified</mark> by faith", "<mark>justify</mark>",
                           "<mark>justifying</mark> grace", "he <mark>justifies</mark>"}));
    const QString forms = "(\"justification\" OR \"justified\" OR \"justifies\" OR \"justify\" OR \"justifying\")";
    QStringList reference;
    for (const Row& row : library.db().query("SELECT snippet(search_index, 4, '<mark>', '</mark>', ' … ', 24) AS s "
                                             "FROM search_index WHERE search_index MATCH ? "
                                             "ORDER BY bm25(search_index, 4.0, 2.0, 1.0, 0.5), rowid",
                                             {forms})) {
        reference.append(row.text("s"));
    }
    EXPECT_EQ(snippets, reference);
    EXPECT_EQ(search.search("justify", std::nullopt, 2, 1).size(), 2);
    EXPECT_EQ(search.search("justify", QString("note"), 10, 3).size(), 2);
    EXPECT_TRUE(search.search("justify", QString("reading")).isEmpty());
}

// The forms read for a stem are kept until the index changes.
TEST_F(WordFormsTest, AChangedIndexGivesTheFormsItHoldsNow) {
    EXPECT_EQ(search.search("justify").size(), 5);
    // A word new to the index, of the same stem.
    add_index_row(library, "note", 50, "new", QString(), "the justifiers");
    EXPECT_EQ(search.search("justify").size(), 6);
    EXPECT_EQ(search.count("justify").rows, 6);
    library.db().execute("DELETE FROM search_index WHERE entity_id IN (1, 4)");
    EXPECT_EQ(bodies_found("justify"),
              QStringList({"he justifies", "justified by faith", "justifying grace", "the justifiers"}));
}

TEST_F(WordFormsTest, CountsRowsAndDocumentsAndNamesWhatMatchedNothing) {
    Database& db = library.db();
    db.execute(
        "INSERT INTO documents (id, title, document_type, source_path, file_hash) VALUES "
        "(40, 'Homilies', 'PDF', '/x/h.pdf', 'h1'), (41, 'Letters', 'Text', '/x/l.txt', 'h2')");
    db.execute(
        "INSERT INTO document_chunks (id, document_id, chunk_order, page_number, chunk_text) VALUES "
        "(7, 40, 1, 1, 'x'), (8, 40, 2, 3, 'x'), (9, 41, 1, NULL, 'x')");
    for (const qint64 chunk : {7, 8, 9, 99}) {  // 99: a chunk that is gone
        add_index_row(library, "document", chunk, "Homily", QString(), "justified freely");
    }
    struct Case {
        const char* query;
        std::optional<QString> scope;
        qint64 rows;
        qint64 documents;
        QStringList unmatched;
    };
    const Case cases[] = {
        {"justify", std::nullopt, 8, 2, {}},
        {"justify", QString("document"), 3, 2, {}},
        {"justify", QString("note"), 5, 0, {}},
        {"freely", QString("note"), 0, 0, {"freely"}},
        {"justify zwingli \"by grace\" calvin*", std::nullopt, 0, 0, {"zwingli", "\"by grace\"", "calvin*"}},
        {"grace justice", std::nullopt, 0, 0, {}},  // each word is found, only not together
        {"!!!", std::nullopt, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const SearchCount counted = search.count(c.query, c.scope);
        EXPECT_EQ(counted.rows, c.rows) << c.query;
        EXPECT_EQ(counted.documents, c.documents) << c.query;
        EXPECT_EQ(counted.unmatched, c.unmatched) << c.query;
    }
    // The count is of the rows that search() gives without a limit.
    EXPECT_EQ(search.search("justify", std::nullopt, 3).size(), 3);
    EXPECT_EQ(search.search("justify", std::nullopt, 100).size(), 8);
}

TEST(SearchServiceTest, RanksWithWeightedBm25AndMarksSnippets) {
    TempLibrary library;
    const SearchService search(library.db());
    QString long_body;
    for (int i = 0; i < 60; ++i) {
        long_body += QStringLiteral("word%1 ").arg(i);
    }
    long_body += "grace abounding " + long_body;
    add_index_row(library, "reading", 1, "Sermons", "Anon", long_body);
    add_index_row(library, "reading", 2, "Grace", "Anon", "grace upon grace, grace alone");
    add_index_row(library, "fathers", 3, "Letters", "Grace", "no match in the body");
    add_index_row(library, "note", 4, "Unrelated", QString(), "nothing here");

    const QList<SearchResult> hits = search.search("grace");
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].entity_id, 2);
    for (int i = 1; i < hits.size(); ++i) {
        EXPECT_LE(hits[i - 1].rank, hits[i].rank);
    }
    // The rank is FTS5's BM25 with the weights 4, 2, 1, 0.5, best (smallest) first.
    const Rows reference = library.db().query(
        "SELECT entity_id, bm25(search_index, 4.0, 2.0, 1.0, 0.5) AS score FROM search_index "
        "WHERE search_index MATCH '\"grace\"' ORDER BY score");
    ASSERT_EQ(reference.size(), hits.size());
    for (int i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].entity_id, reference[i].integer("entity_id"));
        EXPECT_DOUBLE_EQ(hits[i].rank, reference[i].real("score"));
    }

    const SearchResult& sermon = hits[hit_keys(hits).indexOf("reading:1")];
    EXPECT_TRUE(sermon.snippet.contains("<mark>grace</mark> abounding")) << sermon.snippet.toStdString();
    EXPECT_TRUE(sermon.snippet.startsWith(QString::fromUtf8(" … "))) << sermon.snippet.toStdString();
    EXPECT_TRUE(sermon.snippet.endsWith(QString::fromUtf8(" … "))) << sermon.snippet.toStdString();
    const QString inner = sermon.snippet.mid(3, sermon.snippet.size() - 6);
    EXPECT_EQ(inner.split(' ', Qt::SkipEmptyParts).size(), 24) << inner.toStdString();
    EXPECT_EQ(hits[0].snippet, "<mark>grace</mark> upon <mark>grace</mark>, <mark>grace</mark> alone");
    // An author-only match still finds the row; its snippet is the unmarked body.
    EXPECT_EQ(hits[hit_keys(hits).indexOf("fathers:3")].snippet, "no match in the body");
}

TEST(SearchServiceTest, FiltersByTypeAndPages) {
    TempLibrary library;
    const SearchService search(library.db());
    for (int i = 1; i <= 5; ++i) {
        add_index_row(library, i % 2 ? "note" : "reading", i, QStringLiteral("t%1").arg(i), QString(),
                      QString("creed ").repeated(i) + "tail");
    }
    EXPECT_EQ(hit_keys(search.search("creed", QString("reading"))), QStringList({"reading:4", "reading:2"}));
    EXPECT_EQ(search.search("creed", QString("")).size(), 5);
    EXPECT_EQ(search.search("creed", std::nullopt).size(), 5);
    const QStringList all = hit_keys(search.search("creed"));
    EXPECT_EQ(hit_keys(search.search("creed", std::nullopt, 2, 1)), all.mid(1, 2));
    EXPECT_TRUE(search.search("creed", std::nullopt, 10, 5).isEmpty());
}

TEST(SearchServiceTest, ADocumentHitNamesTheDocumentAndThePageOfItsChunk) {
    TempLibrary library;
    Database& db = library.db();
    const SearchService search(db);
    db.execute(
        "INSERT INTO documents (id, title, document_type, source_path, file_hash) VALUES "
        "(40, 'Homilies', 'PDF', '/x/h.pdf', 'h1'), (41, 'Letters', 'Text', '/x/l.txt', 'h2')");
    // Chunk ids differ from the document ids, so a hit that still named its chunk would show.
    db.execute(
        "INSERT INTO document_chunks (id, document_id, chunk_order, page_number, chunk_text) VALUES "
        "(7, 40, 1, 1, 'prologue'), (8, 40, 2, 3, 'on the psalms'), (9, 41, 1, NULL, 'to the psalmist')");
    db.rebuild_search_index();

    struct Case {
        const char* query;
        qint64 document;
        std::optional<QString> location;
    };
    const Case cases[] = {
        {"psalms", 40, QString("3")},
        {"prologue", 40, QString("1")},
        {"psalmist", 41, std::nullopt},  // text without pages
    };
    for (const Case& c : cases) {
        const QList<SearchResult> hits = search.search(c.query, QString("document"));
        ASSERT_EQ(hits.size(), 1) << c.query;
        EXPECT_EQ(hits[0].entity_id, c.document) << c.query;
        EXPECT_EQ(hits[0].location, c.location) << c.query;
        EXPECT_EQ(hits[0].title, db.one("SELECT title FROM documents WHERE id = ?", {c.document})->text("title"));
    }

    // Another kind of hit keeps its own id and location.
    db.execute(
        "INSERT INTO search_index (entity_type, entity_id, title, body, location) "
        "VALUES ('fathers', 8, 'Enarrationes', 'psalms', 'Hippo')");
    const QList<SearchResult> fathers = search.search("psalms", QString("fathers"));
    ASSERT_EQ(fathers.size(), 1);
    EXPECT_EQ(fathers[0].entity_id, 8);
    EXPECT_EQ(fathers[0].location, QString("Hippo"));

    // An entry whose chunk is gone (an index not rebuilt since) points at nothing and is left out.
    db.execute("DELETE FROM document_chunks WHERE id = 8");
    EXPECT_EQ(hit_keys(search.search("psalms")), QStringList({"fathers:8"}));
    QStringList rest = hit_keys(search.search("psalms OR psalmist"));
    rest.sort();
    EXPECT_EQ(rest, QStringList({"document:41", "fathers:8"}));
}

TEST(SearchServiceTest, SavesSearches) {
    TempLibrary library;
    const SearchService search(library.db());
    const qint64 id = search.save_search("Trinity", "trinity AND person");
    const Row row = *library.db().one("SELECT * FROM saved_searches WHERE id = ?", {id});
    EXPECT_EQ(row.text("name"), "Trinity");
    EXPECT_EQ(row.text("query"), "trinity AND person");
    EXPECT_EQ(row.text("filters_json"), "{}");
}

TEST(RebuildSearchIndexTest, ReproducesTheReferenceMappingInOrder) {
    TempLibrary library;
    Database& db = library.db();
    const LibraryService documents(db, library.paths());
    const NoteService notes(db);
    const qint64 doc =
        documents
            .import_document(library.write_file("Against Heresies.txt", "Irenaeus wrote against the gnostics"), false,
                             "heresy")
            .id;
    const qint64 note = notes.create("Irenaeus", "Bishop of Lyon");
    db.execute("INSERT INTO projects (title, description, tags) VALUES ('Thesis', 'On Irenaeus', 'phd')");
    db.execute(
        "INSERT INTO courses (code, title, description, term, learning_outcomes, final_project) VALUES "
        "('HT101', 'Early Church', 'Survey', 'Fall', 'Know the fathers', 'Essay')");
    db.execute(
        "INSERT INTO reading_resources (slug, author, title, edition_note, license_note, topics, access_type) VALUES "
        "('adv-haer', 'Irenaeus', 'Against Heresies', 'ANF 1', 'Public domain', 'gnosticism', 'Free online text')");
    db.execute("INSERT INTO bible_translations (name, abbreviation) VALUES ('World English Bible', 'WEB')");
    db.execute(
        "INSERT INTO bible_verses (translation_id, book, chapter, verse, text) VALUES (1, 'John', 1, 1, "
        "'In the beginning was the Word')");
    db.execute(
        "INSERT INTO fathers_records (author, work, english_translation, theological_topics, location) VALUES "
        "('Irenaeus', 'Demonstration', 'The glory of God is man alive', 'recapitulation', 'Lyon')");
    db.execute(
        "INSERT INTO councils (name, date_text, location, status, major_participants, historical_context) VALUES "
        "('Nicaea I', '325', 'Nicaea', 'Ecumenical', 'Athanasius', 'Arian controversy')");
    db.execute(
        "INSERT INTO timeline_events (title, people, description, category, location) VALUES "
        "('Martyrdom at Lyon', 'Irenaeus, Pothinus', 'Persecution of 177', 'persecution', 'Lyon')");
    db.execute(
        "INSERT INTO map_places (name, latitude, longitude, description, category) VALUES "
        "('Jerusalem', 31.77, 35.23, 'Holy city', 'City'), ('Rome', 41, 12.5, 'Capital', 'City')");
    db.execute("INSERT INTO search_index (entity_type, entity_id, title) VALUES ('stale', 99, 'gone')");

    db.rebuild_search_index();
    const Rows rows =
        db.query("SELECT entity_type, entity_id, title, author, body, tags, location FROM search_index ORDER BY rowid");
    QStringList actual;
    for (const Row& row : rows) {
        QStringList fields;
        for (const QVariant& value : row.values()) {
            fields.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
        }
        actual.append(fields.join('|'));
    }
    const qint64 chunk = db.one("SELECT id FROM document_chunks WHERE document_id = ?", {doc})->integer("id");
    const QStringList expected = {
        QStringLiteral("document|%1|Against Heresies||Irenaeus wrote against the gnostics|heresy|").arg(chunk),
        QStringLiteral("note|%1|Irenaeus||Bishop of Lyon||").arg(note),
        "project|1|Thesis||On Irenaeus|phd|",
        QString::fromUtf8("course|1|HT101 — Early Church||Survey Know the fathers Essay|course, syllabus, historical "
                          "theology|Fall"),
        "reading|1|Against Heresies|Irenaeus|ANF 1 Public domain|gnosticism|Free online text",
        "bible|1|John 1:1|WEB|In the beginning was the Word|Bible|John 1:1",
        "fathers|1|Demonstration|Irenaeus|The glory of God is man alive|recapitulation|Lyon",
        "council|1|Nicaea I|Athanasius|Arian controversy|Ecumenical|325",
        "timeline|1|Martyrdom at Lyon|Irenaeus, Pothinus|Persecution of 177|persecution|Lyon",
        "map|1|Jerusalem||Holy city|City|31.77,35.23",
        "map|2|Rome||Capital|City|41.0,12.5",
    };
    EXPECT_EQ(actual, expected);
    for (const Row& row : rows) {
        EXPECT_EQ(row["entity_id"].typeId(), QMetaType::LongLong);
    }

    // One name, many kinds of hit; the type filter narrows to the record.
    const SearchService search(db);
    const QStringList kinds = [&] {
        QStringList types;
        for (const SearchResult& hit : search.search("irenaeus")) {
            types.append(hit.entity_type);
        }
        types.sort();
        return types;
    }();
    EXPECT_EQ(kinds, QStringList({"document", "fathers", "note", "project", "reading", "timeline"}));
    EXPECT_EQ(hit_keys(search.search("irenaeus", QString("fathers"))), QStringList({"fathers:1"}));
    EXPECT_EQ(search.search("nicaea").at(0).location, QString("325"));
    EXPECT_EQ(search.search("jerusalem").at(0).location, QString("31.77,35.23"));
}

TEST(RebuildSearchIndexTest, AFailureLeavesThePreviousIndex) {
    TempLibrary library;
    Database& db = library.db();
    NoteService(db).create("Kept", "old index row");
    db.execute("INSERT INTO search_index (entity_type, entity_id, title) VALUES ('stale', 7, 'still here')");
    db.execute("DROP TABLE map_places");  // the last step of the rebuild now fails
    EXPECT_ANY_THROW(db.rebuild_search_index());
    EXPECT_EQ(db.query("SELECT entity_type FROM search_index ORDER BY rowid").size(), 2);
    EXPECT_EQ(db.one("SELECT title FROM search_index WHERE entity_type = 'stale'")->text("title"), "still here");
}
