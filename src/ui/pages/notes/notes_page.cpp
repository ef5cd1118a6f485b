#include "ui/pages/notes/notes_page.h"

#include "services/note_service.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/icons/icons.h"
#include "ui/pages/notes/note_markdown.h"
#include "ui/pages/notes/note_preview.h"
#include "ui/pages/notes/note_saver.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorel {

namespace {

const QString UNTITLED = QStringLiteral("Untitled note");

int word_count(const QString& text) {
    int words = 0;
    bool in_word = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !in_word) {
            ++words;
        }
        in_word = !space;
    }
    return words;
}

}  // namespace

NotesPage::NotesPage(NoteService& notes, TaskRunner& tasks, QWidget* parent) : Page(parent), notes_(notes) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(26, 22, 26, 20);
    root->setSpacing(12);
    auto* new_button = action_button(
        QStringLiteral("New note"), QStringLiteral("plus"), [this] { new_note(); }, true);
    root->addLayout(page_header(QStringLiteral("Notes"),
                                QStringLiteral("Markdown notes with live preview, wiki links, and version history."),
                                {new_button}));

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->setSpacing(8);
    filter_ = new SearchField(QStringLiteral("Filter notes\u2026"));
    filter_->setAccessibleName(QStringLiteral("Filter notes"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("NotesList"));
    list_->setMinimumWidth(210);
    list_->setIconSize(QSize(15, 15));
    list_->setUniformItemSizes(true);
    left_layout->addWidget(filter_);
    left_layout->addWidget(list_, 1);

    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(12, 0, 0, 0);
    right_layout->setSpacing(8);
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("NotesTitle"));
    title_->setPlaceholderText(QStringLiteral("Note title"));
    auto* panes = new QSplitter(Qt::Horizontal);
    panes->setHandleWidth(6);
    panes->setChildrenCollapsible(false);
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("NotesEditor"));
    editor_->setPlaceholderText(QStringLiteral(
        "Write Markdown. Link other notes with [[Note title]] \u2014 backlinks appear in the context panel."));
    preview_ = new NotePreview;
    preview_->setObjectName(QStringLiteral("NotesPreview"));
    panes->addWidget(editor_);
    panes->addWidget(preview_);
    panes->setSizes({520, 520});
    status_ = label(QString(), QStringLiteral("Faint"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right_layout->addWidget(title_);
    right_layout->addWidget(panes, 1);
    right_layout->addWidget(status_);

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 900});
    root->addWidget(splitter, 1);

    save_timer_ = new QTimer(this);
    save_timer_->setSingleShot(true);
    save_timer_->setInterval(AUTOSAVE_DELAY_MS);
    preview_timer_ = new QTimer(this);
    preview_timer_->setSingleShot(true);
    preview_timer_->setInterval(DEFERRED_PREVIEW_MS);

    saver_ = new NoteSaver(notes_, tasks, this);
    // The look-ups (title taken, backlinks) read the stored notes: once the writes have landed, read them again.
    connect(saver_, &NoteSaver::saved, this, [this] {
        lookups_valid_ = false;
        if (saver_->pending() == 0) {
            render_context();
        }
    });
    connect(saver_, &NoteSaver::failed, this,
            [this](qint64, const QString& message) { Q_EMIT notify(message, QStringLiteral("danger")); });

    connect(save_timer_, &QTimer::timeout, this, [this] { guard([this] { save(); }); });
    connect(preview_timer_, &QTimer::timeout, this, [this] { render_preview(); });
    connect(filter_, &QLineEdit::textChanged, this, [this] { guard([this] { fill_list(); }); });
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { guard([this, item] { load_item(item); }); });
    connect(title_, &QLineEdit::textChanged, this, [this] { edited(); });
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { edited(); });
    connect(preview_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { guard([this, url] { follow_link(url); }); });

    refresh();
}

NotesPage::~NotesPage() {
    // The window may go without hiding its pages first. The write outlives the page.
    guard([this] { flush(); });
}

bool NotesPage::new_action() {
    new_note();
    return true;
}

bool NotesPage::save_pending() const { return save_timer_->isActive() || saver_->pending() > 0; }

