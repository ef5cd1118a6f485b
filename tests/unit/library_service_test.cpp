#include "services/library_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "services/like_match.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "temp_library.h"
#include "unnamable_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace quorel;
using quorel::testing::fixture;
using quorel::testing::TempLibrary;

namespace {

QString importers_fixture(const char* name) { return fixture(QStringLiteral("importers/") + QLatin1String(name)); }

qint64 count(TempLibrary& library, const char* table) {
    return library.db().one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table))->integer("n");
}

QString managed_files(TempLibrary& library) {
    return QDir(library.paths().managed_documents()).entryList(QDir::Files | QDir::Hidden).join(',');
}

using quorel::testing::failure_of;

QString repeat(QChar c, int n) { return QString(n, c); }

}  // namespace

TEST(ChunkerTest, Boundaries) {
    struct Case {
        const char* label;
        QString text;
        qsizetype maximum;
        QList<std::pair<qsizetype, qsizetype>> spans;
    };
    const QString x900 = repeat('x', 900);
    const QString x901 = repeat('x', 901);
    const QList<Case> cases = {
        {"exactly the maximum", repeat('a', 1800), 1800, {{0, 1800}}},
        {"one over, no spaces", repeat('a', 1801), 1800, {{0, 1800}, {1800, 1801}}},
        {"space at half is not enough", x900 + ' ' + repeat('y', 1500), 1800, {{0, 1800}, {1800, 2401}}},
        {"space after half cuts there", x901 + ' ' + repeat('y', 1500), 1800, {{0, 901}, {902, 2402}}},
        {"only U+0020 is a soft cut", repeat('a', 1000) + '\n' + repeat('b', 1000), 1800, {{0, 1800}, {1800, 2001}}},
        {"white space run skipped", repeat('a', 1000) + " \t\n " + repeat('b', 1000), 1800, {{0, 1003}, {1004, 2004}}},
        {"offsets in trimmed text", QStringLiteral("  \n hello world \n"), 1800, {{0, 11}}},
        {"blank page", QStringLiteral(" \t\n\u3000 "), 1800, {}},
        {"empty page", QString(), 1800, {}},
        {"small maximum", QStringLiteral("aaaa bbbbbb cc"), 10, {{0, 10}, {10, 14}}},
        {"last space used", QStringLiteral("aaa bb ccc dd eeeee"), 10, {{0, 6}, {7, 13}, {14, 19}}},
    };
    for (const Case& c : cases) {
        const QList<TextChunk> chunks = chunk_text(c.text, c.maximum);
        QList<std::pair<qsizetype, qsizetype>> spans;
        for (const TextChunk& chunk : chunks) {
            spans.append({chunk.start, chunk.end});
            EXPECT_LE(chunk.text.size(), c.maximum) << c.label;
            EXPECT_EQ(chunk.text, chunk.text.trimmed()) << c.label;
            EXPECT_FALSE(chunk.text.isEmpty()) << c.label;
        }
        EXPECT_EQ(spans, c.spans) << c.label;
    }
}

TEST(ChunkerTest, ChunkTextIsTheTrimmedSliceAndCountsCodePoints) {
    const QList<TextChunk> chunks = chunk_text(repeat('x', 901) + QStringLiteral("   tail"), 1800);
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(chunks[0].text, repeat('x', 901) + QStringLiteral("   tail"));

    // Characters outside the basic plane count once.
    QString gothic;
    for (int i = 0; i < 1801; ++i) {
        gothic += QString::fromUcs4(U"\U00010330", 1);
    }
    const QList<TextChunk> wide = chunk_text(gothic, 1800);
    ASSERT_EQ(wide.size(), 2);
    EXPECT_EQ(wide[0].end, 1800);
    EXPECT_EQ(wide[0].text.size(), 3600);  // UTF-16 units
    EXPECT_EQ(wide[1].start, 1800);
    EXPECT_EQ(wide[1].end, 1801);

    const ExtractedPage page{QStringLiteral(" a b "), 3, QString()};
    EXPECT_EQ(LibraryService::chunk_page(page).at(0).text, "a b");
}

