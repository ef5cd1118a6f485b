#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorel {

// Research projects, each moving through a fixed ladder of statuses, and their tasks.
class ProjectService {
public:
    // In form order; the first is the default.
    static inline const QStringList STATUSES = {
        QStringLiteral("Idea"),     QStringLiteral("Researching"),   QStringLiteral("Outlining"),
        QStringLiteral("Drafting"), QStringLiteral("Fact-checking"), QStringLiteral("Complete"),
        QStringLiteral("Archived"),
    };

    explicit ProjectService(Database& database) : db_(database) {}

    // Stores the project and its "project" index entry in one transaction; returns the new id.
    qint64 create(const QString& title, const QString& description = {}, const QString& status = QStringLiteral("Idea"),
                  const QString& tags = {});
    // Projects with this status (all when empty), most recently modified first.
    Rows list(const QString& status = {}) const;
    qint64 add_task(qint64 project_id, const QString& title, const QString& priority = QStringLiteral("Normal"),
                    const std::optional<QString>& due_date = std::nullopt);

private:
    Database& db_;
};

}  // namespace quorel
