#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace quorel {

class NoteService;
class TaskRunner;

// The editor's state of a note as it is handed over for writing.
struct NoteDraft {
    QString title;
    QString body;
    QString tags;
    QString folder;
};

// Writes a page's autosaves on the runner's ordered queue: a write (a version row, the note, its index entry, a
// commit that waits for the disk) can take longer than a keystroke may, and the writes land in the order given.
// A write handed over is never dropped: it runs even once the saver is gone or the runner is shutting down, so
// the last edit is written when the window closes.
class NoteSaver : public QObject {
    Q_OBJECT

public:
    NoteSaver(NoteService& notes, TaskRunner& tasks, QObject* parent = nullptr);

    void write(qint64 note_id, const NoteDraft& draft);
    // The newest draft of the note whose write has not been reported yet: what the editor shows instead of the
    // stored note until then.
    std::optional<NoteDraft> unwritten(qint64 note_id) const;
    // Writes handed over whose outcome has not been reported yet.
    int pending() const { return pending_; }

Q_SIGNALS:
    void saved(qint64 note_id);
    // The finished sentence of a refused or failed write.
    void failed(qint64 note_id, const QString& message);

private:
    void reported(qint64 note_id);

    struct Unwritten {
        NoteDraft newest;
        int writes = 0;
    };
    NoteService& notes_;
    TaskRunner& tasks_;
    QHash<qint64, Unwritten> unwritten_;
    int pending_ = 0;
};

}  // namespace quorel
