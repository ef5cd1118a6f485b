#include "ui/pages/bible/bible_import_worker.h"

#include "config/errors.h"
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
    } catch (...) {
        Q_EMIT failed(failure_sentence(std::current_exception()));
    }
}

}  // namespace quorel
