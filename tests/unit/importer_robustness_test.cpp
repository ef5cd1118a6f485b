// Mutation tests of the document import path: every damaged or hostile variant of a valid file must either import
// or fail with InvalidInput, and a failed import must leave no rows and no managed copy behind.
#include "config/errors.h"
#include "importers/pdf_importer.h"
#include "pdf_bytes.h"
#include "services/library_service.h"
#include "temp_library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <typeinfo>

using namespace quorel;
using quorel::testing::fixture;
using quorel::testing::pdf_of;
using quorel::testing::pdf_stream;
using quorel::testing::TempLibrary;

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

QString importers_fixture(const char* name) { return fixture(QStringLiteral("importers/") + QLatin1String(name)); }

// The entries of a ZIP archive in archive order.
Entries read_zip(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        throw std::runtime_error("cannot open zip " + path.toStdString());
    }
    Entries entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        QByteArray data(static_cast<qsizetype>(stat.size), '\0');
        if (!file || zip_fread(file, data.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
            throw std::runtime_error("cannot read zip entry");
        }
        zip_fclose(file);
        entries.append({QString::fromUtf8(stat.name), data});
    }
    zip_discard(archive);
    return entries;
}

// A new ZIP archive holding `entries`; stored uncompressed when `store` is set.
QByteArray write_zip(const QString& scratch, const Entries& entries, bool store = false) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(scratch).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        throw std::runtime_error("cannot create zip");
    }
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add zip entry");
        }
        if (store) {
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("cannot write zip");
    }
    if (entries.isEmpty()) {
        // libzip writes no file for an empty archive: this is its end-of-directory record alone.
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    }
    QByteArray bytes = read_bytes(scratch);
    QFile::remove(scratch);
    return bytes;
}

quint16 le16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | (static_cast<quint8>(bytes[at + 1]) << 8));
}

void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Makes the headers of entry `name` claim an uncompressed size of `claimed` bytes (the data stays as it is).
QByteArray claim_size(QByteArray zip, const QByteArray& name, quint32 claimed) {
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
        if (zip.mid(at + 30, le16(zip, at + 26)) == name) {
            put32(zip, at + 22, claimed);
        }
    }
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (zip.mid(at + 46, le16(zip, at + 28)) == name) {
            put32(zip, at + 24, claimed);
        }
    }
    return zip;
}

// Renames entry `from` to `to` (same length) in the headers, which can give an archive two entries of one name.
QByteArray patch_name(QByteArray zip, const QByteArray& from, const QByteArray& to) {
    for (qsizetype at = zip.indexOf(from); at >= 0; at = zip.indexOf(from, at + from.size())) {
        zip.replace(at, from.size(), to);
    }
    return zip;
}

// One page whose content draws form 5; forms 5 to 5 + levels - 1 each draw the next one `fan_out` times, and the
// last one draws `leaf`. A file of a few kilobytes that asks for fan_out^levels runs of the leaf. With
// `next_page` a second, ordinary page follows showing that text.
QByteArray pdf_form_bomb(int levels, int fan_out, const QByteArray& leaf, const QByteArray& next_page = {}) {
    const QByteArray next = QByteArray::number(5 + levels);
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        next_page.isEmpty() ? QByteArray("<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
                            : "<< /Type /Pages /Kids [3 0 R " + next + " 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 5 0 R >> >> /Contents 4 "
        "0 R >>",
        pdf_stream({}, "/X Do"),
    };
    const QByteArray font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    for (int level = 0; level < levels; ++level) {
        const QByteArray form = "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " + font;
        if (level + 1 < levels) {
            objects.append(pdf_stream(form + " /XObject << /X " + QByteArray::number(6 + level) + " 0 R >> >>",
                                      QByteArray("/X Do ").repeated(fan_out)));
        } else {
            objects.append(pdf_stream(form + " >>", leaf));
        }
    }
    if (!next_page.isEmpty()) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + font + " >> /Contents " +
                       QByteArray::number(6 + levels) + " 0 R >>");
        objects.append(pdf_stream({}, "BT /F1 12 Tf 72 720 Td (" + next_page + ") Tj ET"));
    }
    return pdf_of(objects);
}

