#include "services/text_recognition_service.h"

#include "services/library_service.h"
#include "services/pdf_page_renderer.h"
#include "services/search_service.h"
#include "support/scanned_pdf.h"
#include "support/temp_library.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>

namespace quorel {
namespace {

using testing::fixture_text;
using testing::FixturePage;
using testing::TempLibrary;
using testing::word_recall;
using testing::write_fixture_pdf;

// Everything recognition may touch: the document's row and its chunks and index rows.
struct Snapshot {
    QVariantList document;
    QList<QVariantList> chunks;
    QList<QVariantList> entries;
    bool operator==(const Snapshot&) const = default;
};

class TextRecognitionTest : public ::testing::Test {
protected:
    TextRecognitionTest() : library_(library.db(), library.paths()), service_(library.db(), library_) {}

    qint64 import_pdf(const QString& name, const QList<FixturePage>& pages) {
        const QString path = library.path(name);
        write_fixture_pdf(path, pages);
        return library_.import_document(path).id;
    }

    Snapshot snapshot(qint64 id) {
        Snapshot shot;
        if (const auto row = library.db().one("SELECT * FROM documents WHERE id = ?", {id})) {
            shot.document = row->values();
        }
        for (const Row& row :
             library.db().query("SELECT * FROM document_chunks WHERE document_id = ? ORDER BY id", {id})) {
            shot.chunks.append(row.values());
        }
        for (const Row& row :
             library.db().query("SELECT s.rowid, s.* FROM search_index s JOIN document_chunks c ON c.id = s.entity_id "
                                "WHERE s.entity_type = 'document' AND c.document_id = ? ORDER BY s.rowid",
                                {id})) {
            shot.entries.append(row.values());
        }
        return shot;
    }

    // The recognised text of one page, its chunks joined.
    QString page_text(qint64 id, int page) {
        QString text;
        for (const Row& chunk : library_.document_chunks(id)) {
            if (chunk.integer("page_number") == page) {
                text += chunk.text("chunk_text") + QLatin1Char(' ');
            }
        }
        return text;
    }

