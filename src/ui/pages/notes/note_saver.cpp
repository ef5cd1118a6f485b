#include "ui/pages/notes/note_saver.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "services/note_service.h"
#include "ui/tasks/task_runner.h"

namespace quorel {

NoteSaver::NoteSaver(NoteService& notes, TaskRunner& tasks, QObject* parent)
    : QObject(parent), notes_(notes), tasks_(tasks) {}

void NoteSaver::write(qint64 note_id, const NoteDraft& draft) {
    Unwritten& entry = unwritten_[note_id];
    entry.newest = draft;
    ++entry.writes;
    ++pending_;
    NoteService& notes = notes_;
    // The job ignores cancelling on purpose: the window cancels every task as it closes, and this is the edit
    // it must not lose.
    tasks_.start_in_order(
        this, QString(),
        [&notes, note_id, draft](const TaskControl&) {
            try {
                notes.update(note_id, draft.title, draft.body, draft.tags, draft.folder);
            } catch (const DatabaseError&) {
                // The database's own words ("database or disk is full") say what went wrong, not what was lost.
                throw InvalidInput(
                    QStringLiteral("The note could not be saved: %1").arg(failure_sentence(std::current_exception())));
            }
        },
        [this, note_id] {
            reported(note_id);
            Q_EMIT saved(note_id);
        },
        [this, note_id](const QString& sentence) {
            reported(note_id);
            Q_EMIT failed(note_id, sentence);
        });
}

std::optional<NoteDraft> NoteSaver::unwritten(qint64 note_id) const {
    const auto found = unwritten_.constFind(note_id);
    return found != unwritten_.cend() ? std::optional<NoteDraft>(found->newest) : std::nullopt;
}

void NoteSaver::reported(qint64 note_id) {
    --pending_;
    const auto found = unwritten_.find(note_id);
    if (found != unwritten_.end() && --found->writes == 0) {
        unwritten_.erase(found);
    }
}

}  // namespace quorel