// A page tree `depth` levels deep with one page at the bottom.
QByteArray deep_page_tree(int depth) {
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0; level < depth; ++level) {
        const QByteArray parent = level == 0 ? QByteArray() : " /Parent " + QByteArray::number(level + 1) + " 0 R";
        objects.append("<< /Type /Pages /Kids [" + QByteArray::number(level + 3) + " 0 R] /Count 1" + parent + " >>");
    }
    objects.append("<< /Type /Page /Parent " + QByteArray::number(depth + 1) + " 0 R /MediaBox [0 0 612 792] >>");
    return pdf_of(objects);
}

struct Variant {
    QString label;
    QByteArray bytes;
};

// Byte-level damage: truncations, bit flips and overwritten runs at seeded random places.
void add_byte_mutations(QList<Variant>& out, const QString& base, const QByteArray& original, quint32 seed,
                        int truncations, int flips, int runs) {
    QRandomGenerator rng(seed);
    const qsizetype size = original.size();
    for (int i = 0; i < truncations; ++i) {
        // Evenly spread cuts plus the ends, so the header, the body and the trailer are all cut somewhere.
        qsizetype cut =
            i == 0 ? 0
                   : (i == 1 ? size - 1 : size * i / truncations + rng.bounded(qMax<qint64>(1, size / truncations)));
        cut = qBound<qsizetype>(0, cut, size - 1);
        out.append({QStringLiteral("%1 truncated at %2").arg(base).arg(cut), original.left(cut)});
    }
    for (int i = 0; i < flips; ++i) {
        QByteArray bytes = original;
        const int count = 1 + static_cast<int>(rng.bounded(8));
        QStringList where;
        for (int k = 0; k < count; ++k) {
            const qsizetype at = static_cast<qsizetype>(rng.bounded(static_cast<quint32>(size)));
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << rng.bounded(8)));
            where.append(QString::number(at));
        }
        out.append({QStringLiteral("%1 bits flipped at %2").arg(base, where.join(',')), bytes});
    }
    for (int i = 0; i < runs; ++i) {
        QByteArray bytes = original;
        const qsizetype at = static_cast<qsizetype>(rng.bounded(static_cast<quint32>(size)));
        const qsizetype length = qMin<qsizetype>(size - at, 1 + rng.bounded(256));
        const int style = i % 3;
        for (qsizetype k = at; k < at + length; ++k) {
            bytes[k] = style == 0 ? '\0' : (style == 1 ? '\xFF' : static_cast<char>(rng.bounded(256)));
        }
        out.append({QStringLiteral("%1 run of %2 bytes overwritten at %3").arg(base).arg(length).arg(at), bytes});
    }
}

// Text-level damage of one XML or HTML part: cuts, flips and overwritten runs that keep the container intact.
QList<QByteArray> damaged_parts(const QByteArray& part, quint32 seed, int count) {
    QRandomGenerator rng(seed);
    QList<QByteArray> out;
    const quint32 size = static_cast<quint32>(qMax<qsizetype>(1, part.size()));
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = part;
        switch (i % 4) {
            case 0:
                bytes.truncate(rng.bounded(size));
                break;
            case 1:
                for (int k = 0; k < 3; ++k) {
                    const qsizetype at = rng.bounded(size);
                    if (at < bytes.size()) {
                        bytes[at] = static_cast<char>(bytes[at] ^ (1 << rng.bounded(8)));
                    }
                }
                break;
            case 2: {
                const char specials[] = {'<', '>', '&', '"', '\0', '\xFF', '/', '='};
                const qsizetype at = rng.bounded(size);
                if (at < bytes.size()) {
                    bytes[at] = specials[rng.bounded(static_cast<quint32>(sizeof specials))];
                }
                break;
            }
            default: {
                const qsizetype at = rng.bounded(size);
                bytes.insert(at, part.mid(rng.bounded(size), 1 + rng.bounded(64)));
                break;
            }
        }
        out.append(bytes);
    }
    return out;
}

Entries without(Entries entries, const QString& name) {
    entries.removeIf([&](const auto& entry) { return entry.first == name; });
    return entries;
}

Entries replaced(Entries entries, const QString& name, const QByteArray& data) {
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = data;
            return entries;
        }
    }
    entries.append({name, data});
    return entries;
}

Entries renamed(Entries entries, const QString& from, const QString& to) {
    for (auto& entry : entries) {
        if (entry.first == from) {
            entry.first = to;
        }
    }
    return entries;
}

