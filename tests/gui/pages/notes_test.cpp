#include "services/note_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/prompts.h"
#include "ui/pages/notes/note_markdown.h"
#include "ui/pages/notes/note_preview.h"
#include "ui/pages/notes/notes_page.h"
#include "ui/tasks/task_runner.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace quorel;
using quorel::testing::child;
using quorel::testing::last_payload;
using quorel::testing::PageFixture;

namespace {

constexpr int SAVE_WAIT_MS = 5000;

// A library with notes and the Notes page over it.
struct NotesFixture {
    PageFixture base;
    NoteService& notes = base.services().notes();
    std::unique_ptr<NotesPage> page;

    // Notes are created oldest first; the newest is the one the page opens with.
    qint64 add(const QString& title, const QString& body = {}, const QString& tags = {}) {
        const qint64 id = notes.create(title, body, tags);
        base.db().execute(QStringLiteral("UPDATE notes SET modified_at = datetime('2001-01-01', ? || ' minutes') "
                                         "WHERE id = ?"),
                          {QString::number(id), id});
        return id;
    }

    // Over the fixture's runner, or another.
    NotesPage& open() { return open(base.tasks()); }
    NotesPage& open(TaskRunner& tasks) {
        page = std::make_unique<NotesPage>(notes, tasks);
        return *page;
    }

    QString body(qint64 id) { return notes.get(id)->text(QStringLiteral("body")); }
    QString title(qint64 id) { return notes.get(id)->text(QStringLiteral("title")); }
    QString modified(qint64 id) { return notes.get(id)->text(QStringLiteral("modified_at")); }
    qint64 versions(qint64 id) {
        return base.db()
            .one(QStringLiteral("SELECT COUNT(*) AS n FROM note_versions WHERE note_id = ?"), {id})
            ->integer(QStringLiteral("n"));
    }

    QPlainTextEdit* editor() { return child<QPlainTextEdit>(page.get(), QStringLiteral("NotesEditor")); }
    QLineEdit* title_field() { return child<QLineEdit>(page.get(), QStringLiteral("NotesTitle")); }
    QListWidget* list() { return child<QListWidget>(page.get(), QStringLiteral("NotesList")); }
    NotePreview* preview() { return child<NotePreview>(page.get(), QStringLiteral("NotesPreview")); }
    // The preview with every pending piece rendered.
    NotePreview* rendered() {
        preview()->finish();
        return preview();
    }
    QString status() { return child<QLabel>(page.get(), QStringLiteral("Faint"))->text(); }

    void type(const QString& text) {
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), text);
    }
    void select(qint64 id) {
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->data(Qt::UserRole).toLongLong() == id) {
                list()->setCurrentRow(row);
                return;
            }
        }
        QFAIL("the note is not listed");
    }
    QStringList listed() {
        QStringList titles;
        for (int row = 0; row < list()->count(); ++row) {
            titles.append(list()->item(row)->text());
        }
        return titles;
    }
};

QStringList related_labels(const ContextPayload& payload) {
    QStringList labels;
    for (const auto& link : payload.related) {
        labels.append(link.label);
    }
    return labels;
}

int table_count(const QTextFrame* frame) {
    int tables = 0;
    for (QTextFrame* inner : frame->childFrames()) {
        tables += (qobject_cast<QTextTable*>(inner) != nullptr ? 1 : 0) + table_count(inner);
    }
    return tables;
}

}  // namespace

class NotesPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void autosave_waits_for_the_pause_and_versions_each_save() {
        NotesFixture f;
        const qint64 id = f.add(QStringLiteral("Origen"), QStringLiteral("First"));
        f.open();
        QCOMPARE(*f.page->current_note(), id);

        f.type(QStringLiteral(" draft"));
        QVERIFY(f.page->save_pending());
        QCOMPARE(f.body(id), QStringLiteral("First"));
        QTRY_COMPARE_WITH_TIMEOUT(f.body(id), QStringLiteral("First draft"), SAVE_WAIT_MS);
        QCOMPARE(f.versions(id), 1);