TEST(LibraryServiceTest, FileSha256StreamsLargeFiles) {
    TempLibrary library;
    EXPECT_EQ(LibraryService::file_sha256(library.write_file("abc.bin", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QByteArray big(2621440 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 31 % 251);
    }
    EXPECT_EQ(LibraryService::file_sha256(library.write_file("big.bin", big)),
              QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(LibraryService::managed_name("3f2a9c0d1b7e99887766", "Apology.pdf"), "3f2a9c0d1b7e-Apology.pdf");
}

TEST(LibraryServiceTest, ImportsPdfWithRowsChunksAndIndexRows) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const ImportedDocument imported =
        service.import_document(importers_fixture("on_the_incarnation.pdf"), false, "patristics", "Fathers");
    EXPECT_EQ(imported.title, "On the Incarnation");
    EXPECT_TRUE(imported.warnings.isEmpty());

    const Row document = *library.db().one("SELECT * FROM documents WHERE id = ?", {imported.id});
    EXPECT_EQ(document.text("title"), "On the Incarnation");
    EXPECT_EQ(document.text("author"), "Athanasius of Alexandria");
    EXPECT_EQ(document.text("document_type"), "PDF");
    EXPECT_EQ(document.text("source_path"), QFileInfo(importers_fixture("on_the_incarnation.pdf")).canonicalFilePath());
    EXPECT_EQ(document.integer("page_count"), 2);
    EXPECT_EQ(document.text("tags"), "patristics");
    EXPECT_EQ(document.text("collection_name"), "Fathers");
    EXPECT_EQ(document.text("file_hash"), LibraryService::file_sha256(importers_fixture("on_the_incarnation.pdf")));
    EXPECT_EQ(document.text("extracted_text_status"), "complete");
    EXPECT_EQ(document.text("indexing_status"), "complete");
    EXPECT_EQ(document.integer("managed"), 0);
    EXPECT_EQ(document.integer("ocr_suspected"), 0);

    const Rows chunks = library.db().query(
        "SELECT c.id, c.chunk_order, c.page_number, c.chunk_text, c.char_start, s.title, s.author, s.body, s.tags, "
        "s.location FROM document_chunks c JOIN search_index s ON s.entity_type = 'document' AND s.entity_id = c.id "
        "WHERE c.document_id = ? ORDER BY c.chunk_order",
        {imported.id});
    ASSERT_EQ(chunks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(chunks[i].integer("chunk_order"), i + 1);
        EXPECT_EQ(chunks[i].integer("page_number"), i + 1);
        EXPECT_EQ(chunks[i].integer("char_start"), 0);
        EXPECT_EQ(chunks[i].text("body"), chunks[i].text("chunk_text"));
        EXPECT_EQ(chunks[i].text("title"), "On the Incarnation");
        EXPECT_EQ(chunks[i].text("author"), "Athanasius of Alexandria");
        EXPECT_EQ(chunks[i].text("tags"), "patristics");
        EXPECT_EQ(chunks[i].text("location"), QString::number(i + 1));
    }
    EXPECT_TRUE(chunks[1].text("chunk_text").startsWith("Grace and peace"));
}

TEST(LibraryServiceTest, ChunkNumbersRunAcrossPagesAndUnpagedLocationsAreEmpty) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QString text = repeat('a', 1801) + ' ' + repeat('b', 10);
    const ImportedDocument imported = service.import_document(library.write_file("long.txt", text.toUtf8()));
    const Rows rows = library.db().query(
        "SELECT c.chunk_order, c.page_number, c.char_start, c.char_end, s.location FROM document_chunks c "
        "JOIN search_index s ON s.entity_id = c.id AND s.entity_type = 'document' WHERE c.document_id = ? "
        "ORDER BY c.chunk_order",
        {imported.id});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].is_null("page_number"));
    EXPECT_EQ(rows[0].text("location"), "");
    EXPECT_EQ(rows[1].integer("chunk_order"), 2);
    EXPECT_EQ(rows[1].integer("char_start"), 1800);
    EXPECT_EQ(rows[1].integer("char_end"), 1812);
    EXPECT_TRUE(library.db().one("SELECT page_count FROM documents")->is_null("page_count"));

    const ImportedDocument blank = service.import_document(library.write_file("blank.txt", " \n\t \n"));
    EXPECT_EQ(
        library.db().one("SELECT COUNT(*) AS n FROM document_chunks WHERE document_id = ?", {blank.id})->integer("n"),
        0);
    EXPECT_EQ(count(library, "search_index"), 2);
}