QByteArray nested(const char* open, const char* close, int depth, const QByteArray& inner) {
    QByteArray out;
    out.reserve((std::strlen(open) + std::strlen(close)) * depth + inner.size());
    for (int i = 0; i < depth; ++i) {
        out += open;
    }
    out += inner;
    for (int i = 0; i < depth; ++i) {
        out += close;
    }
    return out;
}

const QByteArray W_NS = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

QByteArray docx_body(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + W_NS + "><w:body>" + body +
           "</w:body></w:document>";
}

QByteArray container_for(const QByteArray& package_path) {
    return "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"" +
           package_path + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

QByteArray package_with(const QByteArray& manifest, const QByteArray& spine, const QByteArray& metadata = {}) {
    return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
           metadata + "</metadata><manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>";
}

// Imports every variant through the library service and checks the all-or-nothing rule after each one.
class Harness {
public:
    Harness() : service_(library_.db(), library_.paths()) {}

    void run(const QList<Variant>& variants, const QString& extension) {
        int number = 0;
        for (const Variant& variant : variants) {
            ++number;
            SCOPED_TRACE(variant.label.toStdString());
            const QString path = library_.write_file(
                QStringLiteral("in/v%1-%2%3").arg(serial_++).arg(number).arg(extension), variant.bytes);
            const bool copy = number % 3 == 0;
            QElapsedTimer timer;
            timer.start();
            std::optional<qint64> imported;
            try {
                imported =
                    service_.import_document(path, copy, QStringLiteral("fuzz"), QStringLiteral("robustness")).id;
                ++successes_;
            } catch (const InvalidInput& error) {
                ++failures_;
                EXPECT_FALSE(error.message().isEmpty());
                // Set QUOREL_SHOW_REFUSALS to read every refusal message.
                if (qEnvironmentVariableIsSet("QUOREL_SHOW_REFUSALS")) {
                    std::cout << "  refused: " << error.message().toStdString() << "\n";
                }
            } catch (const std::exception& error) {
                ADD_FAILURE() << "threw " << typeid(error).name() << ": " << error.what();
            } catch (...) {
                ADD_FAILURE() << "threw something that is not a std::exception";
            }
            const qint64 elapsed = timer.elapsed();
            if (elapsed > slowest_) {
                slowest_ = elapsed;
                slowest_label_ = variant.label;
            }
            if (imported) {
                EXPECT_EQ(count("documents"), 1);
                EXPECT_EQ(count("document_chunks"), count("search_index"));
                EXPECT_EQ(library_.db()
                              .one(QStringLiteral("SELECT indexing_status FROM documents"))
                              ->text(QStringLiteral("indexing_status")),
                          QStringLiteral("complete"));
                EXPECT_EQ(managed_files().size(), copy ? 1 : 0) << managed_files().join(',').toStdString();
                service_.remove(*imported, true);
            }
            EXPECT_EQ(count("documents"), 0);
            EXPECT_EQ(count("document_chunks"), 0);
            EXPECT_EQ(count("search_index"), 0);
            EXPECT_TRUE(managed_files().isEmpty()) << managed_files().join(',').toStdString();
            QFile::remove(path);
        }
    }

    // The scratch folder for building archives.
    QString scratch(const QString& name) const { return library_.path(QStringLiteral("scratch-") + name); }

    int successes() const { return successes_; }
    int failures() const { return failures_; }
    void report(const char* what) const {
        std::cout << what << ": " << successes_ << " imported, " << failures_ << " refused; slowest " << slowest_
                  << " ms (" << slowest_label_.toStdString() << ")\n";
    }

private:
    qint64 count(const char* table) {
        return library_.db()
            .one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            ->integer(QStringLiteral("n"));
    }
    QStringList managed_files() {
        return QDir(library_.paths().managed_documents())
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    TempLibrary library_;
    LibraryService service_;
    int serial_ = 0;
    int successes_ = 0;
    int failures_ = 0;
    qint64 slowest_ = 0;
    QString slowest_label_;
};

}  // namespace

TEST(ImporterRobustnessTest, DamagedPdfFilesImportOrFailCleanly) {
    Harness harness;
    QList<Variant> variants;
    const std::pair<const char*, quint32> sources[] = {{"on_the_incarnation.pdf", 11}, {"encrypted.pdf", 12}};
    for (const auto& [name, seed] : sources) {
        const QByteArray original = read_bytes(importers_fixture(name));
        add_byte_mutations(variants, QString::fromLatin1(name), original, seed, 24, 30, 12);
    }
    const QByteArray header = "%PDF-1.4\n";
    const QByteArray hostile[] = {
        QByteArray(),
        header,
        header + "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n",
        // A page tree that is its own child, and one that claims a huge page count.
        header +
            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [2 0 R] /Count 1 >> "
            "endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
        header +
            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] /Count "
            "2147483647 >> endobj\n3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 1e30 1e30] >> "
            "endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
        // A content stream with a lying length, an unbalanced operator soup and a start pointer past the end.
        header +
            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> "
            "endobj\n3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >> endobj\n"
            "4 0 obj << /Length 999999999 >> stream\nBT /F1 12 Tf ( unclosed Tj ET q q q Q Q Q Q Q ] >> "
            "endstream endobj\ntrailer << /Root 1 0 R >>\nstartxref\n999999999\n%%EOF\n",
        header + QByteArray(100000, '['),
        header + QByteArray(100000, '<'),
        header + "trailer << /Root 1 0 R /Encrypt << /Filter /Standard /V 99 /R 99 >> >>\n%%EOF\n",
        // A form that draws itself.
        pdf_form_bomb(1, 3, "/X Do").replace("/Resources << /Font", "/Resources << /XObject << /X 5 0 R >> /Font"),
        // Deep nesting: arrays, dictionaries, a page tree and saved graphics states.
        pdf_of({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /A " + QByteArray(100000, '[') +
                    QByteArray(100000, ']') + " /D " + QByteArray("<< /D ").repeated(50000) +
                    QByteArray(">>").repeated(50000) + " >>"}),
        deep_page_tree(5000),
        pdf_of(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
             pdf_stream({}, QByteArray("q ").repeated(100000) + "BT (x) Tj ET" + QByteArray(" Q").repeated(100000))}),
        // A tiling pattern with a tiny step over a huge page.
        pdf_of({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /Resources << /Pattern << /P 5 0 R >> >> "
                "/Contents 4 0 R >>",
                pdf_stream({}, "/Pattern cs /P scn 0 0 14400 14400 re f"),
                pdf_stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.01 0.01] /XStep 0.01 /YStep 0.01 "
                           "/Resources << >>",
                           "0 0 0.005 0.005 re f")}),
    };
    int number = 0;
    for (const QByteArray& bytes : hostile) {
        variants.append({QStringLiteral("hand-made PDF %1").arg(++number), bytes});
    }
    harness.run(variants, QStringLiteral(".pdf"));
    harness.report("PDF");
    EXPECT_GT(harness.successes(), 0);
    EXPECT_GT(harness.failures(), 0);
}

