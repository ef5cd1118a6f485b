#include "ui/workers/backup_worker.h"

#include "backup/backup_service.h"
#include "config/errors.h"

namespace quorel {

BackupWorker::BackupWorker(BackupService& backup, Mode mode, const QString& archive, QObject* parent)
    : TaskWorker(parent), backup_(backup), mode_(mode), archive_(archive) {}

BackupWorker::~BackupWorker() { finish_before_destruction(); }

QString BackupWorker::work() {
    if (mode_ == Mode::Create) {
        return backup_.create();
    }
    // The service restores any archive whose entries are intact; one written by a newer program may hold a
    // database this one cannot read, so it is refused before anything is touched.
    const nlohmann::ordered_json manifest = backup_.validate(archive_);
    const auto version = manifest.is_object() ? manifest.find("version") : manifest.end();
    if (manifest.is_object() && version != manifest.end() && version->is_number_integer() &&
        version->get<qint64>() > SUPPORTED_FORMAT) {
        throw InvalidInput(QStringLiteral("This backup was made by a newer version of Quorel Library (archive "
                                          "format %1). Update the program to restore it.")
                               .arg(version->get<qint64>()));
    }
    backup_.restore(archive_);
    return archive_;
}

}  // namespace quorel
