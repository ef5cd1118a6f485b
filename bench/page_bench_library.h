#pragma once

// A throw-away data folder for the page benchmarks: an initialised database filled with synthetic documents,
// chunks and their index rows (words drawn from a fixed vocabulary, so the index has realistic terms).
#include "config/app_paths.h"
#include "database/database.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace quorel::bench {

struct BenchLibrary {
    BenchLibrary() : paths(dir.filePath(QStringLiteral("data"))) {
        paths.ensure();
        db = std::make_unique<Database>(paths.database());
        db->initialize();
    }

    // `documents` documents sharing `chunks` chunks between them, each with its index row.
    void fill(int documents, int chunks, int chunk_characters = 1200) {
        QStringList vocabulary;
        QRandomGenerator random(7);
        for (int i = 0; i < 6000; ++i) {
            QString word;
            const int length = 3 + int(random.bounded(8));
            for (int j = 0; j < length; ++j) {
                word += QChar(u'a' + char16_t(random.bounded(26)));
            }
            vocabulary.append(word);
        }
        const auto start = std::chrono::steady_clock::now();
        db->connect([&](Connection& c) {
            Statement& document = c.prepare(QStringLiteral(
                "INSERT INTO documents (title, author, document_type, source_path, file_hash, indexing_status) "
                "VALUES (?, ?, 'txt', ?, ?, 'indexed')"));
            Statement& chunk = c.prepare(QStringLiteral(
                "INSERT INTO document_chunks (document_id, chunk_order, page_number, chunk_text, char_start, "
                "char_end) VALUES (?, ?, NULL, ?, 0, ?)"));
            Statement& index = c.prepare(
                QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                               "VALUES ('document', ?, ?, ?, ?, '', '')"));
            const int per_document = documents > 0 ? std::max(1, chunks / documents) : 0;
            int written = 0;
            for (int d = 0; d < documents; ++d) {
                const QString title = QStringLiteral("Document %1 on %2").arg(d).arg(vocabulary[d % 6000]);
                const QString author = QStringLiteral("Author %1").arg(d % 300);
                document.bind({title, author, QStringLiteral("/nowhere/%1.txt").arg(d),
                               QStringLiteral("%1").arg(d, 64, 16, QLatin1Char('0'))});
                document.run();
                const qint64 id = sqlite3_last_insert_rowid(c.handle());
                const int count = d == documents - 1 ? chunks - written : std::min(per_document, chunks - written);
                for (int k = 0; k < count; ++k) {
                    QString text;
                    while (text.size() < chunk_characters) {
                        text += vocabulary[int(random.bounded(6000))] + QLatin1Char(' ');
                    }
                    chunk.bind({id, k, text, text.size()});
                    chunk.run();
                    const qint64 chunk_id = sqlite3_last_insert_rowid(c.handle());
                    index.bind({chunk_id, title, author, text});
                    index.run();
                }
                written += count;
            }
        });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "filled %d documents, %d chunks in %.1f s\n", documents, chunks, took.count());
    }

    QTemporaryDir dir;
    AppPaths paths;
    std::unique_ptr<Database> db;
};

}  // namespace quorel::bench