TEST(ImporterRobustnessTest, DamagedDocxFilesImportOrFailCleanly) {
    Harness harness;
    QList<Variant> variants;
    const QString source = importers_fixture("city_of_god_draft.docx");
    const QByteArray original = read_bytes(source);
    add_byte_mutations(variants, QStringLiteral("docx"), original, 21, 20, 24, 10);

    const Entries entries = read_zip(source);
    const QString document = QStringLiteral("word/document.xml");
    const QString core = QStringLiteral("docProps/core.xml");
    QByteArray document_xml;
    QByteArray core_xml;
    for (const auto& [name, data] : entries) {
        if (name == document) {
            document_xml = data;
        } else if (name == core) {
            core_xml = data;
        }
    }
    ASSERT_FALSE(document_xml.isEmpty());
    ASSERT_FALSE(core_xml.isEmpty());

    QList<QPair<QString, Entries>> archives = {
        {"no word/document.xml", without(entries, document)},
        {"document.xml renamed", renamed(entries, document, "word/Document.xml")},
        {"document.xml moved into a folder", renamed(entries, document, "word/document.xml/x")},
        {"no core properties", without(entries, core)},
        {"no entries at all", {}},
        {"empty document.xml", replaced(entries, document, {})},
        {"document.xml not XML", replaced(entries, document, "\x89PNG\r\n\x1a\n")},
        {"wrong root element", replaced(entries, document, "<w:settings " + W_NS + "><w:body/></w:settings>")},
        {"document without body", replaced(entries, document, "<w:document " + W_NS + "/>")},
        {"core.xml not well formed", replaced(entries, core, "<cp:coreProperties><dc:title>x</dc:title")},
        {"core.xml without root", replaced(entries, core, "<!-- only a comment -->")},
        {"deep runs", replaced(entries, document,
                               docx_body("<w:p>" + nested("<w:r>", "</w:r>", 3000, "<w:t>deep</w:t>") + "</w:p>"))},
        {"deep unknown elements",
         replaced(entries, document, docx_body(nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 2000, "")))},
        {"huge attribute", replaced(entries, document,
                                    docx_body("<w:p w:rsidR=\"" + QByteArray(2 * 1024 * 1024, 'A') +
                                              "\"><w:r><w:t>x</w:t></w:r></w:p>"))},
        {"many paragraphs",
         replaced(entries, document, docx_body(QByteArray("<w:p><w:r><w:t>word </w:t></w:r></w:p>").repeated(20000)))},
        {"entity expansion",
         replaced(entries, document,
                  "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]><w:document " +
                      W_NS + "><w:body><w:p><w:r><w:t>&c;&c;&c;</w:t></w:r></w:p></w:body></w:document>")},
        {"undeclared prefixes and stray text",
         replaced(entries, document, "<document><body>text<p><x:t>a</x:t><t>b</t></p>\xC0\x80</body></document>")},
        {"UTF-16 document", replaced(entries, document, QByteArray("\xFF\xFE<\0d\0o\0c\0u\0m\0e\0n\0t\0/\0>\0", 24))},
    };
    int seed = 100;
    for (const QByteArray& part : damaged_parts(document_xml, 22, 24)) {
        archives.append({QStringLiteral("damaged document.xml %1").arg(++seed), replaced(entries, document, part)});
    }
    for (const QByteArray& part : damaged_parts(core_xml, 23, 8)) {
        archives.append({QStringLiteral("damaged core.xml %1").arg(++seed), replaced(entries, core, part)});
    }
    for (const auto& [label, archive] : archives) {
        variants.append({label, write_zip(harness.scratch("docx.zip"), archive)});
    }
    // Headers that claim a huge inflated size for a small entry, and one that claims less than it holds.
    const QByteArray stored = write_zip(harness.scratch("docx.zip"), entries, true);
    variants.append({"claims 4 GiB", claim_size(stored, document.toUtf8(), 0xFFFFFFF0u)});
    variants.append({"claims 100 MiB", claim_size(stored, document.toUtf8(), 100u * 1024 * 1024)});
    variants.append({"claims 10 bytes", claim_size(stored, document.toUtf8(), 10)});
    // A real bomb: 40 MiB of markup in a few tens of kilobytes.
    variants.append({"document.xml inflating 1000-fold",
                     write_zip(harness.scratch("docx.zip"),
                               replaced(entries, document,
                                        docx_body("<w:p><w:r><w:t>" + QByteArray(40 * 1024 * 1024, ' ') +
                                                  "x</w:t></w:r></w:p>")))});
    variants.append({"two entries named word/document.xml",
                     patch_name(write_zip(harness.scratch("docx.zip"),
                                          entries + Entries{{"word/documenX.xml",
                                                             docx_body("<w:p><w:r><w:t>second</w:t></w:r></w:p>")}},
                                          true),
                                "word/documenX.xml", "word/document.xml")});

    harness.run(variants, QStringLiteral(".docx"));
    harness.report("DOCX");
    EXPECT_GT(harness.successes(), 0);
    EXPECT_GT(harness.failures(), 0);
}

