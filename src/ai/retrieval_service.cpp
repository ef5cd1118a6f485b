#include "ai/retrieval_service.h"

#include "services/search_service.h"

#include <QStringList>

namespace quorel {

QString SourceChunk::reference() const {
    if (page_number.has_value() && *page_number != 0) {
        return document_title + QStringLiteral(", p. ") + QString::number(*page_number);
    }
    if (!section_heading.isEmpty()) {
        return document_title + QStringLiteral(", ") + section_heading;
    }
    return document_title;
}

QList<SourceChunk> RetrievalService::retrieve(const QString& query, const QList<qint64>& document_ids,
                                              int limit) const {
    QString sql = QStringLiteral(
        "SELECT c.id AS chunk_id, c.document_id, c.page_number, c.section_heading, c.chunk_text, "
        "d.title, d.author "
        "FROM search_index "
        "JOIN document_chunks AS c ON c.id = search_index.entity_id "
        "JOIN documents AS d ON d.id = c.document_id "
        "WHERE search_index MATCH ? AND search_index.entity_type = 'document'");
    QVariantList parameters{QString()};
    if (!document_ids.isEmpty()) {
        QStringList placeholders;
        for (const qint64 id : document_ids) {
            placeholders.append(QStringLiteral("?"));
            parameters.append(id);
        }
        sql += QStringLiteral(" AND c.document_id IN (%1)").arg(placeholders.join(QStringLiteral(", ")));
    }
    // bm25() without arguments weighs every column equally.
    sql += QStringLiteral(" ORDER BY bm25(search_index), c.id LIMIT ?");
    parameters.append(limit);

    // A question is plain words: any of them may occur, and BM25 puts the chunks holding more of the rarer ones
    // first.
    const Rows rows = database_.connect([&](Connection& connection) {
        const FtsQuery fts = index_fts_query(connection, query, TermJoin::Any);
        if (fts.expression.isEmpty()) {
            return Rows();
        }
        parameters[0] = fts.expression;
        return connection.query(sql, parameters);
    });

    QList<SourceChunk> sources;
    for (const Row& row : rows) {
        SourceChunk source;
        source.chunk_id = row.integer(QStringLiteral("chunk_id"));
        source.document_id = row.integer(QStringLiteral("document_id"));
        source.document_title = row.text(QStringLiteral("title"));
        source.author = row.text(QStringLiteral("author"));
        if (!row.is_null(QStringLiteral("page_number"))) {
            source.page_number = row.integer(QStringLiteral("page_number"));
        }
        source.section_heading = row.text(QStringLiteral("section_heading"));
        source.text = row.text(QStringLiteral("chunk_text"));
        sources.append(std::move(source));
    }
    return sources;
}

QString RetrievalService::build_grounded_prompt(const QString& question, const QList<SourceChunk>& sources,
                                                bool only_sources) {
    QStringList blocks;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        blocks.append(QStringLiteral("[S") + QString::number(i + 1) + QStringLiteral("] ") + sources[i].reference() +
                      QLatin1Char('\n') + sources[i].text);
    }
    const QStringList lines{
        only_sources ? QStringLiteral("Use only these sources. If they do not support a claim, say so.")
                     : QStringLiteral("Clearly distinguish source-supported claims from general model knowledge."),
        QStringLiteral("Never invent quotations or page numbers. Cite every sourced claim as [S#]."),
        QString(),
        QStringLiteral("SOURCES"),
        blocks.join(QStringLiteral("\n\n")),
        QString(),
        QStringLiteral("QUESTION"),
        question,
    };
    return lines.join(QLatin1Char('\n'));
}

}  // namespace quorel
