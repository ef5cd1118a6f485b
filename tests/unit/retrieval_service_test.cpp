#include "ai/retrieval_service.h"

#include "config/database_error.h"
#include "support/temp_library.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace quorel {
namespace {

using testing::TempLibrary;

// Writes documents, chunks and their "document" index rows the way an import does.
class RetrievalServiceTest : public ::testing::Test {
protected:
    qint64 add_document(const QString& title, const QString& author = {}, const QString& tags = {}) {
        ++documents_;
        return lib_.db().execute(
            "INSERT INTO documents (title, author, tags, document_type, source_path, file_hash) "
            "VALUES (?, ?, ?, 'Text', ?, ?)",
            {title, author, tags, QStringLiteral("/library/%1.txt").arg(documents_),
             QStringLiteral("%1").arg(documents_, 64, 10, QLatin1Char('0'))});
    }

    qint64 add_chunk(qint64 document_id, const QString& text, std::optional<qint64> page = std::nullopt,
                     const QString& heading = {}) {
        return lib_.db().connect([&](Connection& c) {
            const Row document = *c.one("SELECT title, author, tags FROM documents WHERE id = ?", {document_id});
            const qint64 order =
                c.one("SELECT COUNT(*) AS n FROM document_chunks WHERE document_id = ?", {document_id})->integer("n") +
                1;
            const QVariant page_value = page ? QVariant(*page) : QVariant();
            const qint64 chunk_id = c.execute(
                "INSERT INTO document_chunks (document_id, chunk_order, page_number, section_heading, chunk_text) "
                "VALUES (?, ?, ?, ?, ?)",
                {document_id, order, page_value, heading, text});
            c.execute(
                "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                "VALUES ('document', ?, ?, ?, ?, ?, ?)",
                {chunk_id, document.text("title"), document.text("author"), text, document.text("tags"),
                 page ? QString::number(*page) : QString()});
            return chunk_id;
        });
    }

    void add_index_row(const QString& entity_type, qint64 entity_id, const QString& title, const QString& body) {
        lib_.db().execute(
            "INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
            "VALUES (?, ?, ?, '', ?, '', '')",
            {entity_type, entity_id, title, body});
    }

    static QList<qint64> ids_of(const QList<SourceChunk>& sources) {
        QList<qint64> ids;
        for (const SourceChunk& source : sources) {
            ids.append(source.chunk_id);
        }
        return ids;
    }