TEST(LibraryServiceTest, DocumentChunksAreOneDocumentsInReadingOrder) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const qint64 other = service.import_document(library.write_file("other.txt", "another text")).id;
    const QString text = repeat('a', 1801) + ' ' + repeat('b', 10);
    const qint64 id = service.import_document(library.write_file("long.txt", text.toUtf8())).id;
    const Rows rows = service.document_chunks(id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text("chunk_text"), repeat('a', 1800));
    EXPECT_EQ(rows[1].text("chunk_text"), repeat('a', 1) + ' ' + repeat('b', 10));
    EXPECT_TRUE(rows[1].is_null("page_number"));
    EXPECT_EQ(rows[1].integer("char_start"), 1800);
    EXPECT_EQ(service.document_chunks(other).size(), 1);
    EXPECT_TRUE(service.document_chunks(999).isEmpty());
}

TEST(LibraryServiceTest, FlagsSuspectedScans) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const ImportedDocument imported = service.import_document(importers_fixture("sparse_10_pages_150.pdf"));
    EXPECT_EQ(imported.warnings, QStringList{"Little usable text was found; this PDF may require OCR."});
    const Row row = *library.db().one("SELECT * FROM documents WHERE id = ?", {imported.id});
    EXPECT_EQ(row.text("extracted_text_status"), "ocr-needed");
    EXPECT_EQ(row.integer("ocr_suspected"), 1);
    EXPECT_EQ(row.text("indexing_status"), "complete");
}

TEST(LibraryServiceTest, DuplicateBytesAreRefusedUnderAnyName) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    service.import_document(importers_fixture("on_the_incarnation.pdf"));
    QFile::copy(importers_fixture("on_the_incarnation.pdf"), library.path("other/renamed.pdf"));
    QDir().mkpath(library.path("other"));
    ASSERT_TRUE(QFile::copy(importers_fixture("on_the_incarnation.pdf"), library.path("other/renamed.pdf")));
    try {
        service.import_document(library.path("other/renamed.pdf"), true);
        FAIL() << "duplicate accepted";
    } catch (const DuplicateDocumentError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8("Already imported as “On the Incarnation”."));
    }
    EXPECT_EQ(count(library, "documents"), 1);
    EXPECT_EQ(count(library, "document_chunks"), 2);
    EXPECT_EQ(count(library, "search_index"), 2);
    EXPECT_EQ(managed_files(library), "");
}

TEST(LibraryServiceTest, BadInputWritesNothing) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    struct Case {
        QString path;
        QString message_start;
    };
    const QList<Case> cases = {
        {library.path("nowhere/missing.pdf"), "File not found: " + library.path("nowhere/missing.pdf")},
        {library.path(""), "File not found: "},
        {importers_fixture("encrypted.pdf"), "This PDF is encrypted and requires a password."},
        {importers_fixture("not_a_pdf.pdf"), "Unable to open PDF: "},
        {importers_fixture("truncated.pdf"), "Unable to open PDF: "},
        {library.write_file("zero.pdf", {}), "Unable to open PDF: "},
        {importers_fixture("zip_without_document.docx"), "Unable to read DOCX: "},
        {importers_fixture("no_package.epub"), "Unable to read EPUB: the package document"},
        {library.write_file("binary.txt", QByteArray("GIF89a\0\0\x01", 9)), "This file contains binary data"},
        {library.write_file("archive.zip", "PK"), "Unsupported document type: .zip"},
        {library.write_file("README", "hello"), "Unsupported document type: no extension"},
    };
    for (const Case& c : cases) {
        for (const bool copy : {false, true}) {
            const QString message = failure_of([&] { service.import_document(c.path, copy); });
            EXPECT_TRUE(message.startsWith(c.message_start)) << message.toStdString();
        }
    }
    EXPECT_EQ(count(library, "documents"), 0);
    EXPECT_EQ(count(library, "document_chunks"), 0);
    EXPECT_EQ(count(library, "search_index"), 0);
    EXPECT_EQ(managed_files(library), "");
}

