#include "ui/pages/notes/note_saver.h"

#include "config/errors.h"
#include "database/database_error.h"
#include "services/note_service.h"

#include <exception>

namespace quorel {

NoteSaver::NoteSaver(NoteService& notes, QObject* parent) : Worker(parent), notes_(notes) {
    writer_ = new QObject;
    writer_->moveToThread(this);
    // Outcomes reach the interface thread as queued signals; the count is kept there.
    connect(this, &NoteSaver::saved, this, [this] { --pending_; });
    connect(this, &NoteSaver::failed, this, [this] { --pending_; });
    start();
}

NoteSaver::~NoteSaver() {
    wait_idle();
    quit();
    wait();
    delete writer_;
}

void NoteSaver::write(qint64 note_id, const QString& title, const QString& body, const QString& tags,
                      const QString& folder) {
    ++pending_;
    QMetaObject::invokeMethod(
        writer_,
        [this, note_id, title, body, tags, folder] {
            try {
                notes_.update(note_id, title, body, tags, folder);
                Q_EMIT saved(note_id);
            } catch (const InvalidInput& error) {
                Q_EMIT failed(note_id, error.message());
            } catch (const DatabaseError& error) {
                Q_EMIT failed(note_id, QStringLiteral("The note could not be saved: %1").arg(error.message()));
            } catch (const std::exception& error) {
                Q_EMIT failed(
                    note_id,
                    QStringLiteral("The note could not be saved: %1").arg(QString::fromLocal8Bit(error.what())));
            }
        },
        Qt::QueuedConnection);
}

void NoteSaver::wait_idle() {
    if (isRunning() && QThread::currentThread() != this) {
        // Queued calls run in order: when this empty one has run, every earlier write has.
        QMetaObject::invokeMethod(
            writer_, [] {}, Qt::BlockingQueuedConnection);
    }
}

}  // namespace quorel