    TempLibrary lib_;
    RetrievalService retrieval_{lib_.db()};
    int documents_ = 0;
};

TEST_F(RetrievalServiceTest, BuildsSourceChunksFromTheChunkAndItsDocument) {
    const qint64 doc =
        add_document(QStringLiteral("De Principiis"), QStringLiteral("Origen"), QStringLiteral("patristics"));
    add_chunk(doc, QStringLiteral("On the first principles of all things."), 1);
    const qint64 chunk =
        add_chunk(doc, QStringLiteral("The soul receives grace freely."), 42, QStringLiteral("Book II"));

    const QList<SourceChunk> sources = retrieval_.retrieve(QStringLiteral("grace"));
    ASSERT_EQ(sources.size(), 1);
    const SourceChunk& source = sources.front();
    EXPECT_EQ(source.chunk_id, chunk);
    EXPECT_EQ(source.document_id, doc);
    EXPECT_EQ(source.document_title, QStringLiteral("De Principiis"));
    EXPECT_EQ(source.author, QStringLiteral("Origen"));
    EXPECT_EQ(source.page_number, 42);
    EXPECT_EQ(source.section_heading, QStringLiteral("Book II"));
    EXPECT_EQ(source.text, QStringLiteral("The soul receives grace freely."));
}

TEST_F(RetrievalServiceTest, OnlyDocumentRowsAreRetrievedAndTitlesMatchToo) {
    const qint64 doc = add_document(QStringLiteral("Confessions"), QStringLiteral("Augustine"));
    const qint64 chunk = add_chunk(doc, QStringLiteral("Our heart is restless until it rests in you."));
    // Other entity types share the index; one even carries the chunk's id as its own entity id.
    add_index_row(QStringLiteral("note"), chunk, QStringLiteral("Pelagius"), QStringLiteral("Notes on Pelagius"));
    add_index_row(QStringLiteral("fathers"), 1, QStringLiteral("Pelagius"), QStringLiteral("Pelagius on free will"));

    EXPECT_TRUE(retrieval_.retrieve(QStringLiteral("Pelagius")).isEmpty());
    // The chunk's index row holds its document's title: a title-only match retrieves the chunk.
    EXPECT_EQ(ids_of(retrieval_.retrieve(QStringLiteral("confessions"))), QList<qint64>{chunk});
    EXPECT_EQ(ids_of(retrieval_.retrieve(QStringLiteral("Augustine restless"))), QList<qint64>{chunk});
}

TEST_F(RetrievalServiceTest, DocumentIdsRestrictTheSearch) {
    const qint64 first = add_document(QStringLiteral("On the Incarnation"), QStringLiteral("Athanasius"));
    const qint64 second = add_document(QStringLiteral("Against Heresies"), QStringLiteral("Irenaeus"));
    const qint64 third = add_document(QStringLiteral("Catechetical Lectures"), QStringLiteral("Cyril"));
    const qint64 a = add_chunk(first, QStringLiteral("The Word became flesh."));
    const qint64 b = add_chunk(second, QStringLiteral("The Word of God became what we are."));
    const qint64 c = add_chunk(third, QStringLiteral("The Word was made man."));

    auto sorted = [](QList<qint64> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(ids_of(retrieval_.retrieve(QStringLiteral("word")))), (QList<qint64>{a, b, c}));
    EXPECT_EQ(sorted(ids_of(retrieval_.retrieve(QStringLiteral("word"), {first, third}))), (QList<qint64>{a, c}));
    EXPECT_EQ(ids_of(retrieval_.retrieve(QStringLiteral("word"), {second})), QList<qint64>{b});
    EXPECT_TRUE(retrieval_.retrieve(QStringLiteral("word"), {third + 100}).isEmpty());
}

TEST_F(RetrievalServiceTest, NineMatchesGiveTheBestEightNumberedS1ToS8) {
    const qint64 doc = add_document(QStringLiteral("Sermons"), QStringLiteral("Leo"));
    // Chunk k mentions grace k + 1 times in a text of equal length: the last one written ranks best.
    QList<qint64> chunks;
    for (int k = 0; k < 9; ++k) {
        QStringList words;
        for (int i = 0; i < 12; ++i) {
            words.append(i <= k ? QStringLiteral("grace") : QStringLiteral("word%1").arg(k * 12 + i));
        }
        chunks.append(add_chunk(doc, words.join(QLatin1Char(' ')), k + 1));
    }

    const QList<SourceChunk> sources = retrieval_.retrieve(QStringLiteral("grace"));
    QList<qint64> best_first(chunks.rbegin(), chunks.rend());
    EXPECT_EQ(ids_of(sources), best_first.mid(0, 8));
    EXPECT_EQ(ids_of(retrieval_.retrieve(QStringLiteral("grace"), {}, 3)), best_first.mid(0, 3));

    const QString prompt = RetrievalService::build_grounded_prompt(QStringLiteral("What is grace?"), sources);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(prompt.contains(QStringLiteral("[S%1] Sermons, p. %2\n").arg(n).arg(10 - n))) << n;
    }
    EXPECT_FALSE(prompt.contains(QStringLiteral("[S9]")));
}

TEST_F(RetrievalServiceTest, QueriesWithNothingToSearchRetrieveNothing) {
    add_chunk(add_document(QStringLiteral("Tome")), QStringLiteral("Two natures in one person!"));
    for (const QString& query : {QString(), QStringLiteral("   "), QStringLiteral("!!!"), QStringLiteral("?! … —")}) {
        EXPECT_TRUE(retrieval_.retrieve(query).isEmpty()) << query.toStdString();
    }
}