void NotesPage::refresh() {
    guard([this] {
        // Colours are baked into the rendered pieces. The context is left alone: the window asks for it when
        // it wants it (and clears it after a theme switch). Reset first: a note the list loads renders into the
        // fresh preview, and the render below then finds nothing left to do.
        lookups_valid_ = false;
        preview_->reset();
        fill_list();
        render_preview();
    });
}

void NotesPage::fill_list() {
    const std::optional<qint64> remembered = current_id_;
    const QString filter = filter_->text().trimmed().toLower();
    const QIcon icon = icons::icon(QStringLiteral("notes"), quorel::palette().faint, 15);
    {
        // Re-selecting the note in the editor must not reload it over unsaved typing.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (const Row& note : notes_.list()) {
            const qint64 id = note.integer(QStringLiteral("id"));
            const std::optional<NoteDraft> draft = saver_->unwritten(id);
            const QString title = draft ? draft->title.trimmed() : note.text(QStringLiteral("title"));
            const QString haystack = (title + QLatin1Char(' ') + note.text(QStringLiteral("tags"))).toLower();
            if (!filter.isEmpty() && !haystack.contains(filter)) {
                continue;
            }
            auto* item = new QListWidgetItem(icon, title, list_);
            item->setData(Qt::UserRole, id);
            if (remembered && *remembered == id) {
                list_->setCurrentItem(item);
            }
        }
    }
    if (list_->currentItem() == nullptr && list_->count() > 0) {
        list_->setCurrentRow(0);
    }
}

QListWidgetItem* NotesPage::item_for(qint64 note_id) const {
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toLongLong() == note_id) {
            return list_->item(row);
        }
    }
    return nullptr;
}

void NotesPage::load_item(QListWidgetItem* item) {
    if (item != nullptr) {
        load(item->data(Qt::UserRole).toLongLong());
    }
}

void NotesPage::load(qint64 note_id) {
    flush();
    const std::optional<Row> note = notes_.get(note_id);
    if (!note) {
        return;
    }
    // The note may be one whose edit is still being written: the edit is what the user last saw.
    const NoteDraft shown = saver_->unwritten(note_id).value_or(
        NoteDraft{note->text(QStringLiteral("title")), note->text(QStringLiteral("body")),
                  note->text(QStringLiteral("tags")), note->text(QStringLiteral("folder"))});
    loading_ = true;
    lookups_valid_ = false;
    current_id_ = note_id;
    stored_title_ = shown.title.trimmed();
    stored_tags_ = shown.tags;
    stored_folder_ = shown.folder;
    title_->setText(shown.title);
    editor_->setPlainText(shown.body);
    preview_->reset();
    loading_ = false;
    render();
}

void NotesPage::edited() {
    if (loading_) {
        return;
    }
    render(editor_->document()->characterCount() > LIVE_PREVIEW_LIMIT);
    save_timer_->start();
}

void NotesPage::render(bool defer_preview) {
    if (defer_preview) {
        preview_timer_->start();
    } else {
        render_preview();
    }
    render_context();
}

void NotesPage::render_context() {
    const QString body = editor_->toPlainText();
    const QString title = title_->text().trimmed();
    const QStringList links = NoteService::links(body);
    const int words = word_count(body);

    // The look-ups depend on the title and on the other notes, not on the body being typed: repeat them only when
    // the title changes or the notes may have (a save, another note, the page shown again).
    if (!lookups_valid_ || looked_up_title_ != title) {
        looked_up_title_ = title;
        title_taken_ = false;
        backlinks_.clear();
        if (!title.isEmpty()) {
            for (const Row& other : notes_.with_title(title)) {
                title_taken_ = title_taken_ || !current_id_ || other.integer(QStringLiteral("id")) != *current_id_;
            }
            for (const Row& linking : notes_.backlinks(title)) {
                backlinks_.append({linking.integer(QStringLiteral("id")), linking.text(QStringLiteral("title"))});
            }
        }
        lookups_valid_ = true;
    }

    QString state = QStringLiteral("saved automatically");
    if (current_id_ && title.isEmpty()) {
        state = QStringLiteral("not saved: a note title is required");
    } else if (current_id_ && title_taken_) {
        state += QStringLiteral(" \u00b7 another note is already titled \u201c%1\u201d; wiki links open the oldest")
                     .arg(title);
    }
    status_->setText(
        QStringLiteral("%1 word(s) \u00b7 %2 internal link(s) \u00b7 %3").arg(words).arg(links.size()).arg(state));

    ContextPayload payload;
    payload.title = title.isEmpty() ? UNTITLED : title;
    payload.subtitle = QStringLiteral("Markdown note");
    payload.badges = {{QStringLiteral("%1 words").arg(words), QStringLiteral("neutral")}};
    payload.facts = {{QStringLiteral("Outgoing links"),
                      links.isEmpty() ? QStringLiteral("None") : links.join(QStringLiteral(", "))}};
    for (const auto& [id, linking_title] : backlinks_) {
        const qint64 linking_id = id;
        payload.related.append({linking_title, [this, linking_id] { open_note(linking_id); }});
    }
    if (payload.related.isEmpty()) {
        payload.body = QStringLiteral("No other note links here yet.");
    }
    Q_EMIT context_changed(payload);
}