TEST(LibraryServiceTest, AFailureInTheMiddleLeavesNoRowOfTheDocument) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    // Two chunks and their index rows are written before the third chunk fails.
    library.db().execute(
        "CREATE TRIGGER fail_third_chunk BEFORE INSERT ON document_chunks WHEN NEW.chunk_order = 3 "
        "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    QString text;
    for (int i = 0; i < 5; ++i) {
        text += repeat(QChar('a' + i), 1700) + '\n';
    }
    const QString path = library.write_file("five_chunks.txt", text.toUtf8());
    try {
        service.import_document(path, true);
        FAIL() << "import succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), "disk trouble");
    }
    EXPECT_EQ(count(library, "documents"), 0);
    EXPECT_EQ(count(library, "document_chunks"), 0);
    EXPECT_EQ(count(library, "search_index"), 0);
    EXPECT_EQ(managed_files(library), "");

    library.db().execute("DROP TRIGGER fail_third_chunk");
    const ImportedDocument imported = service.import_document(path);
    EXPECT_EQ(count(library, "document_chunks"), 5);
    EXPECT_EQ(count(library, "search_index"), 5);
    EXPECT_GT(imported.id, 0);
}

TEST(LibraryServiceTest, ManagedCopyKeepsNameAndTime) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QString source = library.write_file("in/Apology.txt", "I am a Christian.");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime old_time = QDateTime::fromString("2001-02-03T04:05:06Z", Qt::ISODate);
    ASSERT_TRUE(file.setFileTime(old_time, QFileDevice::FileModificationTime));
    file.close();

    const ImportedDocument imported = service.import_document(source, true);
    const QString hash = LibraryService::file_sha256(source);
    const QString expected = QDir(library.paths().managed_documents()).filePath(hash.left(12) + "-Apology.txt");
    const Row row = *library.db().one("SELECT source_path, managed FROM documents WHERE id = ?", {imported.id});
    EXPECT_EQ(row.text("source_path"), expected);
    EXPECT_EQ(row.integer("managed"), 1);
    EXPECT_EQ(QFileInfo(expected).lastModified().toUTC(), old_time);
    EXPECT_EQ(managed_files(library), hash.left(12) + "-Apology.txt");
}

TEST(LibraryServiceTest, RemovalDeletesRowsAndOnlyManagedCopies) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QString in_place = library.write_file("mine.txt", "my own words");
    const QString managed_source = library.write_file("copied.txt", "words kept in the library");
    const ImportedDocument own = service.import_document(in_place);
    const ImportedDocument managed = service.import_document(managed_source, true);
    const ImportedDocument kept_copy = service.import_document(library.write_file("kept.txt", "keep my copy"), true);
    library.db().execute("INSERT INTO search_index (entity_type, entity_id, title, body) VALUES ('note', ?, 'n', 'b')",
                         {own.id});
    const QString managed_path =
        library.db().one("SELECT source_path FROM documents WHERE id = ?", {managed.id})->text("source_path");
    const QString kept_path =
        library.db().one("SELECT source_path FROM documents WHERE id = ?", {kept_copy.id})->text("source_path");

    service.remove(own.id, true);
    EXPECT_TRUE(QFileInfo::exists(in_place));  // the user's file is never deleted
    service.remove(managed.id, true);
    EXPECT_FALSE(QFileInfo::exists(managed_path));
    EXPECT_TRUE(QFileInfo::exists(managed_source));
    service.remove(kept_copy.id);
    EXPECT_TRUE(QFileInfo::exists(kept_path));
    service.remove(9999);

    EXPECT_EQ(count(library, "documents"), 0);
    EXPECT_EQ(count(library, "document_chunks"), 0);
    // Only the document rows went; the note row with the same id stays.
    EXPECT_EQ(library.db().query("SELECT entity_type FROM search_index").size(), 1);
}

