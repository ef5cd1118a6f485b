#pragma once

#include "ui/workers/worker.h"

#include <QList>
#include <QString>

namespace quorel {

class LibraryService;

struct ImportJob {
    qint64 job_id = 0;
    QString path;
};

struct ImportOptions {
    bool copy_to_library = false;
    QString tags;
    QString collection;
};

// Imports a queue of files, one after the other. Cancelling never interrupts a file: the one in progress is
// imported (or fails) whole, and every later job is reported as cancelled.
class ImportWorker : public Worker {
    Q_OBJECT

public:
    ImportWorker(const LibraryService& library, QList<ImportJob> jobs, ImportOptions options = {},
                 QObject* parent = nullptr);
    ~ImportWorker() override;

    static inline const QString CANCELLED_MESSAGE = QStringLiteral("Cancelled before import");

Q_SIGNALS:
    // `index` counts from 1.
    void progress(int index, int total, const QString& file_name);
    void file_finished(qint64 job_id, bool succeeded, const QString& message);
    void finished_all(int succeeded, int failed);

protected:
    void run() override;

private:
    const LibraryService& library_;
    const QList<ImportJob> jobs_;
    const ImportOptions options_;
};

}  // namespace quorel