// A question is plain words with punctuation: chunks holding any of its words, in any form the index holds,
// are retrieved, those with more of the rarer words first.
TEST_F(RetrievalServiceTest, AQuestionRetrievesChunksWithAnyOfItsWordsInTheirIndexedForms) {
    const qint64 all = add_chunk(add_document(QStringLiteral("Enchiridion")), QStringLiteral("Faith, hope and love."));
    const qint64 hope = add_chunk(add_document(QStringLiteral("Other")), QStringLiteral("Hope alone."));
    const qint64 justified =
        add_chunk(add_document(QStringLiteral("Romans")), QStringLiteral("Justified by faith, we have peace."));
    add_chunk(add_document(QStringLiteral("Unrelated")), QStringLiteral("Nothing of the kind."));
    const std::pair<QString, QList<qint64>> cases[] = {
        {QStringLiteral("Faith, Hope and Love"), {all, hope, justified}},
        {QStringLiteral("faith and love?"), {all, justified}},
        {QStringLiteral("What is justification by faith?"), {justified, all}},
        {QStringLiteral("justifying"), {justified}},
        {QStringLiteral("\"justifying\""), {}},  // quoted: exact
        // Query syntax keeps its meaning.
        {QStringLiteral("hope NOT faith"), {hope}},
        {QStringLiteral("\"faith, hope\""), {all}},
        {QStringLiteral("\"!!\""), {}},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(ids_of(retrieval_.retrieve(query)), expected) << query.toStdString();
    }
}

TEST(SourceChunkTest, ReferenceAddsThePageOrElseTheHeading) {
    const struct {
        std::optional<qint64> page;
        QString heading;
        QString reference;
    } cases[] = {
        {12, QStringLiteral("Chapter 3"), QStringLiteral("City of God, p. 12")},
        {1, QString(), QStringLiteral("City of God, p. 1")},
        {0, QStringLiteral("Chapter 3"), QStringLiteral("City of God, Chapter 3")},
        {std::nullopt, QStringLiteral("Chapter 3"), QStringLiteral("City of God, Chapter 3")},
        {0, QString(), QStringLiteral("City of God")},
        {std::nullopt, QString(), QStringLiteral("City of God")},
    };
    for (const auto& c : cases) {
        SourceChunk source;
        source.document_title = QStringLiteral("City of God");
        source.page_number = c.page;
        source.section_heading = c.heading;
        EXPECT_EQ(source.reference(), c.reference);
    }
    SourceChunk odd;
    odd.document_title = QStringLiteral("100%1 %2 Sure");
    odd.page_number = 7;
    EXPECT_EQ(odd.reference(), QStringLiteral("100%1 %2 Sure, p. 7"));
}

TEST(GroundedPromptTest, NumbersTheSourcesBetweenTheInstructionsAndTheQuestion) {
    SourceChunk first;
    first.document_title = QStringLiteral("On the Trinity");
    first.page_number = 4;
    first.text = QStringLiteral("Three persons, one God.");
    SourceChunk second;
    second.document_title = QStringLiteral("Letters");
    second.section_heading = QStringLiteral("Letter 38");
    second.text = QStringLiteral("Ousia and hypostasis differ.\nAs the general from the particular.");

    EXPECT_EQ(
        RetrievalService::build_grounded_prompt(QStringLiteral("How do ousia and hypostasis differ?"), {first, second}),
        QStringLiteral("Use only these sources. If they do not support a claim, say so.\n"
                       "Never invent quotations or page numbers. Cite every sourced claim as [S#].\n"
                       "\n"
                       "SOURCES\n"
                       "[S1] On the Trinity, p. 4\n"
                       "Three persons, one God.\n"
                       "\n"
                       "[S2] Letters, Letter 38\n"
                       "Ousia and hypostasis differ.\nAs the general from the particular.\n"
                       "\n"
                       "QUESTION\n"
                       "How do ousia and hypostasis differ?"));
}

TEST(GroundedPromptTest, NoSourcesLeaveTwoEmptyLinesAndTheBoundaryFollowsOnlySources) {
    const QString strict = RetrievalService::build_grounded_prompt(QStringLiteral("Who was Arius?"), {});
    EXPECT_EQ(strict, QStringLiteral("Use only these sources. If they do not support a claim, say so.\n"
                                     "Never invent quotations or page numbers. Cite every sourced claim as [S#].\n"
                                     "\n"
                                     "SOURCES\n"
                                     "\n"
                                     "\n"
                                     "QUESTION\n"
                                     "Who was Arius?"));

    const QString open = RetrievalService::build_grounded_prompt(QStringLiteral("Who was Arius?"), {}, false);
    const qsizetype first_break = open.indexOf(QLatin1Char('\n'));
    EXPECT_EQ(open.left(first_break),
              QStringLiteral("Clearly distinguish source-supported claims from general model knowledge."));
    EXPECT_EQ(open.mid(first_break), strict.mid(strict.indexOf(QLatin1Char('\n'))));
}

}  // namespace
}  // namespace quorel