TEST(LibraryServiceTest, RemovalNeverDeletesOutsideTheManagedFolder) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QString outside = library.write_file("outside.txt", "precious");
    const ImportedDocument imported = service.import_document(outside);
    library.db().execute("UPDATE documents SET managed = 1 WHERE id = ?", {imported.id});
    service.remove(imported.id, true);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(LibraryServiceTest, MarksMissingFilesBothWays) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QString path = library.write_file("moving.txt", "here and gone");
    service.import_document(path);
    service.import_document(library.write_file("staying.txt", "always here"));
    EXPECT_EQ(service.mark_missing_files(), 0);

    ASSERT_TRUE(QFile::rename(path, path + ".away"));
    EXPECT_EQ(service.mark_missing_files(), 1);
    EXPECT_EQ(library.db().one("SELECT missing FROM documents WHERE title = 'moving'")->integer("missing"), 1);
    EXPECT_EQ(service.mark_missing_files(), 0);

    ASSERT_TRUE(QFile::rename(path + ".away", path));
    EXPECT_EQ(service.mark_missing_files(), 1);
    EXPECT_EQ(library.db().one("SELECT SUM(missing) AS n FROM documents")->integer("n"), 0);
}

TEST(LibraryServiceTest, FolderImportCollectsResultsAndErrorLines) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    library.write_file("folder/a.txt", "the same bytes");
    library.write_file("folder/sub/b.md", "# other bytes");
    library.write_file("folder/sub/deeper/c.txt", "the same bytes");
    library.write_file("folder/ignored.zip", "not looked at");
    library.write_file("folder/noext", "not looked at");
    const FolderImportResult outcome = service.import_folder(library.path("folder"));
    ASSERT_EQ(outcome.results.size(), 2);
    EXPECT_EQ(outcome.results[0].title, "a");
    EXPECT_EQ(outcome.results[1].title, "b");
    EXPECT_EQ(outcome.errors, QStringList{QString::fromUtf8("c.txt: Already imported as “a”.")});
    EXPECT_EQ(count(library, "documents"), 2);

    EXPECT_EQ(failure_of([&] { service.import_folder(library.path("no such folder")); }),
              "Folder not found: " + library.path("no such folder"));
}

TEST(LibraryServiceTest, SupportedFilesWalksEveryDepthByExtensionCaseBlind) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    library.write_file("tree/b.PDF", "x");
    library.write_file("tree/a/deep/er/c.markdown", "x");
    library.write_file("tree/a/notes.odt", "x");
    library.write_file("tree/.hidden.txt", "x");
    QDir().mkpath(library.path("tree/empty.txt"));  // a folder with a supported name is no file
    EXPECT_EQ(service.supported_files(library.path("tree")).files,
              (QStringList{library.path("tree/.hidden.txt"), library.path("tree/a/deep/er/c.markdown"),
                           library.path("tree/b.PDF")}));
    EXPECT_EQ(failure_of([&] { service.supported_files(library.path("tree/b.PDF")); }),
              "Folder not found: " + library.path("tree/b.PDF"));
}

// Dropped paths go through the same folder walk: each folder's files in turn, files as they are, and the
// unnamable files of every folder, not only the last one's.
TEST(LibraryServiceTest, ExpandPathsGathersEveryFoldersFilesAndUnnamableNames) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QString one = library.write_file("one/a.txt", "a");
    const QString two = library.write_file("two/sub/b.md", "b");
    const QString loose = library.path("loose.odt");  // taken as it is, even unsupported or missing
    const quorel::testing::UnnamableFile first(library.path("one"), "caf\xe9.txt");
    const quorel::testing::UnnamableFile second(library.path("two/sub"), "na\xefve.md");
    ASSERT_TRUE(first.created() && second.created());

    const FoundFiles found = service.expand_paths({library.path("one"), loose, library.path("two")});
    EXPECT_EQ(found.files, (QStringList{one, loose, two}));
    ASSERT_EQ(found.unnamable.size(), 2);
    EXPECT_EQ(QFileInfo(found.unnamable[0]).fileName(), QString::fromUtf8("caf\uFFFD.txt"));
    EXPECT_EQ(QFileInfo(found.unnamable[1]).fileName(), QString::fromUtf8("na\uFFFDve.md"));
    EXPECT_EQ(service.supported_files(library.path("two")).unnamable, QStringList{found.unnamable[1]});
}