TEST(ImporterRobustnessTest, DamagedEpubFilesImportOrFailCleanly) {
    Harness harness;
    QList<Variant> variants;
    const QString source = importers_fixture("letters.epub");
    const QByteArray original = read_bytes(source);
    add_byte_mutations(variants, QStringLiteral("epub"), original, 31, 20, 24, 10);

    const Entries entries = read_zip(source);
    const QString container = QStringLiteral("META-INF/container.xml");
    const QString package = QStringLiteral("OEBPS/content.opf");
    const QString chapter = QStringLiteral("OEBPS/text/chapter1.xhtml");
    QByteArray package_xml;
    QByteArray chapter_xml;
    for (const auto& [name, data] : entries) {
        if (name == package) {
            package_xml = data;
        } else if (name == chapter) {
            chapter_xml = data;
        }
    }
    ASSERT_FALSE(package_xml.isEmpty());
    ASSERT_FALSE(chapter_xml.isEmpty());
    const QByteArray item = "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>";
    const QByteArray chapter_page = "<html><body><p>Alpha</p></body></html>";

    QList<QPair<QString, Entries>> archives = {
        {"no container", without(entries, container)},
        {"container renamed", renamed(entries, container, "META-INF/Container.xml")},
        {"container not well formed", replaced(entries, container, "<container><rootfiles><rootfile full-path=")},
        {"container without rootfile", replaced(entries, container, "<container><rootfiles/></container>")},
        {"container with empty path", replaced(entries, container, container_for(""))},
        {"container pointing at a missing package", replaced(entries, container, container_for("OEBPS/missing.opf"))},
        {"container pointing outside the archive", replaced(entries, container, container_for("../../etc/passwd"))},
        {"container pointing at a folder", replaced(entries, container, container_for("OEBPS/"))},
        {"container pointing at a chapter", replaced(entries, container, container_for(chapter.toUtf8()))},
        {"no package", without(entries, package)},
        {"package not well formed", replaced(entries, package, package_xml.left(package_xml.size() / 2))},
        {"package of the wrong kind", replaced(entries, package, "<html><body/></html>")},
        {"spine pointing at missing items",
         replaced(entries, package, package_with(item, "<itemref idref=\"nothing\"/><itemref idref=\"a\"/>"))},
        {"manifest item without its file",
         replaced(entries, package,
                  package_with(item + "<item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/>",
                               "<itemref idref=\"b\"/>"))},
        {"manifest item outside the archive",
         replaced(entries, package,
                  package_with("<item id=\"x\" href=\"../../../../etc/passwd\" media-type=\"application/xhtml+xml\"/>",
                               "<itemref idref=\"x\"/>"))},
        {"manifest item with odd hrefs",
         replaced(entries, package,
                  package_with("<item id=\"x\" href=\"%ZZ%00#frag\" media-type=\"application/xhtml+xml\"/>"
                               "<item id=\"y\" href=\"\" media-type=\"application/xhtml+xml\"/>"
                               "<item href=\"text/chapter1.xhtml\" media-type=\"application/xhtml+xml\"/>",
                               "<itemref idref=\"x\"/><itemref/>"))},
        {"item that is the package itself",
         replaced(entries, package,
                  package_with("<item id=\"p\" href=\"content.opf\" media-type=\"application/xhtml+xml\"/>",
                               "<itemref idref=\"p\"/>"))},
        {"spine repeating one item",
         replaced(entries, package,
                  package_with("<item id=\"c\" href=\"text/chapter1.xhtml\" media-type=\"application/xhtml+xml\"/>",
                               QByteArray("<itemref idref=\"c\"/>").repeated(500)))},
        {"huge title attribute",
         replaced(entries, package,
                  package_with(item, "<itemref idref=\"a\"/>",
                               "<dc:title id=\"" + QByteArray(2 * 1024 * 1024, 't') + "\">Big</dc:title>"))},
        {"deep metadata",
         replaced(entries, package,
                  package_with(item, "<itemref idref=\"a\"/>", nested("<dc:title><b>", "</b></dc:title>", 3000, "x")))},
        {"chapter deeply nested", replaced(entries, chapter, nested("<div><span>", "</span></div>", 2000, "deep"))},
        {"chapter with unclosed markup", replaced(entries, chapter, "<html><body><p><b><i><table><tr><td><!-- ")},
        {"chapter with NUL and bad bytes", replaced(entries, chapter, QByteArray("<p>a\0b\xFF\xFE\xC0\x80</p>", 14))},
        {"chapter empty", replaced(entries, chapter, {})},
    };
    archives.append(
        {"package with a tiny book", replaced(replaced(entries, package, package_with(item, "<itemref idref=\"a\"/>")),
                                              QStringLiteral("OEBPS/a.xhtml"), chapter_page)});
    int seed = 200;
    for (const QByteArray& part : damaged_parts(package_xml, 32, 24)) {
        archives.append({QStringLiteral("damaged package %1").arg(++seed), replaced(entries, package, part)});
    }
    for (const QByteArray& part : damaged_parts(chapter_xml, 33, 8)) {
        archives.append({QStringLiteral("damaged chapter %1").arg(++seed), replaced(entries, chapter, part)});
    }
    for (const auto& [label, archive] : archives) {
        variants.append({label, write_zip(harness.scratch("epub.zip"), archive)});
    }
    const QByteArray stored = write_zip(harness.scratch("epub.zip"), entries, true);
    variants.append({"package claims 4 GiB", claim_size(stored, package.toUtf8(), 0xFFFFFFF0u)});
    variants.append({"chapter claims 100 MiB", claim_size(stored, chapter.toUtf8(), 100u * 1024 * 1024)});

    harness.run(variants, QStringLiteral(".epub"));
    harness.report("EPUB");
    EXPECT_GT(harness.successes(), 0);
    EXPECT_GT(harness.failures(), 0);
}

