#pragma once

#include "ui/pages/page.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTimer;
class QUrl;

namespace quorel {

class NotePreview;
class NoteSaver;
class NoteService;
class SearchField;
class TaskRunner;

// A two-pane Markdown editor: the filterable note list, and the title and source beside a live preview. Edits
// are saved a moment after the last keystroke, and handed to the writer at once before the editor leaves the
// note (another note is loaded, the page is hidden or destroyed), so no typed text is lost. Writes run in the
// background, in order; until one is reported the page shows the edit, not the stored note.
class NotesPage : public Page {
    Q_OBJECT

public:
    static constexpr int AUTOSAVE_DELAY_MS = 700;
    // Above this many characters the preview follows the typing after a pause instead of on every keystroke,
    // so a very long note stays responsive.
    static constexpr int LIVE_PREVIEW_LIMIT = 200'000;
    static constexpr int DEFERRED_PREVIEW_MS = 400;

    // Saves are written on `tasks`' ordered queue.
    NotesPage(NoteService& notes, TaskRunner& tasks, QWidget* parent = nullptr);
    ~NotesPage() override;

    void refresh() final;
    bool emit_context() override;
    bool new_action() override;

    void new_note();
    // Shows the note, clearing a filter that hides it; an unknown id is ignored.
    void open_note(qint64 note_id);
    // The autosave: hands the editor's note to the background writer; a blank title saves nothing.
    void save();

    std::optional<qint64> current_note() const { return current_id_; }
    // True while an edit waits for the autosave or for the background writer (tests wait on it with QTRY_*).
    bool save_pending() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fill_list();
    void load_item(QListWidgetItem* item);
    void load(qint64 note_id);
    void edited();
    void render(bool defer_preview = false);
    // The status line and the context, with the title's look-ups.
    void render_context();
    void render_preview();
    // Saves a pending edit before the editor leaves the note; a blank title keeps the stored one, since the
    // body must not be lost.
    void flush();
    // Hands the editor's note to the writer under `title`.
    void write(const QString& title);
    void follow_link(const QUrl& url);
    QListWidgetItem* item_for(qint64 note_id) const;

    NoteService& notes_;
    SearchField* filter_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    NotePreview* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* save_timer_ = nullptr;
    QTimer* preview_timer_ = nullptr;
    NoteSaver* saver_ = nullptr;

    std::optional<qint64> current_id_;
    QString stored_title_;
    QString stored_tags_;
    QString stored_folder_;
    bool loading_ = false;
    // The title's look-ups, kept while only the body changes.
    bool lookups_valid_ = false;
    QString looked_up_title_;
    bool title_taken_ = false;
    QList<std::pair<qint64, QString>> backlinks_;
};

}  // namespace quorel