void NotesPage::render_preview() {
    preview_timer_->stop();
    preview_->show_markdown(editor_->toPlainText());
}

bool NotesPage::emit_context() {
    lookups_valid_ = false;
    render();
    return true;
}

void NotesPage::save() {
    save_timer_->stop();
    if (!current_id_) {
        return;
    }
    const QString title = title_->text();
    if (title.trimmed().isEmpty()) {
        return;
    }
    write(title);
}

void NotesPage::flush() {
    if (!save_timer_->isActive()) {
        return;
    }
    save_timer_->stop();
    if (!current_id_) {
        return;
    }
    // Leaving is a click, not a keystroke: hand the edit over at once, behind any autosave still in the writer.
    const QString title = title_->text();
    write(title.trimmed().isEmpty() ? stored_title_ : title);
}

void NotesPage::write(const QString& title) {
    saver_->write(*current_id_, {title, editor_->toPlainText(), stored_tags_, stored_folder_});
    stored_title_ = title.trimmed();
    if (QListWidgetItem* item = item_for(*current_id_)) {
        item->setText(title);
    }
}

void NotesPage::hideEvent(QHideEvent* event) {
    guard([this] { flush(); });
    Page::hideEvent(event);
}

void NotesPage::new_note() {
    guard([this] {
        flush();
        const qint64 id = notes_.create(UNTITLED, QStringLiteral("# Untitled note\n"));
        current_id_ = id;
        fill_list();
        load(id);
        title_->selectAll();
        title_->setFocus();
        Q_EMIT notify(QStringLiteral("New note created."), QStringLiteral("success"));
    });
}

void NotesPage::open_note(qint64 note_id) {
    guard([this, note_id] {
        if (!notes_.get(note_id)) {
            return;
        }
        QListWidgetItem* item = item_for(note_id);
        if (item == nullptr) {
            {
                const QSignalBlocker blocker(filter_);
                filter_->clear();
            }
            fill_list();
            item = item_for(note_id);
        }
        if (item != nullptr) {
            list_->setCurrentItem(item);
        }
    });
}

void NotesPage::follow_link(const QUrl& url) {
    if (url.scheme() != NOTE_LINK_SCHEME) {
        Q_EMIT notify(QStringLiteral("Links are not followed from the preview: %1").arg(url.toDisplayString()),
                      QStringLiteral("info"));
        return;
    }
    const QString target = url.path(QUrl::FullyDecoded);
    if (const std::optional<qint64> found = notes_.link_target(target)) {
        open_note(*found);
        return;
    }
    const QString title = target.trimmed();
    if (title.isEmpty()) {
        Q_EMIT notify(QStringLiteral("A note title is required."), QStringLiteral("warning"));
        return;
    }
    if (!Prompts::question(this, QStringLiteral("Create note"),
                           QStringLiteral("No note is titled \u201c%1\u201d yet. Create it?").arg(title), true)) {
        return;
    }
    flush();
    const qint64 id = notes_.create(title, QStringLiteral("# %1\n").arg(title));
    open_note(id);
    Q_EMIT notify(QStringLiteral("Note \u201c%1\u201d created.").arg(title), QStringLiteral("success"));
}

}  // namespace quorel
