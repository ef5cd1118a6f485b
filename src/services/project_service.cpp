#include "services/project_service.h"

#include "config/errors.h"

namespace quorel {

qint64 ProjectService::create(const QString& title, const QString& description, const QString& status,
                              const QString& tags) {
    const QString clean_title = title.trimmed();
    if (clean_title.isEmpty()) {
        throw InvalidInput(QStringLiteral("A project title is required."));
    }
    if (!STATUSES.contains(status)) {
        throw InvalidInput(QStringLiteral("Invalid project status."));
    }
    // The row and its index entry share one transaction, so a project is never left out of search.
    return db_.connect([&](Connection& connection) {
        const qint64 id = connection.execute(
            QStringLiteral("INSERT INTO projects (title, description, status, tags) VALUES (?, ?, ?, ?)"),
            {clean_title, description, status, tags});
        connection.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, body, tags) "
                                          "VALUES ('project', ?, ?, ?, ?)"),
                           {id, clean_title, description, tags});
        return id;
    });
}

Rows ProjectService::list(const QString& status) const {
    if (!status.isEmpty()) {
        return db_.query(QStringLiteral("SELECT * FROM projects WHERE status = ? ORDER BY modified_at DESC, id DESC"),
                         {status});
    }
    return db_.query(QStringLiteral("SELECT * FROM projects ORDER BY modified_at DESC, id DESC"));
}

qint64 ProjectService::add_task(qint64 project_id, const QString& title, const QString& priority,
                                const std::optional<QString>& due_date) {
    return db_.execute(
        QStringLiteral("INSERT INTO project_tasks (project_id, title, priority, due_date) VALUES (?, ?, ?, ?)"),
        {project_id, title, priority, due_date ? QVariant(*due_date) : QVariant()});
}

}  // namespace quorel
