#pragma once

// The search benchmarks' index: 100,000 chunks of fixed, real text, so that figures compare across machines (the
// R manuals of Debian's r-doc-pdf and the starter texts the build generates, chunked as imports chunk them and
// taken again in further passes until the index is full). QUOREL_BENCH_CHUNKS changes its size; QUOREL_BENCH_DB
// keeps it in a named file for the next run.
#include "config/resources.h"
#include "database/database.h"
#include "importers/pdf_importer.h"
#include "services/chunker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

struct Corpus {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<quorel::Database> db;
    qint64 chunks = 0;
};

inline QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline Corpus& corpus() {
    static Corpus built = [] {
        Corpus c;
        const qint64 wanted = qEnvironmentVariableIsSet("QUOREL_BENCH_CHUNKS")
                                  ? qEnvironmentVariableIntValue("QUOREL_BENCH_CHUNKS")
                                  : 100000;
        // QUOREL_BENCH_DB keeps the index in a named file and reuses it on the next run.
        const QString kept = qEnvironmentVariable("QUOREL_BENCH_DB");
        QString file = kept;
        if (kept.isEmpty()) {
            c.dir = std::make_unique<QTemporaryDir>();
            file = c.dir->filePath(QStringLiteral("search_bench.db"));
        }
        c.db = std::make_unique<quorel::Database>(file);
        c.db->initialize();
        c.chunks = c.db->one(QStringLiteral("SELECT COUNT(*) AS n FROM search_index"))->integer(QStringLiteral("n"));
        if (c.chunks >= wanted) {
            return c;
        }
        c.db->execute(QStringLiteral("DELETE FROM search_index"));
        c.chunks = 0;
        const auto start = std::chrono::steady_clock::now();
        c.db->connect([&](quorel::Connection& connection) {
            quorel::Statement& insert = connection.prepare(
                QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                               "VALUES ('document', ?, ?, '', ?, '', ?)"));
            auto add = [&](const QString& title, const QString& text, const QString& location) {
                for (const quorel::TextChunk& chunk : quorel::chunk_text(text)) {
                    if (c.chunks >= wanted) {
                        return;
                    }
                    insert.bind({++c.chunks, title, chunk.text, location});
                    insert.run();
                }
            };
            // The fixed inputs, read once, in a fixed order.
            struct Source {
                QString title;
                QString text;
                QString location;
            };
            std::vector<Source> sources;
            const quorel::PdfImporter pdf;
            const QStringList manuals = QDir(QStringLiteral("/usr/share/R/doc/manual"))
                                            .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
            for (const QString& name : manuals) {
                if (name == QLatin1String("refman.pdf")) {
                    continue;  // the same bytes as fullrefman.pdf
                }
                const quorel::ImportResult result = pdf.parse(QStringLiteral("/usr/share/R/doc/manual/") + name);
                for (const quorel::ExtractedPage& page : result.pages) {
                    sources.push_back({result.title, page.text, QString::number(*page.page_number)});
                }
            }
            const QDir starter(quorel::resources_root() + QStringLiteral("/starter"));
            for (const QString& name :
                 starter.entryList({QStringLiteral("*.md"), QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
                sources.push_back({QFileInfo(name).completeBaseName(), read_text(starter.filePath(name)), QString()});
            }
            if (sources.empty()) {
                std::fprintf(stderr, "no corpus: install r-doc-pdf and build the starter resources\n");
                return;
            }
            for (int pass = 1; c.chunks < wanted; ++pass) {
                const qint64 before = c.chunks;
                for (const Source& source : sources) {
                    if (c.chunks >= wanted) {
                        break;
                    }
                    add(pass == 1 ? source.title : QStringLiteral("%1 (%2)").arg(source.title).arg(pass), source.text,
                        source.location);
                }
                if (c.chunks == before) {
                    break;
                }
            }
        });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "indexed %lld chunks in %.1f s\n", static_cast<long long>(c.chunks), took.count());
        return c;
    }();
    return built;
}

}  // namespace bench
