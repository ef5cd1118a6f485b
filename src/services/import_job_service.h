#pragma once

#include "database/database.h"

#include <QString>

namespace quorel {

// The document import queue driven by the Import Center.
class ImportJobService {
public:
    explicit ImportJobService(Database& database) : db_(database) {}

    // Queues the file (absolute path, links resolved) with a kind label such as "PDF"; returns the job id.
    qint64 add(const QString& path, const QString& kind);
    // All jobs by id.
    Rows list() const;
    // Sets status and message; "Failed", "Imported" and "Cancelled" also stamp completed_at.
    void set_status(qint64 job_id, const QString& status, const QString& message = {});
    void remove(qint64 job_id);

private:
    Database& db_;
};

}  // namespace quorel
