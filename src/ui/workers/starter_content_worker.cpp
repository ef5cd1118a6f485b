#include "ui/workers/starter_content_worker.h"

#include "services/starter_library_service.h"

namespace quorel {

namespace {

QString entry_text(const StarterLibraryService::Json& entry, const char* key) {
    if (!entry.is_object()) {
        return {};
    }
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

StarterContentWorker::StarterContentWorker(StarterLibraryService& starter, QObject* parent)
    : Worker(parent), starter_(starter) {}

StarterContentWorker::~StarterContentWorker() { finish_before_destruction(); }

void StarterContentWorker::run() {
    QList<StarterLibraryService::Json> entries;
    try {
        entries = starter_.missing_bundled_documents();
    } catch (...) {
        Q_EMIT finished_installing(0);
        return;
    }
    int imported = 0;
    const int total = static_cast<int>(entries.size());
    for (int i = 0; i < total; ++i) {
        if (is_cancelled()) {
            break;
        }
        const StarterLibraryService::Json& entry = entries[i];
        QString title = entry_text(entry, "title");
        if (title.isEmpty()) {
            title = entry_text(entry, "file");
        }
        Q_EMIT progress(i + 1, total, title);
        try {
            if (starter_.install_bundled_document(entry, [this] { return is_cancelled(); })) {
                ++imported;
            }
        } catch (...) {
            // A bundled text that cannot be imported is skipped; the next start tries it again.
        }
    }
    Q_EMIT finished_installing(imported);
}

}  // namespace quorel