        f.type(QStringLiteral("!"));
        QTRY_COMPARE_WITH_TIMEOUT(f.body(id), QStringLiteral("First draft!"), SAVE_WAIT_MS);
        QCOMPARE(f.versions(id), 2);
        const auto oldest = f.base.db().one(
            QStringLiteral("SELECT body FROM note_versions WHERE note_id = ? ORDER BY id LIMIT 1"), {id});
        QCOMPARE(oldest->text(QStringLiteral("body")), QStringLiteral("First"));
    }

    void switching_notes_saves_the_pending_edit_first() {
        NotesFixture f;
        const qint64 other = f.add(QStringLiteral("Other"), QStringLiteral("Untouched"), QStringLiteral("keep"));
        const qint64 id = f.add(QStringLiteral("Welcome"), QStringLiteral("Hello"), QStringLiteral("starter, guide"));
        f.open();
        const QString other_modified = f.modified(other);

        f.type(QStringLiteral(" world"));
        f.select(other);
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("Untouched"));
        QTRY_COMPARE_WITH_TIMEOUT(f.body(id), QStringLiteral("Hello world"), SAVE_WAIT_MS);
        QCOMPARE(f.notes.get(id)->text(QStringLiteral("tags")), QStringLiteral("starter, guide"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->save_pending(), SAVE_WAIT_MS);
        QCOMPARE(f.modified(other), other_modified);
        QCOMPARE(f.versions(other), 0);
    }

    void leaving_the_page_saves_the_pending_edit_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("hidden") << QStringLiteral("hide");
        QTest::newRow("destroyed") << QStringLiteral("destroy");
        QTest::newRow("new note") << QStringLiteral("new");
    }
    void leaving_the_page_saves_the_pending_edit() {
        QFETCH(QString, how);
        NotesFixture f;
        const qint64 id = f.add(QStringLiteral("Augustine"), QStringLiteral("Confessions"));
        f.open();
        f.page->show();
        f.type(QStringLiteral(" XIII"));
        if (how == QLatin1String("hide")) {
            f.page->hide();
        } else if (how == QLatin1String("destroy")) {
            f.page.reset();
        } else {
            f.page->new_note();
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.body(id), QStringLiteral("Confessions XIII"), SAVE_WAIT_MS);
    }

    // The writer is held up behind a slow write: leaving a note hands its edit over without waiting, and coming
    // back shows the edit, not the note as stored.
    void a_note_whose_write_is_still_queued_shows_the_edit() {
        NotesFixture f;
        const qint64 other = f.add(QStringLiteral("Other"));
        const qint64 id = f.add(QStringLiteral("Jerome"), QStringLiteral("Vulgate"), QStringLiteral("latin"));
        f.open();
        std::atomic_bool release{false};
        QObject holder;
        f.base.tasks().start_in_order(
            &holder, QString(),
            [&release](const TaskControl&) {
                for (int waited = 0; !release.load() && waited < 10000; waited += 5) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            },
            [] {});

        f.title_field()->setText(QStringLiteral("Jerome of Stridon"));
        f.type(QStringLiteral(" translation"));
        f.select(other);
        f.select(id);
        QCOMPARE(f.title(id), QStringLiteral("Jerome"));
        QCOMPARE(f.body(id), QStringLiteral("Vulgate"));
        QCOMPARE(f.title_field()->text(), QStringLiteral("Jerome of Stridon"));
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("Vulgate translation"));
        QVERIFY(f.listed().contains(QStringLiteral("Jerome of Stridon")));
        QVERIFY(f.page->save_pending());

        release.store(true);
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->save_pending(), SAVE_WAIT_MS);
        QCOMPARE(f.title(id), QStringLiteral("Jerome of Stridon"));
        QCOMPARE(f.body(id), QStringLiteral("Vulgate translation"));
        QCOMPARE(f.notes.get(id)->text(QStringLiteral("tags")), QStringLiteral("latin"));
    }

    // As the window closes: it cancels every task and waits for them, then hides its pages (the last edit is
    // handed over then), and its runner waits once more as it goes. Neither write may be dropped.
    void closing_the_window_writes_every_edit() {
        NotesFixture f;
        const qint64 id = f.add(QStringLiteral("Ambrose"), QStringLiteral("Milan"));
        auto runner = std::make_unique<TaskRunner>();
        f.open(*runner);
        f.page->show();
        f.type(QStringLiteral(" 374"));
        f.page->save();
        f.type(QStringLiteral(" bishop"));
        QVERIFY(runner->shutdown(SAVE_WAIT_MS));
        QCOMPARE(f.body(id), QStringLiteral("Milan 374"));
        f.page->hide();
        runner.reset();
        QCOMPARE(f.body(id), QStringLiteral("Milan 374 bishop"));
        f.page.reset();
    }

    void a_blank_title_is_never_saved_and_loses_no_text() {
        NotesFixture f;
        const qint64 other = f.add(QStringLiteral("Other"));
        const qint64 id = f.add(QStringLiteral("Nicaea"), QStringLiteral("325"));
        f.open();

        f.title_field()->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->save_pending(), SAVE_WAIT_MS);
        QCOMPARE(f.title(id), QStringLiteral("Nicaea"));
        QCOMPARE(f.versions(id), 0);
        QVERIFY2(f.status().contains(QStringLiteral("not saved: a note title is required")), qPrintable(f.status()));

        QTest::keyClicks(f.title_field(), QStringLiteral("Council of Nicaea"));
        f.type(QStringLiteral(" AD"));
        QTRY_COMPARE_WITH_TIMEOUT(f.title(id), QStringLiteral("Council of Nicaea"), SAVE_WAIT_MS);
        QCOMPARE(f.body(id), QStringLiteral("325 AD"));
        QVERIFY(f.listed().contains(QStringLiteral("Council of Nicaea")));

        // Leaving with a blank title keeps the stored title and saves the body.
        f.title_field()->clear();
        f.type(QStringLiteral("!"));
        f.select(other);
        QTRY_COMPARE_WITH_TIMEOUT(f.body(id), QStringLiteral("325 AD!"), SAVE_WAIT_MS);
        QCOMPARE(f.title(id), QStringLiteral("Council of Nicaea"));
    }

    void a_title_already_taken_is_said_on_the_status_line() {
        NotesFixture f;
        f.add(QStringLiteral("Origen"));
        f.add(QStringLiteral("Draft"));
        f.open();
        f.title_field()->setText(QStringLiteral("Origen"));
        QVERIFY2(f.status().contains(QStringLiteral("another note is already titled \u201cOrigen\u201d")),
                 qPrintable(f.status()));
        f.title_field()->setText(QStringLiteral("Origen II"));
        QVERIFY(!f.status().contains(QStringLiteral("already titled")));
    }

    void status_and_context_count_words_and_links() {
        NotesFixture f;
        f.add(QStringLiteral("A"));
        f.add(QStringLiteral("Notes"), QStringLiteral("See [[A]] and\n[[A|again]]  here"));
        QSignalSpy context(&(f.open()), &Page::context_changed);
        QVERIFY(f.page->emit_context());
        QCOMPARE(f.status(), QStringLiteral("5 word(s) \u00b7 2 internal link(s) \u00b7 saved automatically"));
        const ContextPayload payload = last_payload(context);
        QCOMPARE(payload.title.toString(), QStringLiteral("Notes"));
        QCOMPARE(payload.subtitle, QStringLiteral("Markdown note"));
        QCOMPARE(payload.badges.at(0).text, QStringLiteral("5 words"));
        QCOMPARE(payload.facts.at(0).label, QStringLiteral("Outgoing links"));
        QCOMPARE(payload.facts.at(0).value.toString(), QStringLiteral("A, A"));
        QCOMPARE(payload.body, QStringLiteral("No other note links here yet."));

        f.title_field()->clear();
        f.editor()->clear();
        const ContextPayload blank = last_payload(context);
        QCOMPARE(blank.title.toString(), QStringLiteral("Untitled note"));
        QCOMPARE(blank.facts.at(0).value.toString(), QStringLiteral("None"));
    }

    void backlinks_are_listed_and_open_the_linking_note() {
        NotesFixture f;
        const qint64 origen = f.add(QStringLiteral("Origen"), QStringLiteral("Alexandria"));
        const qint64 reader = f.add(QStringLiteral("Reading list"), QStringLiteral("Start with [[Origen|him]]."));
        f.add(QStringLiteral("Lower"), QStringLiteral("[[origen]]"));
        f.open();
        QSignalSpy context(f.page.get(), &Page::context_changed);
        f.page->open_note(origen);
        const ContextPayload payload = last_payload(context);
        QCOMPARE(related_labels(payload), QStringList({QStringLiteral("Reading list")}));
        QVERIFY(payload.body.isEmpty());

        payload.related.at(0).callback();
        QCOMPARE(*f.page->current_note(), reader);
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("Start with [[Origen|him]]."));
    }

    void opening_a_filtered_out_note_clears_the_filter() {
        NotesFixture f;
        const qint64 hidden = f.add(QStringLiteral("Tertullian"));
        f.add(QStringLiteral("Cyprian"), {}, QStringLiteral("carthage"));
        f.open();
        auto* filter = f.page->findChild<QLineEdit*>(QStringLiteral("GlobalSearch"));
        QVERIFY(filter != nullptr);
        filter->setText(QStringLiteral("CARTH"));
        QCOMPARE(f.listed(), QStringList({QStringLiteral("Cyprian")}));
        f.page->open_note(hidden);
        QVERIFY(filter->text().isEmpty());
        QCOMPARE(*f.page->current_note(), hidden);
        QCOMPARE(f.title_field()->text(), QStringLiteral("Tertullian"));
        f.page->open_note(9999);
        QCOMPARE(*f.page->current_note(), hidden);
    }

    void new_note_is_created_selected_and_announced() {
        NotesFixture f;
        f.add(QStringLiteral("Older"));
        QSignalSpy notify(&(f.open()), &Page::notify);
        QVERIFY(f.page->new_action());
        const qint64 id = *f.page->current_note();
        QCOMPARE(f.title(id), QStringLiteral("Untitled note"));
        QCOMPARE(f.body(id), QStringLiteral("# Untitled note\n"));
        QCOMPARE(f.list()->currentItem()->text(), QStringLiteral("Untitled note"));
        QCOMPARE(f.title_field()->selectedText(), QStringLiteral("Untitled note"));
        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("New note created."));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("success"));
        QVERIFY(!f.page->save_pending());
    }

    void wiki_links_in_the_preview_open_or_create_their_note() {
        NotesFixture f;
        const qint64 target = f.add(QStringLiteral("Basil & Gregory"));
        f.add(QStringLiteral("Hub"), QStringLiteral("[[Basil & Gregory|the pair]] and [[Missing note#part]]"));
        QSignalSpy notify(&(f.open()), &Page::notify);
        const QString html = note_html(f.editor()->toPlainText());
        QVERIFY2(html.contains(QStringLiteral("href=\"quorel-note:Basil%20%26%20Gregory\"")), qPrintable(html));

        Q_EMIT f.preview()->anchorClicked(QUrl(QStringLiteral("quorel-note:Basil%20%26%20Gregory")));
        QCOMPARE(*f.page->current_note(), target);

        // Declined: nothing is created.
        const QUrl missing(QStringLiteral("quorel-note:Missing%20note"));
        Q_EMIT f.preview()->anchorClicked(missing);
        QVERIFY(f.notes.with_title(QStringLiteral("Missing note")).isEmpty());
        QCOMPARE(Prompts::records().last().kind, Prompts::Kind::Question);

        Prompts::answer(true);
        Q_EMIT f.preview()->anchorClicked(missing);
        const Rows created = f.notes.with_title(QStringLiteral("Missing note"));
        QCOMPARE(created.size(), 1);
        QCOMPARE(*f.page->current_note(), created.at(0).integer(QStringLiteral("id")));
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("# Missing note\n"));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("success"));
    }

    // A later note under a taken title must not take the links written for the first.
    void a_wiki_link_to_a_shared_title_opens_the_oldest_note() {
        NotesFixture f;
        const qint64 oldest = f.add(QStringLiteral("Origen"), QStringLiteral("The first"));
        f.add(QStringLiteral("Origen"), QStringLiteral("The second"));
        const qint64 hub = f.add(QStringLiteral("Hub"), QStringLiteral("[[Origen]]"));
        f.open();
        QCOMPARE(*f.page->current_note(), hub);
        QVERIFY(f.listed().indexOf(QStringLiteral("Origen")) == f.listed().size() - 2);
        Q_EMIT f.preview()->anchorClicked(QUrl(QStringLiteral("quorel-note:Origen")));
        QCOMPARE(*f.page->current_note(), oldest);
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("The first"));
    }

    void preview_renders_tables_and_fenced_code() {
        NotesFixture f;
        f.add(QStringLiteral("Councils"), QStringLiteral("| Council | Year |\n|---|---|\n| Nicaea | 325 |\n\n"
                                                         "```cpp\nint x = 1; // [[Not a link]]\n```\n"));
        f.open();
        const QString html = note_html(f.editor()->toPlainText());
        QVERIFY(html.contains(QStringLiteral("<th>Council</th>")));
        QVERIFY(html.contains(QStringLiteral("<pre><code class=\"language-cpp\">")));
        QVERIFY2(!html.contains(QStringLiteral("quorel-note")), qPrintable(html));
        QCOMPARE(table_count(f.rendered()->document()->rootFrame()), 1);
        QVERIFY(f.rendered()->toPlainText().contains(QStringLiteral("int x = 1; // [[Not a link]]")));
    }

    void markdown_is_cut_where_pieces_render_alone_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("paragraphs") << QStringLiteral("one\ntwo\n\n\nthree")
                                    << QStringList{QStringLiteral("one\ntwo\n"), QStringLiteral("three\n")};
        QTest::newRow("blank lines in fenced code")
            << QStringLiteral("```\na\n\nb\n```\n\nafter")
            << QStringList{QStringLiteral("```\na\n\nb\n```\n"), QStringLiteral("after\n")};
        QTest::newRow("a longer fence closes only with its kind")
            << QStringLiteral("~~~~\n~~~\n\n```\n~~~~~\n\nafter")
            << QStringList{QStringLiteral("~~~~\n~~~\n\n```\n~~~~~\n"), QStringLiteral("after\n")};
        QTest::newRow("unclosed fence runs to the end")
            << QStringLiteral("```\ncode\n\nstill code") << QStringList{QStringLiteral("```\ncode\n\nstill code\n")};
        QTest::newRow("indented lines continue the piece")
            << QStringLiteral("- item\n\n  more\n\nnext")
            << QStringList{QStringLiteral("- item\n\n  more\n"), QStringLiteral("next\n")};
        QTest::newRow("reference definitions reach every piece")
            << QStringLiteral("See [x][r].\n\n[r]: http://example.com\n\nAgain [x][r].")
            << QStringList{QStringLiteral("See [x][r].\n\n[r]: http://example.com\n"),
                           QStringLiteral("Again [x][r].\n\n[r]: http://example.com\n")};
        QTest::newRow("nothing") << QStringLiteral("\n\n") << QStringList{};
    }
    void markdown_is_cut_where_pieces_render_alone() {
        QFETCH(QString, markdown);
        QFETCH(QStringList, pieces);
        QCOMPARE(markdown_chunks(markdown), pieces);
    }

    void every_edit_shows_what_a_fresh_render_shows() {
        // Each step is an edit of the one before; the live preview must end where rendering from nothing ends.
        const QStringList steps = {
            QStringLiteral("# Title\n\nFirst [[Link]].\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nLast."),
            QStringLiteral("# Title\n\nFirst [[Link]] edited.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nLast."),
            QStringLiteral("# Title\n\nFirst [[Link]] edited.\n\nNew paragraph.\n\n| a | b |\n|---|---|\n| 1 | 2 "
                           "|\n\nLast."),
            QStringLiteral("# Title\n\n```\nFirst [[Link]] edited.\n\nNew paragraph.\n\n| a | b |\n|---|---|\n| 1 | "
                           "2 |\n\nLast."),
            QStringLiteral("# Title\n\n```\nFirst\n```\n\nNew paragraph.\n\nLast."),
            QStringLiteral("Last."),
            QString(),
            QStringLiteral("Again\n\n- a\n- b"),
        };
        NotePreview live;
        // Edits may come while a long note is still filling in.
        live.show_markdown(QStringLiteral("Paragraph with [[a link]] and *emphasis*.\n\n").repeated(3000));
        for (const QString& markdown : steps) {
            live.show_markdown(markdown);
            live.finish();
            NotePreview fresh;
            fresh.show_markdown(markdown);
            fresh.finish();
            QCOMPARE(live.toHtml(), fresh.toHtml());
        }
    }

    void preview_keeps_raw_html_and_remote_content_inert_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("never");
        QTest::newRow("script") << QStringLiteral("<script>alert(1)</script>")
                                << QStringLiteral("<script>alert(1)</script>") << QStringLiteral("<script");
        QTest::newRow("inline html") << QStringLiteral("a <img src=\"http://example.com/t.png\" onerror=x> b")
                                     << QStringLiteral("<img src=") << QStringLiteral("<img");
        QTest::newRow("markdown image") << QStringLiteral("![map](http://example.com/map.png)")
                                        << QStringLiteral("[image: map]") << QStringLiteral("<img");
        QTest::newRow("iframe block") << QStringLiteral("<iframe src=\"http://example.com\"></iframe>\n")
                                      << QStringLiteral("<iframe") << QStringLiteral("<iframe");
    }
    void preview_keeps_raw_html_and_remote_content_inert() {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        QFETCH(QString, never);
        NotesFixture f;
        f.add(QStringLiteral("Hostile"), markdown);
        f.open();
        QVERIFY2(!note_html(markdown).contains(never), qPrintable(note_html(markdown)));
        QVERIFY2(f.rendered()->toPlainText().contains(shown), qPrintable(f.preview()->toPlainText()));
    }

    void preview_follows_no_link_and_loads_nothing() {
        NotesFixture f;
        f.add(QStringLiteral("Links"), QStringLiteral("[site](http://example.com/)"));
        QSignalSpy notify(&(f.open()), &Page::notify);
        const QString before = f.rendered()->toHtml();
        Q_EMIT f.preview()->anchorClicked(QUrl(QStringLiteral("http://example.com/")));
        QCOMPARE(f.preview()->toHtml(), before);
        QVERIFY(f.preview()->source().isEmpty());
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("info"));
        QVERIFY(f.preview()->openLinks() == false);
        QVERIFY(!f.preview()
                     ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.com/a.png")))
                     .isValid());
        QVERIFY(!f.preview()
                     ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                     .isValid());
    }

    void a_note_of_a_megabyte_loads_edits_and_saves_whole() {
        NotesFixture f;
        QString big;
        while (big.size() < 1'000'000) {
            big += QStringLiteral("Lorem ipsum [[Link]] dolor sit amet, **consectetur** adipiscing elit.\n");
        }
        const qint64 id = f.add(QStringLiteral("Big"), big);
        f.open();
        QCOMPARE(f.editor()->toPlainText().size(), big.size());
        QVERIFY(f.rendered()->toPlainText().trimmed().startsWith(QStringLiteral("Lorem ipsum")));
        f.type(QStringLiteral("END"));
        QVERIFY(f.page->save_pending());
        f.page->save();
        QTRY_COMPARE_WITH_TIMEOUT(f.body(id), big + QStringLiteral("END"), SAVE_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(f.preview()->toPlainText().trimmed().endsWith(QStringLiteral("END")), SAVE_WAIT_MS);
    }

    void a_failing_save_keeps_the_text_and_says_why() {
        NotesFixture f;
        const qint64 id = f.add(QStringLiteral("Doomed"), QStringLiteral("text"));
        QSignalSpy notify(&(f.open()), &Page::notify);
        f.type(QStringLiteral(" more"));
        f.base.db().execute(QStringLiteral("DELETE FROM notes WHERE id = ?"), {id});
        QTRY_VERIFY_WITH_TIMEOUT(!notify.isEmpty(), SAVE_WAIT_MS);
        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("Note not found."));
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("text more"));
    }

    // The database's own words are not a sentence on their own: the toast says what could not be done.
    void a_database_failure_while_saving_says_the_note_was_not_saved() {
        NotesFixture f;
        f.add(QStringLiteral("Doomed"), QStringLiteral("text"));
        QSignalSpy notify(&(f.open()), &Page::notify);
        f.base.db().execute(QStringLiteral(
            "CREATE TRIGGER refuse_note_update BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        f.type(QStringLiteral(" more"));
        QTRY_VERIFY_WITH_TIMEOUT(!notify.isEmpty(), SAVE_WAIT_MS);
        const QString toast = notify.last().at(0).toString();
        QVERIFY2(toast.startsWith(QStringLiteral("The note could not be saved: ")) &&
                     toast.contains(QStringLiteral("disk is full")),
                 qPrintable(toast));
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("text more"));
    }
};

QTEST_MAIN(NotesPageTest)
#include "notes_test.moc"
