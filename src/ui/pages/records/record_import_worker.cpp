#include "ui/pages/records/record_import_worker.h"

#include "config/errors.h"
#include "database/database_error.h"
#include "services/structured_data_service.h"

#include <exception>

namespace quorel {

RecordImportWorker::RecordImportWorker(StructuredDataService& service, QString path, QObject* parent)
    : Worker(parent), service_(service), path_(std::move(path)) {}

RecordImportWorker::~RecordImportWorker() { finish_before_destruction(); }

void RecordImportWorker::run() {
    try {
        const RecordImportResult result = service_.import_file(path_);
        Q_EMIT imported(result.imported, result.errors);
    } catch (const InvalidInput& error) {
        Q_EMIT failed(error.message());
    } catch (const DatabaseError& error) {
        Q_EMIT failed(QStringLiteral("The library database could not complete that: %1").arg(error.message()));
    } catch (const std::exception& error) {
        Q_EMIT failed(QStringLiteral("Something went wrong: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

}  // namespace quorel
