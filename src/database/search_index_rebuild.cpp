#include "database/database.h"

#include <QStringList>

namespace quorel {

void Database::rebuild_search_index() const {
    // The reference mapping of every indexed table, in rebuild order.
    static const QStringList inserts{
        QStringLiteral("SELECT 'document', c.id, d.title, d.author, c.chunk_text, d.tags, "
                       "COALESCE(CAST(c.page_number AS TEXT), '') "
                       "FROM documents d JOIN document_chunks c ON c.document_id = d.id ORDER BY d.id, c.chunk_order"),
        QStringLiteral("SELECT 'note', id, title, '', body, tags, '' FROM notes ORDER BY id"),
        QStringLiteral("SELECT 'project', id, title, '', description, tags, '' FROM projects ORDER BY id"),
        QStringLiteral("SELECT 'course', id, code || ' — ' || title, '', "
                       "description || ' ' || learning_outcomes || ' ' || final_project, "
                       "'course, syllabus, historical theology', term FROM courses ORDER BY id"),
        QStringLiteral("SELECT 'reading', id, title, author, edition_note || ' ' || license_note, topics, access_type "
                       "FROM reading_resources ORDER BY id"),
        QStringLiteral("SELECT 'bible', v.id, v.book || ' ' || v.chapter || ':' || v.verse, t.abbreviation, v.text, "
                       "'Bible', v.book || ' ' || v.chapter || ':' || v.verse "
                       "FROM bible_verses v JOIN bible_translations t ON t.id = v.translation_id ORDER BY v.id"),
        QStringLiteral("SELECT 'fathers', id, work, author, english_translation, theological_topics, location "
                       "FROM fathers_records ORDER BY id"),
        QStringLiteral("SELECT 'council', id, name, major_participants, historical_context, status, date_text "
                       "FROM councils ORDER BY id"),
        QStringLiteral("SELECT 'timeline', id, title, people, description, category, location "
                       "FROM timeline_events ORDER BY id"),
        QStringLiteral("SELECT 'map', id, name, '', description, category, "
                       "CAST(latitude AS TEXT) || ',' || CAST(longitude AS TEXT) FROM map_places ORDER BY id"),
    };
    connect([](Connection& c) {
        c.execute(QStringLiteral("DELETE FROM search_index"));
        for (const QString& select : inserts) {
            c.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                                     "location) ") +
                      select);
        }
    });
}

}  // namespace quorel
