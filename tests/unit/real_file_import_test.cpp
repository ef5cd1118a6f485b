// Files as other producers write them, and the file system's own limits: white-space runs in DOCX, ligatures and
// long vector drawings in PDF, file names that are not UTF-8 or near the name limit, a full disk, and what a
// killed copy-mode import leaves in the managed-library folder.
#include "archive/file_copy.h"
#include "config/errors.h"
#include "importers/docx_importer.h"
#include "importers/pdf_importer.h"
#include "services/library_service.h"
#include "services/search_service.h"
#include "support/failure_of.h"
#include "support/pdf_bytes.h"
#include "temp_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

using namespace quorel;
using quorel::testing::failure_of;
using quorel::testing::pdf_of;
using quorel::testing::pdf_stream;
using quorel::testing::TempLibrary;

namespace {

// A DOCX holding `body` (the children of w:body) in its document part.
void write_docx(const QString& path, const QByteArray& body) {
    static const QByteArray document_head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    const QByteArray document = document_head + "<w:body>" + body + "</w:body></w:document>";
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    zip_source_t* source = zip_source_buffer(archive, document.constData(), document.size(), 0);
    ASSERT_GE(zip_file_add(archive, "word/document.xml", source, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

// One page drawing `content`, with Helvetica as F1; `to_unicode` (a CMap) tells what its codes spell.
QByteArray one_page_pdf(const QByteArray& content, const QByteArray& to_unicode = {}) {
    const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica" +
                            (to_unicode.isEmpty() ? QByteArray() : QByteArray(" /ToUnicode 6 0 R")) + " >>";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 "
        "0 R >>",
        pdf_stream({}, content),
        font,
    };
    if (!to_unicode.isEmpty()) {
        objects.append(pdf_stream({}, to_unicode));
    }
    return pdf_of(objects);
}

QString page_text(const ImportResult& result) {
    QString text;
    for (const ExtractedPage& page : result.pages) {
        text += page.text;
    }
    return text.simplified();
}

TEST(RealFileImportTest, DocxKeepsTheSpaceRunsBetweenWords) {
    const struct {
        const char* label;
        QByteArray body;
        QString text;
    } cases[] = {
        {"space run between formatted words",
         R"(<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t xml:space="preserve"> </w:t></w:r>)"
         R"(<w:r><w:rPr><w:b/></w:rPr><w:t>world</w:t></w:r></w:p>)",
         "Hello world"},
        {"two spaces and a tab",
         R"(<w:p><w:r><w:t>a</w:t><w:t xml:space="preserve">  	</w:t><w:t>b</w:t></w:r></w:p>)", "a  \tb"},
        {"preserve declared on the paragraph",
         R"(<w:p xml:space="preserve"><w:r><w:t>grace</w:t><w:t> </w:t><w:t>alone</w:t></w:r></w:p>)", "grace alone"},
        {"white space that the XML does not keep",
         R"(<w:p><w:r><w:t>un</w:t><w:t xml:space="default"> </w:t><w:t>broken</w:t></w:r></w:p>)", "unbroken"},
        {"indented markup adds nothing",
         "<w:p>\n  <w:r>\n    <w:t>In the</w:t>\n  </w:r>\n  <w:r>\n    <w:t xml:space=\"preserve\"> </w:t>\n  "
         "</w:r>\n  <w:r>\n    <w:t>beginning</w:t>\n  </w:r>\n</w:p>\n<w:p>\n  <w:r><w:t>Next</w:t></w:r>\n</w:p>",
         "In the beginning\n\nNext"},
        {"a paragraph of one space is still blank", R"(<w:p><w:r><w:t xml:space="preserve"> </w:t></w:r></w:p>)", ""},
    };
    TempLibrary library;
    for (const auto& c : cases) {
        const QString path = library.path(QStringLiteral("case.docx"));
        write_docx(path, c.body);
        EXPECT_EQ(DocxImporter().parse(path).pages.at(0).text, c.text) << c.label;
    }
}

TEST(RealFileImportTest, PdfLigaturesAreSpelledOutAndFound) {
    // Codes 1 to 7 are the seven Latin ligatures U+FB00 to U+FB06; the rest of the codes are ASCII.
    const QByteArray cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "1 beginbfrange <20> <7E> <0020> endbfrange\n"
        "7 beginbfchar <01> <FB00> <02> <FB01> <03> <FB02> <04> <FB03> <05> <FB04> <06> <FB05> <07> <FB06> "
        "endbfchar\n"
        "endcmap CMapName currentdict /CMapResource defineresource pop end end";
    const QByteArray content =
        "BT /F1 12 Tf 72 720 Td (the speci\\002ed \\002rst o\\001er, \\003ock, e\\004cient ba\\005e, \\006ep "
        "\\007one) Tj ET";
    TempLibrary library;
    const QString path = library.write_file(QStringLiteral("ligatures.pdf"), one_page_pdf(content, cmap));
    EXPECT_EQ(page_text(PdfImporter().parse(path)), "the specified first offer, flock, efficient baffle, step stone");

    const LibraryService service(library.db(), library.paths());
    const qint64 id = service.import_document(path).id;
    for (const char* word : {"specified", "first", "efficient", "baffle"}) {
        const QList<SearchResult> hits = SearchService(library.db()).search(QString::fromLatin1(word));
        ASSERT_EQ(hits.size(), 1) << word;
        EXPECT_EQ(hits[0].entity_id, id) << word;
    }
}

TEST(RealFileImportTest, APdfPageOfManyPathsIsReadWhole) {
    // 400,000 stroked paths around the page's text: long, but every operation is drawn once.
    const QByteArray paths = QByteArray("0 0 m 1 1 l S\n").repeated(200000);
    const QByteArray line = "Text among the paths, long enough by far to be taken for the text layer of a page.";
    const QByteArray content = paths + "BT /F1 12 Tf 72 720 Td (" + line + ") Tj ET\n" + paths;
    TempLibrary library;
    const QString path = library.write_file(QStringLiteral("paths.pdf"), one_page_pdf(content));
    const ImportResult result = PdfImporter().parse(path);
    EXPECT_EQ(page_text(result), QString::fromLatin1(line));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(' ').toStdString();
}

TEST(RealFileImportTest, FolderImportReportsFilesWhoseNamesAreNotUtf8) {
    TempLibrary library;
    const QString folder = library.path(QStringLiteral("incoming"));
    QDir().mkpath(folder + "/sub");
    library.write_file(QStringLiteral("incoming/plain.txt"), "plain text");
    // Latin-1 names, as an old archive or another system leaves them: one file, and one in a folder so named.
    const QByteArray native = QFile::encodeName(folder);
    for (const QByteArray& name : {QByteArray("/caf\xe9.txt"), QByteArray("/r\xe9sum\xe9/notes.md")}) {
        if (name.count('/') > 1) {
            ASSERT_EQ(::mkdir((native + name.left(name.lastIndexOf('/'))).constData(), 0755), 0);
        }
        const int fd = ::open((native + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, name.constData(), name.size()), name.size());
        ::close(fd);
    }
    ASSERT_EQ(::close(::open((native + "/sub/ignored.bin").constData(), O_WRONLY | O_CREAT, 0644)), 0);

    const FolderImportResult outcome = LibraryService(library.db(), library.paths()).import_folder(folder);
    ASSERT_EQ(outcome.results.size(), 1);
    EXPECT_EQ(outcome.results[0].title, "plain");
    const QString reason = QStringLiteral(": The file name is not valid UTF-8; rename the file to import it.");
    EXPECT_EQ(outcome.errors, QStringList({QString::fromUtf8("caf\uFFFD.txt") + reason, "notes.md" + reason}));
    // Qt cannot name these to remove them with the temporary folder.
    ::unlink((native + "/caf\xe9.txt").constData());
    ::unlink((native + "/r\xe9sum\xe9/notes.md").constData());
    ::rmdir((native + "/r\xe9sum\xe9").constData());
}

TEST(RealFileImportTest, ManagedCopiesFitWheneverTheirFinalNameFits) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    // The managed name adds 13 bytes ("{12 hex}-"); 242 bytes is the longest name whose copy fits in 255.
    for (const int length : {221, 235, 242}) {
        const QString name = QString(length - 4, QLatin1Char('a')) + QStringLiteral(".txt");
        const QString path = library.write_file(QStringLiteral("long/") + name, QByteArray::number(length));
        const qint64 id = service.import_document(path, true).id;
        const QString stored = service.document(id)->text(QStringLiteral("source_path"));
        EXPECT_EQ(QFileInfo(stored).fileName().toUtf8().size(), length + 13);
        EXPECT_EQ(QFile(stored).size(), QByteArray::number(length).size()) << length;
    }
    EXPECT_EQ(QDir(library.paths().managed_documents()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(RealFileImportTest, ACopyOnAFullDiskSaysSo) {
    TempLibrary library;
    const QString source = library.write_file(QStringLiteral("big.txt"), QByteArray(3 << 20, 'x'));
    // The kernel's full disk: every write fails as on a file system without room.
    EXPECT_EQ(failure_of([&] { copy_file_contents(source, QStringLiteral("/dev/full")); }),
              QStringLiteral("No space left on device"));
    EXPECT_EQ(failure_of([&] { copy_file_keeping_time(source, library.path("missing-folder/big.txt")); }),
              QStringLiteral("Could not copy big.txt into the library: No such file or directory"));
}

TEST(RealFileImportTest, SweepRemovesWhatKilledImportsLeftAndNothingReferenced) {
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    const QDir managed(library.paths().managed_documents());
    const qint64 kept_id = service.import_document(library.write_file(QStringLiteral("kept.txt"), "kept"), true).id;
    const QString kept = QFileInfo(service.document(kept_id)->text(QStringLiteral("source_path"))).fileName();
    // An in-place document whose file happens to lie in the managed folder is referenced by its path.
    const QString in_place_bytes = QStringLiteral("placed by hand");
    const QString in_place = library.write_file(
        "data/managed-library/" +
            LibraryService::managed_name(
                LibraryService::file_sha256(library.write_file("scratch.txt", in_place_bytes.toUtf8())), "placed.txt"),
        in_place_bytes.toUtf8());
    service.import_document(in_place);

    // A copy made by an import killed before its commit, and the temporary of one killed during the copy.
    const QString orphan_source = library.write_file(QStringLiteral("orphan.txt"), "never committed");
    const QString orphan = LibraryService::managed_name(LibraryService::file_sha256(orphan_source), "orphan.txt");
    QFile::copy(orphan_source, managed.filePath(orphan));
    library.write_file("data/managed-library/" + TEMPORARY_PREFIX + "0123456789abcdef.partial", "half");
    // The user's own files: one named like a copy whose bytes do not match the name, one named otherwise.
    library.write_file(QStringLiteral("data/managed-library/0123456789ab-lookalike.txt"), "mine");
    library.write_file(QStringLiteral("data/managed-library/notes.txt"), "mine");

    EXPECT_EQ(service.sweep_stale_copies(), 2);
    QStringList expected = {kept, QFileInfo(in_place).fileName(), "0123456789ab-lookalike.txt", "notes.txt"};
    expected.sort();
    EXPECT_EQ(managed.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(service.sweep_stale_copies(), 0);
}

}  // namespace
