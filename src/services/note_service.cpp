#include "services/note_service.h"

#include "config/errors.h"

#include <QRegularExpression>

namespace quorel {

namespace {

QString required_title(const QString& title) {
    QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        throw InvalidInput(QStringLiteral("A note title is required."));
    }
    return trimmed;
}

void insert_index_row(Connection& c, qint64 id, const QString& title, const QString& body, const QString& tags) {
    c.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, body, tags) "
                             "VALUES ('note', ?, ?, ?, ?)"),
              {id, title, body, tags});
}

}  // namespace

qint64 NoteService::create(const QString& title, const QString& body, const QString& tags,
                           const QString& folder) const {
    const QString clean = required_title(title);
    return db_->connect([&](Connection& c) {
        const qint64 id = c.execute(QStringLiteral("INSERT INTO notes (title, body, tags, folder) VALUES (?, ?, ?, ?)"),
                                    {clean, body, tags, folder});
        insert_index_row(c, id, clean, body, tags);
        return id;
    });
}

void NoteService::update(qint64 note_id, const QString& title, const QString& body, const QString& tags,
                         const QString& folder) const {
    const QString clean = required_title(title);
    db_->connect([&](Connection& c) {
        const auto stored = c.one(QStringLiteral("SELECT title, body FROM notes WHERE id = ?"), {note_id});
        if (!stored) {
            throw InvalidInput(QStringLiteral("Note not found."));
        }
        const QString old_title = stored->text(QStringLiteral("title"));
        const QString old_body = stored->text(QStringLiteral("body"));
        if (old_body != body || old_title != title) {
            c.execute(QStringLiteral("INSERT INTO note_versions (note_id, title, body) VALUES (?, ?, ?)"),
                      {note_id, old_title, old_body});
        }
        c.execute(QStringLiteral("UPDATE notes SET title = ?, body = ?, tags = ?, folder = ?, "
                                 "modified_at = CURRENT_TIMESTAMP WHERE id = ?"),
                  {clean, body, tags, folder, note_id});
        c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = ?"), {note_id});
        insert_index_row(c, note_id, clean, body, tags);
    });
}

Rows NoteService::list() const {
    return db_->query(QStringLiteral("SELECT * FROM notes ORDER BY pinned DESC, modified_at DESC, id DESC"));
}

qint64 NoteService::count() const {
    return db_->one(QStringLiteral("SELECT COUNT(*) AS n FROM notes"))->integer(QStringLiteral("n"));
}

Rows NoteService::recently_modified(int limit) const {
    return db_->query(QStringLiteral("SELECT id, title FROM notes ORDER BY modified_at DESC, id DESC LIMIT ?"),
                      {limit});
}

std::optional<Row> NoteService::get(qint64 note_id) const {
    return db_->one(QStringLiteral("SELECT * FROM notes WHERE id = ?"), {note_id});
}

Rows NoteService::with_title(const QString& title) const {
    return db_->query(QStringLiteral("SELECT id, title FROM notes WHERE title = ? ORDER BY id"), {title});
}

std::optional<qint64> NoteService::link_target(const QString& title) const {
    const std::optional<Row> oldest =
        db_->one(QStringLiteral("SELECT id FROM notes WHERE title = ? ORDER BY id LIMIT 1"), {title});
    return oldest ? std::optional<qint64>(oldest->integer(QStringLiteral("id"))) : std::nullopt;
}

Rows NoteService::backlinks(const QString& title) const {
    // LIKE narrows the candidates cheaply; the exact link check decides.
    const Rows candidates =
        db_->query(QStringLiteral("SELECT id, title, body FROM notes WHERE body LIKE ? ORDER BY id"),
                   {QStringLiteral("%[[") + title + QLatin1Char('%')});
    Rows linking;
    for (const Row& note : candidates) {
        if (links(note.text(QStringLiteral("body"))).contains(title)) {
            linking.append(note);
        }
    }
    return linking;
}

QStringList NoteService::links(const QString& body) {
    static const QRegularExpression link(QStringLiteral("\\[\\[([^\\]|#]+)(?:[|#][^\\]]+)?\\]\\]"));
    QStringList targets;
    for (auto match = link.globalMatch(body); match.hasNext();) {
        targets.append(match.next().captured(1));
    }
    return targets;
}

}  // namespace quorel
