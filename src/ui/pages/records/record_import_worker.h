#pragma once

#include "ui/workers/worker.h"

#include <QString>
#include <QStringList>

namespace quorel {

class StructuredDataService;

// Imports one CSV or JSON file of structured records off the interface thread (thousands of rows are thousands
// of transactions). The file is read whole before the first record is written, so a file that cannot be read
// imports nothing.
class RecordImportWorker : public Worker {
    Q_OBJECT

public:
    RecordImportWorker(StructuredDataService& service, QString path, QObject* parent = nullptr);
    ~RecordImportWorker() override;

Q_SIGNALS:
    void imported(int count, const QStringList& errors);
    // The file could not be read at all, or the database failed: the sentence to show.
    void failed(const QString& message);

protected:
    void run() override;

private:
    StructuredDataService& service_;
    const QString path_;
};

}  // namespace quorel
