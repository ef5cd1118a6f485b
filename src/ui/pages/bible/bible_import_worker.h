#pragma once

#include "ui/workers/worker.h"

#include <QMap>
#include <QString>

namespace quorel {

class BibleService;

// Imports one CSV or JSON translation off the interface thread. The import is one transaction, so it is never
// interrupted: it finishes or fails whole.
class BibleImportWorker : public Worker {
    Q_OBJECT

public:
    BibleImportWorker(BibleService& bible, QString path, QMap<QString, QString> metadata, QObject* parent = nullptr);
    ~BibleImportWorker() override;

Q_SIGNALS:
    void imported(qint64 translation_id);
    void failed(const QString& message);

protected:
    void run() override;

private:
    BibleService& bible_;
    const QString path_;
    const QMap<QString, QString> metadata_;
};

}  // namespace quorel