TEST(ImporterRobustnessTest, DamagedHtmlAndTextFilesImportOrFailCleanly) {
    struct Source {
        const char* name;
        const char* extension;
        quint32 seed;
    };
    const Source sources[] = {{"sermon.html", ".html", 41}, {"rule.txt", ".txt", 42}, {"outline.md", ".md", 43}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        Harness harness;
        QList<Variant> variants;
        add_byte_mutations(variants, QString::fromLatin1(source.name), read_bytes(importers_fixture(source.name)),
                           source.seed, 16, 20, 10);
        const QByteArray hostile[] = {
            QByteArray(),
            QByteArray("\xEF\xBB\xBF"),
            QByteArray(" \t\r\n\xC2\xA0\xE2\x80\x83\xE3\x80\x80 "),
            QByteArray("\xED\xA0\x80\xED\xB0\x80 lone surrogates \xF4\x90\x80\x80 \xC0\xAF"),
            QByteArray("\xF0\x9F\x95\x8A").repeated(4000),
            QByteArray(5000, 'x') + ' ' + QByteArray("\xE2\x80\x94").repeated(3000),
            nested("<div>", "</div>", 3000, "deep"),
            // Unclosed and deep: each open element is a parse error the parser could record with its whole stack.
            nested("<div>", "", 20000, "deeper"),
            nested("<b><i>", "", 2000, "unclosed"),
            nested("<table><tr><td>", "", 500, "cell"),
            "<p title=\"" + QByteArray(2 * 1024 * 1024, 'q') + "\">attr</p>",
            QByteArray("<title>") + QByteArray(100000, '<'),
            QByteArray("<!--") + QByteArray(100000, '-'),
            QByteArray("<script>") + QByteArray(50000, '<') + "</script><p>after</p>",
            QByteArray("&#0;&#xD800;&#x110000;&#99999999999;&amp&lt;&nbsp&#x;"),
        };
        int number = 0;
        for (const QByteArray& bytes : hostile) {
            variants.append({QStringLiteral("hand-made %1").arg(++number), bytes});
        }
        harness.run(variants, QString::fromLatin1(source.extension));
        harness.report(source.name);
        EXPECT_GT(harness.successes(), 0);
    }
}

