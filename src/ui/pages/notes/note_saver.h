#pragma once

#include "ui/workers/worker.h"

#include <QObject>
#include <QString>

namespace quorel {

class NoteService;

// Writes autosaves off the interface thread: a write (a version row, the note, its index entry, a commit that
// waits for the disk) can take longer than a keystroke may. Writes run one at a time, in the order given.
class NoteSaver : public Worker {
    Q_OBJECT

public:
    explicit NoteSaver(NoteService& notes, QObject* parent = nullptr);
    // Finishes every write handed over before the thread ends.
    ~NoteSaver() override;

    void write(qint64 note_id, const QString& title, const QString& body, const QString& tags, const QString& folder);
    // Returns once every write handed over so far is done.
    void wait_idle();
    // Writes handed over whose outcome has not been reported yet.
    int pending() const { return pending_; }

Q_SIGNALS:
    void saved(qint64 note_id);
    // The finished sentence of a refused or failed write.
    void failed(qint64 note_id, const QString& message);

private:
    NoteService& notes_;
    QObject* writer_ = nullptr;  // lives in the saver's thread; writes are queued calls on it
    int pending_ = 0;
};

}  // namespace quorel