    TempLibrary library;
    LibraryService library_;
    TextRecognitionService service_;
};

TEST_F(TextRecognitionTest, ScannedPagesBecomeSearchableTextWithTheirPageNumbers) {
    const qint64 id = import_pdf("scan.pdf", {{fixture_text(0)}, {fixture_text(1)}});
    ASSERT_TRUE(library_.document(id)->truth("ocr_suspected"));

    QList<std::pair<int, int>> steps;
    const RecognitionResult result = service_.recognise(id, {}, [&](int done, int total) {
        steps.append({done, total});
    });

    EXPECT_EQ(result.recognised_pages, 2);
    EXPECT_EQ(result.kept_pages, 0);
    EXPECT_TRUE(result.warnings.isEmpty());
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    for (int page = 1; page <= 2; ++page) {
        const QString text = page_text(id, page);
        EXPECT_GE(word_recall(fixture_text(page - 1), text), 0.95) << "page " << page << ": " << text.toStdString();
    }
    const Row document = *library_.document(id);
    EXPECT_EQ(document.text("extracted_text_status"), "complete");
    EXPECT_FALSE(document.truth("ocr_suspected"));
    EXPECT_TRUE(TextRecognitionService::has_recognised_tag(document.text("tags")));

    const SearchService search(library.db());
    const QList<SearchResult> nicaea = search.search("Nicaea Arius");
    ASSERT_EQ(nicaea.size(), 1);
    EXPECT_EQ(nicaea.first().location, QString("1"));
    const QList<SearchResult> thagaste = search.search("Thagaste");
    ASSERT_EQ(thagaste.size(), 1);
    EXPECT_EQ(thagaste.first().location, QString("2"));
    EXPECT_EQ(thagaste.first().entity_id, id);
}

TEST_F(TextRecognitionTest, PagesWithATextLayerKeepItAndTheUserTagsStay) {
    const QString path = library.path("mixed.pdf");
    write_fixture_pdf(path, {{fixture_text(0), false}, {fixture_text(2), true}, {fixture_text(1), false}});
    const qint64 id = library_.import_document(path, false, "desert, monks").id;
    const Rows before = library_.document_chunks(id);

    const RecognitionResult result = service_.recognise(id);

    EXPECT_EQ(result.recognised_pages, 1);
    EXPECT_EQ(result.kept_pages, 2);
    QList<QString> kept_before;
    QList<QString> kept_after;
    for (const Row& chunk : before) {
        if (chunk.integer("page_number") != 2) {
            kept_before.append(chunk.text("chunk_text"));
        }
    }
    for (const Row& chunk : library_.document_chunks(id)) {
        if (chunk.integer("page_number") != 2) {
            kept_after.append(chunk.text("chunk_text"));
        }
    }
    EXPECT_EQ(kept_after, kept_before);
    EXPECT_GE(word_recall(fixture_text(2), page_text(id, 2)), 0.95);
    EXPECT_EQ(library_.document(id)->text("tags"), "desert, monks, text recognised");
    // Recognising again keeps the one tag.
    service_.recognise(id);
    EXPECT_EQ(library_.document(id)->text("tags"), "desert, monks, text recognised");
}

TEST_F(TextRecognitionTest, CancellingLeavesTheDocumentAsItWas) {
    const qint64 id = import_pdf("scan.pdf", {{fixture_text(0)}, {fixture_text(1)}, {fixture_text(2)}});
    const Snapshot before = snapshot(id);
    std::atomic_bool stop{false};
    RecognitionOptions options;
    options.threads = 1;
    EXPECT_THROW(service_.recognise(
                     id, options, [&](int, int) { stop = true; }, [&] { return stop.load(); }),
                 RecognitionCancelled);
    EXPECT_EQ(snapshot(id), before);
}

TEST_F(TextRecognitionTest, FailuresLeaveTheDocumentUnchangedAndSaySo) {
    const qint64 scan = import_pdf("scan.pdf", {{fixture_text(0)}});
    const qint64 typeset = import_pdf("typeset.pdf", {{fixture_text(1), false}});
    const qint64 text = library_.import_document(library.write_file("notes.txt", "Plain notes on Origen.")).id;
    const QString empty_data = library.path("no-tessdata");
    QDir().mkpath(empty_data);

    struct Case {
        const char* name;
        qint64 id;
        RecognitionOptions options;
        std::function<void()> before;
        QString message;
    };
    RecognitionOptions greek;
    greek.languages = QStringList{"eng", "grc"};
    greek.data_path = empty_data;
    RecognitionOptions unknown;
    unknown.languages = QStringList{"xyz"};
    RecognitionOptions none;
    none.languages.clear();
    const QString scan_path = library_.document(scan)->text("source_path");
    const QList<Case> cases{
        {"missing language data",
         scan,
         greek,
         {},
         "Tesseract has no English data; install the package tesseract-ocr-eng."},
        {"unknown language", scan, unknown, {}, "Text recognition does not offer the language \u201cxyz\u201d."},
        {"no language", scan, none, {}, "Choose at least one language for text recognition."},
        {"every page has text",
         typeset,
         {},
         {},
         "Every page of \u201ctypeset\u201d already has a text layer; there is nothing to recognise."},
        {"not a PDF", text, {}, {}, "Text can be recognised only in PDF documents; \u201cnotes\u201d is not one."},
        {"unknown document", 9999, {}, {}, "That document is no longer in the library."},
        {"file changed",
         scan,
         {},
         [&] {
             QFile file(scan_path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("\n% edited\n");
         },
         "The file of \u201cscan\u201d has changed since it was imported; import it again instead."},
        {"file gone",
         scan,
         {},
         [&] { QFile::remove(scan_path); },
         QString("The file of \u201cscan\u201d is no longer at %1.").arg(scan_path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            c.before();
        }
        const Snapshot before = snapshot(c.id);
        try {
            service_.recognise(c.id, c.options);
            ADD_FAILURE() << "no failure";
        } catch (const RecognitionCancelled&) {
            ADD_FAILURE() << "reported as cancelled";
        } catch (const InvalidInput& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(snapshot(c.id), before);
    }
}

TEST_F(TextRecognitionTest, MissingDataNamesTheLanguageAndItsPackage) {
    const QString empty_data = library.path("no-tessdata");
    QDir().mkpath(empty_data);
    QFile::copy(TextRecognitionService::default_data_path() + "/eng.traineddata", empty_data + "/eng.traineddata");
    try {
        TextRecognitionService::check_languages({"eng", "grc"}, empty_data);
        ADD_FAILURE() << "no failure";
    } catch (const InvalidInput& error) {
        EXPECT_EQ(error.message(), "Tesseract has no Ancient Greek data; install the package tesseract-ocr-grc.");
    }
    // The languages offered are installed by the set-up.
    QStringList codes;
    for (const RecognitionLanguage& language : TextRecognitionService::languages()) {
        codes.append(language.code);
    }
    EXPECT_NO_THROW(TextRecognitionService::check_languages(codes));
}

TEST_F(TextRecognitionTest, ADocumentRemovedMeanwhileIsNotBroughtBack) {
    const qint64 id = import_pdf("scan.pdf", {{fixture_text(0)}});
    try {
        service_.recognise(id, {}, [&](int, int) { library_.remove(id); });
        ADD_FAILURE() << "no failure";
    } catch (const InvalidInput& error) {
        EXPECT_EQ(error.message(),
                  "\u201cscan\u201d was removed from the library while its text was being recognised.");
    }
    EXPECT_FALSE(library_.document(id));
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM document_chunks")->integer("n"), 0);
    EXPECT_EQ(library.db().one("SELECT COUNT(*) AS n FROM search_index")->integer("n"), 0);
}

TEST_F(TextRecognitionTest, AnOversizedPageIsReadSmallerWithAWarning) {
    const qint64 id = import_pdf("scan.pdf", {{fixture_text(0)}});
    RecognitionOptions options;
    options.max_page_pixels = 4'000'000;  // A4 at 300 dpi is 8.7 million
    const RecognitionResult result = service_.recognise(id, options);
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_EQ(result.warnings.first(), "Page 1 is too large to render at 300 dpi; it was read at 203 dpi.");
    EXPECT_GE(word_recall(fixture_text(0), page_text(id, 1)), 0.9);
}

TEST(PdfPageRendererTest, UnreadableFilesGiveClearSentences) {
    TempLibrary library;
    const QString plain = library.path("plain.pdf");
    write_fixture_pdf(plain, {{fixture_text(0)}});
    const QString locked = library.path("locked.pdf");
    ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, locked}), 0);
    const QString garbage = library.write_file("garbage.pdf", QByteArray(4096, 'x'));

    const struct {
        QString path;
        QString start;
    } cases[] = {
        {locked, "This PDF is encrypted and requires a password."},
        {garbage, "Unable to open PDF: "},
        {library.path("absent.pdf"), "Unable to open PDF: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            const PdfRenderSource source(c.path);
            PdfPageRenderer renderer(source);
            ADD_FAILURE() << "opened";
        } catch (const InvalidInput& error) {
            EXPECT_TRUE(error.message().startsWith(c.start)) << error.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace quorel
