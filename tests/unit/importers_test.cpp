#include "config/errors.h"
#include "importers/docx_importer.h"
#include "importers/epub_importer.h"
#include "importers/html_importer.h"
#include "importers/importer_registry.h"
#include "importers/pdf_importer.h"
#include "importers/plain_text_importer.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "temp_library.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace quorel;
using quorel::testing::fixture;

namespace {

QString importers_fixture(const char* name) { return fixture(QStringLiteral("importers/") + QLatin1String(name)); }

// Runs a parse that must fail and returns its message.
using quorel::testing::failure_of;

class Files {
public:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace

TEST(ImporterRegistryTest, ListsExtensionsInRegistryOrder) {
    const ImporterRegistry registry;
    EXPECT_EQ(registry.supported_extensions(),
              QStringList({".pdf", ".docx", ".html", ".htm", ".txt", ".md", ".markdown", ".epub"}));
}

TEST(ImporterRegistryTest, ChoosesByLastExtensionIgnoringCase) {
    const ImporterRegistry registry;
    struct Case {
        const char* name;
        const std::type_info& type;
    };
    const Case cases[] = {
        {"scan.PDF", typeid(PdfImporter)},
        {"notes/NOTES.MD", typeid(PlainTextImporter)},
        {"a.tar.docx", typeid(DocxImporter)},
        {"page.Htm", typeid(HtmlImporter)},
        {"book.epub", typeid(EpubImporter)},
        {"x.markdown", typeid(PlainTextImporter)},
        {"/tmp/dir.pdf/plain.txt", typeid(PlainTextImporter)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeid(registry.importer_for(QString::fromUtf8(c.name))), c.type) << c.name;
    }
}

TEST(ImporterRegistryTest, RejectsUnsupportedAndMissingExtensions) {
    const ImporterRegistry registry;
    const std::pair<const char*, const char*> cases[] = {
        {"readme", "Unsupported document type: no extension"},
        {"archive.ZIP", "Unsupported document type: .zip"},
        {".bashrc", "Unsupported document type: no extension"},
        {"trailing.", "Unsupported document type: no extension"},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(failure_of([&] { registry.importer_for(QString::fromUtf8(name)); }), QString::fromUtf8(message))
            << name;
    }
}

TEST(PlainTextImporterTest, DecodesUtf8DropsBomAndReplacesBadBytes) {
    Files files;
    const PlainTextImporter importer;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        const char* kind;
        const char* title;
    };
    const Case cases[] = {
        {"bom.txt", QByteArray("\xEF\xBB\xBFOrig\xC3\xA8ne"), QString::fromUtf8("Origène"), "Text", "bom"},
        {"stray.txt",
         QByteArray("a\xFF"
                    "b"),
         QStringLiteral("a\uFFFDb"), "Text", "stray"},
        {"NOTES.MD", QByteArray("# Heading\n\n*kept* as source\n"), QStringLiteral("# Heading\n\n*kept* as source\n"),
         "Markdown", "NOTES"},
        {"Confessions.vol1.markdown", QByteArray("x"), QStringLiteral("x"), "Markdown", "Confessions.vol1"},
        {"empty.txt", QByteArray(), QString(), "Text", "empty"},
    };
    for (const Case& c : cases) {
        const ImportResult result = importer.parse(files.write(QString::fromUtf8(c.name), c.bytes));
        ASSERT_EQ(result.pages.size(), 1) << c.name;
        EXPECT_EQ(result.pages[0].text, c.text) << c.name;
        EXPECT_FALSE(result.pages[0].page_number.has_value());
        EXPECT_EQ(result.document_type, QString::fromUtf8(c.kind)) << c.name;
        EXPECT_EQ(result.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_FALSE(result.page_count.has_value());
    }
}

TEST(PlainTextImporterTest, RefusesBinaryData) {
    Files files;
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    EXPECT_EQ(failure_of([&] { PlainTextImporter().parse(files.write("image.txt", png)); }),
              "This file contains binary data and cannot be read as UTF-8 text.");
}

TEST(HtmlImporterTest, JoinsTrimmedTextPiecesAndTakesFirstTitle) {
    Files files;
    const QByteArray html(
        "<!DOCTYPE html><html><head><title>  The Creed  </title><title>Second</title>"
        "<style>p { color: red }</style><script>var hidden = 1;</script></head>"
        "<body><h1>We believe</h1>\n<p>  in one God,<br>the Father <b>almighty</b></p><!-- a comment -->"
        "<p>   </p><div>caf\xC3\xA9 \xFF</div></body></html>");
    const ImportResult result = HtmlImporter().parse(files.write("creed.html", html));
    EXPECT_EQ(result.title, "The Creed");
    EXPECT_EQ(result.document_type, "HTML");
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages[0].text, QString::fromUtf8("The Creed\nSecond\nWe believe\nin one God,\nthe Father\n"
                                                      "almighty\ncafé \xEF\xBF\xBD"));
}

TEST(HtmlImporterTest, TitleRules) {
    Files files;
    struct Case {
        const char* name;
        const char* html;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"empty_title.html", "<html><head><title></title></head><body>Body</body></html>", "", "Body"},
        {"no_title.htm", "<p>Only a paragraph</p>", "no_title", "Only a paragraph"},
        {"nothing.html", "", "nothing", ""},
        {"unclosed.html", "<div><p>open <b>tags", "unclosed", "open\ntags"},
    };
    for (const Case& c : cases) {
        const ImportResult result = HtmlImporter().parse(files.write(c.name, c.html));
        EXPECT_EQ(result.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(result.pages.at(0).text, QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(HtmlImporterTest, SurvivesDeeplyNestedMarkup) {
    Files files;
    QByteArray html;
    for (int i = 0; i < 3000; ++i) {
        html += "<div>";
    }
    html += "deep";
    const ImportResult result = HtmlImporter().parse(files.write("deep.html", html));
    EXPECT_EQ(result.pages.at(0).text, "deep");
}

TEST(HtmlImporterTest, RealDocumentationPage) {
    const QString path = QStringLiteral("/usr/share/doc/base-passwd/users-and-groups.html");
    if (!QFileInfo::exists(path)) {
        GTEST_SKIP() << "base-passwd documentation not installed";
    }
    const ImportResult result = HtmlImporter().parse(path);
    EXPECT_FALSE(result.title.isEmpty());
    EXPECT_TRUE(result.pages.at(0).text.startsWith(result.title));
    EXPECT_TRUE(result.pages.at(0).text.contains(QStringLiteral("root")));
    EXPECT_FALSE(result.pages.at(0).text.contains(QStringLiteral("<body")));
}

TEST(DocxImporterTest, ReadsBodyParagraphsAndCoreProperties) {
    const ImportResult result = DocxImporter().parse(importers_fixture("city_of_god_draft.docx"));
    EXPECT_EQ(result.title, "The City of God");
    EXPECT_EQ(result.document_type, "DOCX");
    EXPECT_EQ(result.metadata.value("author"), "Augustine of Hippo");
    EXPECT_EQ(result.metadata.value("title"), "The City of God");
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_FALSE(result.pages[0].page_number.has_value());
    // Blank paragraphs dropped, tables and text boxes not read, kept paragraphs not trimmed.
    EXPECT_EQ(result.pages[0].text, "First paragraph\n\nSecond linked\ttext\n\n  Kept as written  ");
}

TEST(DocxImporterTest, FallsBackToFileNameAndAllowsNoParagraphs) {
    const ImportResult untitled = DocxImporter().parse(importers_fixture("untitled.docx"));
    EXPECT_EQ(untitled.title, "untitled");
    EXPECT_EQ(untitled.metadata.value("author"), "");
    EXPECT_EQ(untitled.pages.at(0).text, "Only text");

    const ImportResult table_only = DocxImporter().parse(importers_fixture("table_only.docx"));
    ASSERT_EQ(table_only.pages.size(), 1);
    EXPECT_EQ(table_only.pages[0].text, "");
}

TEST(EpubImporterTest, ReadsSpineItemsAndFirstTitle) {
    const ImportResult result = EpubImporter().parse(importers_fixture("letters.epub"));
    EXPECT_EQ(result.title, "Letters to Friends");
    EXPECT_EQ(result.document_type, "EPUB");
    EXPECT_FALSE(result.page_count.has_value());
    ASSERT_EQ(result.pages.size(), 2);
    EXPECT_EQ(result.pages[0].text, "Chapter One\nLetter I\nTo Heliodorus,\n greetings.");
    EXPECT_EQ(result.pages[1].text, "Chapter Two\nTo\nNepotian");
    EXPECT_FALSE(result.pages[0].page_number.has_value());

    EXPECT_EQ(EpubImporter().parse(importers_fixture("untitled.epub")).title, "untitled");
}

TEST(ImportersTest, BrokenContainersFailWithClearMessages) {
    Files files;
    const QString zero = files.write("zero.docx", {});
    const QString zero_epub = files.write("zero.epub", {});
    const QString pdf_as_epub = files.write("book.epub", QByteArray("%PDF-1.4\n%%EOF\n"));
    struct Case {
        const DocumentImporter& importer;
        QString path;
        const char* message;
    };
    const DocxImporter docx;
    const EpubImporter epub;
    const Case cases[] = {
        {docx, importers_fixture("zip_without_document.docx"),
         "Unable to read DOCX: the file has no word/document.xml part."},
        {docx, importers_fixture("broken_xml.docx"),
         "Unable to read DOCX: Start-end tags mismatch in word/document.xml."},
        {docx, zero, "Unable to read DOCX: Not a zip archive."},
        {epub, importers_fixture("no_package.epub"),
         "Unable to read EPUB: the package document OEBPS/content.opf is missing."},
        {epub, importers_fixture("no_container.epub"), "Unable to read EPUB: the file has no META-INF/container.xml."},
        {epub, zero_epub, "Unable to read EPUB: Not a zip archive."},
        {epub, pdf_as_epub, "Unable to read EPUB: Not a zip archive."},
        {epub, importers_fixture("city_of_god_draft.docx"),
         "Unable to read EPUB: the file has no META-INF/container.xml."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure_of([&] { c.importer.parse(c.path); }), QString::fromUtf8(c.message)) << c.path.toStdString();
    }
}

TEST(PdfImporterTest, ExtractsPagesTitleAndAuthor) {
    const ImportResult result = PdfImporter().parse(importers_fixture("on_the_incarnation.pdf"));
    EXPECT_EQ(result.title, "On the Incarnation");
    EXPECT_EQ(result.document_type, "PDF");
    EXPECT_EQ(result.metadata.value("author"), "Athanasius of Alexandria");
    EXPECT_EQ(result.page_count, 2);
    ASSERT_EQ(result.pages.size(), 2);
    EXPECT_EQ(result.pages[0].page_number, 1);
    EXPECT_EQ(result.pages[1].page_number, 2);
    EXPECT_EQ(result.pages[0].text.trimmed(),
              "In the beginning was the Word\nand the Word was with God, and the Word was God.");
    EXPECT_EQ(result.pages[1].text.trimmed(), "Grace and peace to you\nfrom God our Father and the Lord Jesus Christ.");
    EXPECT_FALSE(result.ocr_suspected);
    EXPECT_TRUE(result.warnings.isEmpty());

    const ImportResult untitled = PdfImporter().parse(importers_fixture("Confessions.vol1.pdf"));
    EXPECT_EQ(untitled.title, "Confessions.vol1");
    EXPECT_EQ(untitled.metadata.value("author"), "");
}

TEST(PdfImporterTest, FlagsTooLittleTextAgainstTheLargerThreshold) {
    struct Case {
        const char* name;
        int pages;
        bool flagged;
    };
    const Case cases[] = {
        {"sparse_10_pages_150.pdf", 10, true},                               // 150 < 200
        {"sparse_10_pages_199.pdf", 10, true},                               // 199 < 200
        {"sparse_10_pages_200.pdf", 10, false},                              // 200 is enough
        {"sparse_2_pages_85.pdf", 2, false},                                 // the floor is 80, not 40
        {"sparse_2_pages_79.pdf", 2, true},     {"no_pages.pdf", 0, false},  // nothing to judge
    };
    for (const Case& c : cases) {
        const ImportResult result = PdfImporter().parse(importers_fixture(c.name));
        EXPECT_EQ(result.page_count, c.pages) << c.name;
        EXPECT_EQ(result.ocr_suspected, c.flagged) << c.name;
        EXPECT_EQ(result.warnings,
                  c.flagged ? QStringList{"Little usable text was found; this PDF may require OCR."} : QStringList{})
            << c.name;
    }
}

TEST(PdfImporterTest, PasswordsAndBrokenFiles) {
    Files files;
    EXPECT_EQ(failure_of([] { PdfImporter().parse(importers_fixture("encrypted.pdf")); }),
              "This PDF is encrypted and requires a password.");
    // Encrypted with an empty user password: opens like any other.
    EXPECT_EQ(PdfImporter().parse(importers_fixture("owner_password_only.pdf")).pages.size(), 2);

    const QString cases[] = {importers_fixture("not_a_pdf.pdf"), importers_fixture("truncated.pdf"),
                             files.write("zero.pdf", {}), importers_fixture("letters.epub")};
    for (const QString& path : cases) {
        const QString message = failure_of([&] { PdfImporter().parse(path); });
        EXPECT_TRUE(message.startsWith("Unable to open PDF: ")) << message.toStdString();
        EXPECT_GT(message.size(), QStringLiteral("Unable to open PDF: ").size()) << path.toStdString();
    }
}

TEST(PdfImporterTest, RealManualEndToEnd) {
    const QString path = QStringLiteral("/usr/share/R/doc/manual/R-FAQ.pdf");
    if (!QFileInfo::exists(path)) {
        GTEST_SKIP() << "r-doc-pdf not installed";
    }
    const ImportResult result = PdfImporter().parse(path);
    EXPECT_EQ(result.title, "R-FAQ");  // the file carries no title metadata
    EXPECT_EQ(result.page_count, 52);
    ASSERT_EQ(result.pages.size(), 52);
    EXPECT_TRUE(result.pages[0].text.contains(QStringLiteral("R FAQ")));
    EXPECT_FALSE(result.ocr_suspected);
    for (int i = 0; i < result.pages.size(); ++i) {
        EXPECT_EQ(result.pages[i].page_number, i + 1);
    }
}

TEST(ImportersTest, SafeFromTwoThreadsAtOnce) {
    const ImporterRegistry registry;
    const QString pdf = importers_fixture("on_the_incarnation.pdf");
    const QString epub = importers_fixture("letters.epub");
    std::atomic<int> failures{0};
    auto work = [&] {
        for (int i = 0; i < 40; ++i) {
            try {
                if (registry.importer_for(pdf).parse(pdf).pages.size() != 2 ||
                    registry.importer_for(epub).parse(epub).pages.size() != 2) {
                    ++failures;
                }
                failure_of([&] { registry.importer_for(pdf).parse(importers_fixture("encrypted.pdf")); });
            } catch (...) {
                ++failures;
            }
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ImportersTest, DamagedFilesFailCleanly) {
    // Truncations and flipped bytes of every container fixture: each parse either succeeds or fails with a
    // message; nothing else escapes and nothing crashes.
    Files files;
    const ImporterRegistry registry;
    const char* sources[] = {"on_the_incarnation.pdf", "sparse_2_pages_85.pdf", "city_of_god_draft.docx",
                             "letters.epub"};
    int failures = 0;
    int parsed = 0;
    for (const char* name : sources) {
        QFile source(importers_fixture(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        const QString extension = QFileInfo(QString::fromUtf8(name)).suffix();
        QList<QByteArray> variants;
        for (int i = 1; i <= 8; ++i) {
            variants.append(original.left(original.size() * i / 9));
        }
        for (int i = 0; i < 24; ++i) {
            QByteArray damaged = original;
            const qsizetype at = (static_cast<qsizetype>(i) * 7919) % damaged.size();
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
            damaged[(at * 31 + 17) % damaged.size()] = '\xFF';
            variants.append(damaged);
        }
        for (int v = 0; v < variants.size(); ++v) {
            const QString path = files.write(QStringLiteral("damaged_%1.%2").arg(v).arg(extension), variants[v]);
            try {
                registry.importer_for(path).parse(path);
                ++parsed;
            } catch (const InvalidInput& error) {
                EXPECT_FALSE(error.message().isEmpty());
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(parsed, 0);
}
