#pragma once

#include "ui/workers/worker.h"

#include <QString>

namespace quorel {

class StarterLibraryService;

// Imports the bundled starter texts that the library still lacks, in list order. Per-entry failures are
// skipped; a list that cannot be read ends the run with a count of 0.
class StarterContentWorker : public Worker {
    Q_OBJECT

public:
    explicit StarterContentWorker(StarterLibraryService& starter, QObject* parent = nullptr);
    ~StarterContentWorker() override;

Q_SIGNALS:
    // `index` counts from 1; `title` is the entry's title, else its file name, else empty.
    void progress(int index, int total, const QString& title);
    void finished_installing(int imported);

protected:
    void run() override;

private:
    StarterLibraryService& starter_;
};

}  // namespace quorel
