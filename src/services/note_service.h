#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorel {

// The user's Markdown notes with wiki links ([[Title]], [[Title|label]], [[Title#section]]) and versions.
class NoteService {
public:
    explicit NoteService(Database& db) : db_(&db) {}

    // Fails with InvalidInput "A note title is required." for a blank title. Returns the new id.
    qint64 create(const QString& title, const QString& body = {}, const QString& tags = {},
                  const QString& folder = {}) const;
    // Replaces title, body, tags and folder (keeping the old title and body as a version when they change).
    // Fails with "A note title is required." or "Note not found.".
    void update(qint64 note_id, const QString& title, const QString& body, const QString& tags = {},
                const QString& folder = {}) const;
    // All notes, pinned first, then most recently modified first.
    Rows list() const;
    // Rows (id, title) of the `limit` most recently modified notes, newest first.
    Rows recently_modified(int limit) const;
    qint64 count() const;
    std::optional<Row> get(qint64 note_id) const;
    // Rows (id, title) of the notes titled exactly `title` (same case and spacing), oldest first: whether a title
    // is already taken.
    Rows with_title(const QString& title) const;
    // The note a wiki link to `title` opens: of the notes titled exactly so, the oldest (the first created), since
    // a note made later under a taken title must not take the links of the one they were written for. Nothing
    // when no note has the title.
    std::optional<qint64> link_target(const QString& title) const;
    // Rows (id, title, body) of the notes whose body links to exactly `title`, in table order.
    Rows backlinks(const QString& title) const;
    // The link targets in `body`, in order, repeats included.
    static QStringList links(const QString& body);

private:
    Database* db_;
};

}  // namespace quorel