TEST(ImporterRobustnessTest, PdfFormBombsCostOnlyTheirPage) {
    // 2^26 runs of a text line and 4^13 runs of an empty save and restore, from a few kilobytes each: the run is
    // stopped on its page, which keeps what it read, and the pages after it are read as usual.
    const QByteArray after = "The page after the bomb is read whole, every word of it, as it was written there.";
    const std::pair<const char*, QByteArray> cases[] = {
        {"text.pdf", pdf_form_bomb(26, 2, "BT /F1 12 Tf 72 720 Td (a) Tj ET")},
        {"empty.pdf", pdf_form_bomb(13, 4, "q Q")},
        {"two-pages.pdf", pdf_form_bomb(13, 4, "q Q", after)},
    };
    TempLibrary library;
    const LibraryService service(library.db(), library.paths());
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = library.write_file(QString::fromLatin1(name), bytes);
        const ImportedDocument imported = service.import_document(path, true);
        EXPECT_TRUE(imported.warnings.contains(
            QStringLiteral("Page 1 holds too many drawing operations; only part of its text was read.")))
            << imported.warnings.join(QLatin1Char('|')).toStdString();
        service.remove(imported.id, true);
    }
    const ImportResult two_pages = PdfImporter().parse(library.path(QStringLiteral("two-pages.pdf")));
    ASSERT_EQ(two_pages.pages.size(), 2);
    EXPECT_EQ(two_pages.pages[1].text.trimmed(), QString::fromLatin1(after));
}
