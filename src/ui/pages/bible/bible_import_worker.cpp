#include "ui/pages/bible/bible_import_worker.h"

#include "config/errors.h"
#include "database/database_error.h"
#include "services/bible_service.h"

#include <exception>

namespace quorel {

BibleImportWorker::BibleImportWorker(BibleService& bible, QString path, QMap<QString, QString> metadata,
                                     QObject* parent)
    : Worker(parent), bible_(bible), path_(std::move(path)), metadata_(std::move(metadata)) {}

BibleImportWorker::~BibleImportWorker() { finish_before_destruction(); }

void BibleImportWorker::run() {
    try {
        const qint64 id = bible_.import_file(
            path_, metadata_.value(QStringLiteral("name")), metadata_.value(QStringLiteral("abbreviation")),
            metadata_.value(QStringLiteral("language")), metadata_.value(QStringLiteral("license_notes")),
            metadata_.value(QStringLiteral("source_attribution")));
        Q_EMIT imported(id);
    } catch (const InvalidInput& error) {
        Q_EMIT failed(error.message());
    } catch (const DatabaseError& error) {
        Q_EMIT failed(error.message());
    } catch (const std::exception& error) {
        Q_EMIT failed(QString::fromLocal8Bit(error.what()));
    }
}

}  // namespace quorel