TEST(LibraryServiceTest, SummariesFilteredInMemoryMatchTheListing) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    service.import_document(library.write_file("Confessions.txt", "one"), false, "patristics");
    service.import_document(library.write_file("Institutes.txt", "two"), false, "reformation, 100%");
    service.import_document(library.write_file("Stromata.txt", "three"));
    library.db().execute("UPDATE documents SET author = 'Clement' WHERE title = 'Stromata'");
    for (const char* query : {"", "CONF", "ment", "re_orm", "100%", "%", "o%a", "zzz"}) {
        QList<qint64> listed;
        for (const Row& row : service.list_documents(QString::fromUtf8(query))) {
            listed.append(row.integer("id"));
        }
        QList<qint64> filtered;
        const QString pattern = like_fold(QString::fromUtf8(query));
        for (const Row& row : service.document_summaries()) {
            if (pattern.isEmpty() || like_contains(like_fold(row.text("title")), pattern) ||
                like_contains(like_fold(row.text("author")), pattern) ||
                like_contains(like_fold(row.text("tags")), pattern)) {
                filtered.append(row.integer("id"));
            }
        }
        EXPECT_EQ(filtered, listed) << query;
    }
    EXPECT_EQ(service.document_summaries().value(0).columns(),
              (QStringList{"id", "title", "author", "tags", "document_type", "collection_name", "reading_status",
                           "source_path", "missing", "ocr_suspected"}));
}

TEST(LibraryServiceTest, ListsAndFiltersWithLike) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    service.import_document(importers_fixture("on_the_incarnation.pdf"));
    service.import_document(library.write_file("Sermons.txt", "text one"), false, "homily, 50%_off");
    service.import_document(library.write_file("Letters.txt", "text two"));
    library.db().execute("UPDATE documents SET imported_at = '2020-01-01 00:00:00' WHERE title = 'Letters'");

    auto titles = [&](const QString& query) {
        QStringList names;
        for (const Row& row : service.list_documents(query)) {
            names.append(row.text("title"));
        }
        return names;
    };
    EXPECT_EQ(titles(""), QStringList({"Sermons", "On the Incarnation", "Letters"}));
    EXPECT_EQ(titles("ATHANASIUS"), QStringList({"On the Incarnation"}));  // author, any case
    EXPECT_EQ(titles("homily"), QStringList({"Sermons"}));                 // tags
    EXPECT_EQ(titles("l_tters"), QStringList({"Letters"}));                // "_" is a wildcard
    EXPECT_EQ(titles("nothing like it"), QStringList());
    EXPECT_TRUE(service.list_documents().at(0).contains("file_hash"));
}

TEST(LibraryServiceTest, RealManualEndToEnd) {
    const QString path = QStringLiteral("/usr/share/R/doc/manual/R-FAQ.pdf");
    if (!QFileInfo::exists(path)) {
        GTEST_SKIP() << "r-doc-pdf not installed";
    }
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const ImportedDocument imported = service.import_document(path, true);
    EXPECT_EQ(imported.title, "R-FAQ");
    const Row stats = *library.db().one(
        "SELECT COUNT(*) AS n, MIN(page_number) AS first, MAX(page_number) AS last, MAX(length(chunk_text)) AS longest "
        "FROM document_chunks WHERE document_id = ?",
        {imported.id});
    EXPECT_GE(stats.integer("n"), 52);
    EXPECT_EQ(stats.integer("first"), 1);
    EXPECT_EQ(stats.integer("last"), 52);
    EXPECT_LE(stats.integer("longest"), 1800);
    EXPECT_EQ(count(library, "search_index"), stats.integer("n"));
    EXPECT_FALSE(library.db().query("SELECT rowid FROM search_index WHERE search_index MATCH 'CRAN'").isEmpty());
}

TEST(LibraryServiceTest, ConcurrentImportsOfTheSameBytesStoreOneDocument) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    QString text;
    for (int i = 0; i < 200; ++i) {
        text += QStringLiteral("Paragraph %1 of a long shared text. ").arg(i).repeated(40) + '\n';
    }
    const QString first = library.write_file("one/shared.txt", text.toUtf8());
    const QString second = library.write_file("two/shared.txt", text.toUtf8());
    const QString other = library.write_file("three/other.txt", ("x " + text).toUtf8());
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
    auto run = [&](const QString& path) {
        try {
            service.import_document(path);
            ++successes;
        } catch (const std::exception&) {
            ++failures;
        }
    };
    std::thread a(run, first);
    std::thread b(run, second);
    std::thread c(run, other);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(successes.load(), 2);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(count(library, "documents"), 2);
    EXPECT_EQ(count(library, "search_index"), count(library, "document_chunks"));
}
