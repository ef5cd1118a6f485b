#include "services/content_pack_service.h"
#include "services/curriculum_service.h"
#include "services/import_job_service.h"
#include "services/library_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "support/unnamable_file.h"
#include "ui/components/empty_state.h"
#include "ui/components/prompts.h"
#include "ui/pages/import/import_center_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace quorel;
using quorel::testing::child;
using quorel::testing::drop;
using quorel::testing::drop_urls;
using quorel::testing::PageFixture;
using quorel::testing::toasts;
using quorel::testing::UnnamableFile;

namespace {

QString pack_line(const ImportCenterPage& page) {
    QWidget* packs = child<QPushButton>(&page, QStringLiteral("ImportInstallPack"))->parentWidget();
    return child<QLabel>(packs, QStringLiteral("Faint"))->text();
}

struct ImportWorld {
    ImportWorld() { open_page(); }

    // A new page over the same services, as after a restart of the program.
    void open_page() {
        page.reset();
        page = std::make_unique<ImportCenterPage>(fixture.services().import_jobs(), fixture.services().library(),
                                                  &fixture.services().content_packs(), fixture.tasks());
        page->refresh();
    }

    // The status line under the queue, and the line under the pack buttons.
    QString status() const { return child<QLabel>(page.get(), QStringLiteral("Faint"))->text(); }
    QString pack_line() const { return ::pack_line(*page); }

    QString file(const QString& name, const QByteArray& text) {
        return fixture.library.write_file(QStringLiteral("in/") + name, text);
    }

    // "status: message" per job, in queue order.
    QStringList queue() {
        QStringList rows;
        for (const Row& job : fixture.services().import_jobs().list()) {
            rows.append(job.text("status") + QStringLiteral(": ") + job.text("message"));
        }
        return rows;
    }
    QStringList shown_column(int column) const {
        auto* table = child<QTableWidget>(page.get(), QStringLiteral("ImportQueue"));
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            texts.append(table->item(row, column)->text());
        }
        return texts;
    }
    QPushButton* button(const QString& text) const {
        for (QPushButton* candidate : page->findChildren<QPushButton*>()) {
            if (candidate->text().trimmed() == text) {
                return candidate;
            }
        }
        QTest::qFail(qPrintable(QStringLiteral("no button ") + text), __FILE__, __LINE__);
        throw std::runtime_error("no button");
    }
    void run() {
        button(QStringLiteral("Start queued imports"))->click();
        QTRY_VERIFY(!page->running());
    }

    PageFixture fixture;
    std::unique_ptr<ImportCenterPage> page;
};

const QByteArray TINY_PACK =
    "{\n"
    "  \"name\": \"Tiny Pack\",\n"
    "  \"readings\": [\n"
    "    {\"slug\": \"tiny-one\", \"title\": \"First\", \"url\": \"https://example.org/1\", \"access_type\": \"Free "
    "online text\",\n"
    "     \"license_note\": \"Public domain.\", \"audio\": [{\"title\": \"First, read\", \"url\": "
    "\"https://librivox.org/1\"}]},\n"
    "    {\"slug\": \"tiny-two\", \"title\": \"Second\", \"url\": \"https://example.org/2\", \"access_type\": \"Free "
    "online text\",\n"
    "     \"license_note\": \"Public domain.\"}\n"
    "  ]\n"
    "}";

}  // namespace

class ImportCenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queueing_data() {
        QTest::addColumn<QStringList>("queued");  // names under in/; "drop:" marks a dropped path
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("kinds are the extensions in capitals")
            << QStringList{"a.txt", "b.Markdown", "c.htm"} << QStringList{"TXT", "MARKDOWN", "HTM"}
            << QStringList{"Queued 3 document(s). [info]"};
        QTest::newRow("the same file twice is queued once")
            << QStringList{"a.txt", "a.txt", "sub/../a.txt"} << QStringList{"TXT"}
            << QStringList{"Queued 1 document(s). [info]"};
        QTest::newRow("unsupported, missing and folder paths are skipped silently")
            << QStringList{"notes.odt", "missing.txt", "tree"} << QStringList{} << QStringList{};
        QTest::newRow("a dropped folder is walked at any depth, an unsupported drop skipped")
            << QStringList{"drop:tree", "drop:notes.odt"} << QStringList{"PDF", "TXT"}
            << QStringList{"Queued 2 document(s). [info]"};
    }
    void queueing() {
        QFETCH(QStringList, queued);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, toasts);
        ImportWorld world;
        for (const char* name :
             {"a.txt", "b.Markdown", "c.htm", "notes.odt", "tree/x/deep.pdf", "tree/y.txt", "tree/z.odt", "sub/keep"}) {
            world.file(QString::fromUtf8(name), name);
        }
        QSignalSpy notes(world.page.get(), &Page::notify);
        QStringList paths;
        QStringList dropped;
        for (const QString& name : queued) {
            if (name.startsWith(QStringLiteral("drop:"))) {
                dropped.append(world.fixture.library.path(QStringLiteral("in/") + name.mid(5)));
            } else {
                paths.append(world.fixture.library.path(QStringLiteral("in/") + name));
            }
        }
        if (!dropped.isEmpty()) {
            // Dropped on a batch field: queued like any drop on the page, not pasted in as text.
            drop(child<QLineEdit>(world.page.get(), QStringLiteral("ImportTags")), dropped);
            QVERIFY(child<QLineEdit>(world.page.get(), QStringLiteral("ImportTags"))->text().isEmpty());
        } else {
            world.page->queue_paths(paths);
        }
        QCOMPARE(world.shown_column(1), kinds);
        QCOMPARE(::toasts(notes), toasts);
        QCOMPARE(world.page->findChild<EmptyState*>()->isVisibleTo(world.page.get()), kinds.isEmpty());
        for (const QString& source : world.shown_column(0)) {
            QVERIFY2(QFileInfo(source).isAbsolute() && !source.contains(QStringLiteral("..")), qPrintable(source));
        }
    }

    // Each dropped folder is walked the same way, and the unreadable names of all of them are said.
    void dropping_two_folders_reports_the_unreadable_names_of_both() {
        ImportWorld world;
        world.file("one/plain.txt", "Plain one.");
        world.file("two/plain.md", "Plain two.");
        const QString one = world.fixture.library.path("in/one");
        const QString two = world.fixture.library.path("in/two");
        const UnnamableFile first(one, "caf\xe9.txt");
        const UnnamableFile second(two, "na\xefve.md");
        QVERIFY(first.created() && second.created());
        QSignalSpy notes(world.page.get(), &Page::notify);
        drop(world.page.get(), {one, two});
        QCOMPARE(toasts(notes),
                 (QStringList{QStringLiteral("2 file(s) were left out because their names are not valid UTF-8; rename "
                                             "them to import them: %1/caf\uFFFD.txt, %2/na\uFFFDve.md [warning]")
                                  .arg(one, two),
                              QStringLiteral("Queued 2 document(s). [info]")}));
        QCOMPARE(world.shown_column(1), (QStringList{"TXT", "MD"}));
    }

    // A link dragged from a browser is never queued as a file: it is named in a warning, and a file dropped with
    // it is queued.
    void a_dropped_web_link_is_left_out_data() {
        QTest::addColumn<bool>("with_file");
        QTest::addColumn<QStringList>("expected");
        const QString left_out = QStringLiteral(
            "Only files on this computer can be imported; download the file first. Left out: "
            "https://example.org/confessions.txt [warning]");
        QTest::newRow("a web link alone") << false << QStringList{left_out};
        QTest::newRow("a web link with a file") << true << QStringList{left_out, "Queued 1 document(s). [info]"};
    }
    void a_dropped_web_link_is_left_out() {
        QFETCH(bool, with_file);
        QFETCH(QStringList, expected);
        ImportWorld world;
        const QString file = world.file("sermon.txt", "A sermon.");
        QList<QUrl> urls{QUrl(QStringLiteral("https://example.org/confessions.txt"))};
        if (with_file) {
            urls.append(QUrl::fromLocalFile(file));
        }
        QSignalSpy notes(world.page.get(), &Page::notify);
        drop_urls(world.page.get(), urls);
        QCOMPARE(toasts(notes), expected);
        QCOMPARE(world.shown_column(0), with_file ? QStringList{file} : QStringList{});
    }

    void the_queue_survives_a_restart_and_the_next_start_imports_it() {
        ImportWorld world;
        world.page->queue_paths({world.file("one.txt", "One."), world.file("two.md", "# Two")});
        world.open_page();
        QCOMPARE(world.queue(), (QStringList{"Queued: ", "Queued: "}));
        QCOMPARE(world.shown_column(2), (QStringList{"Queued", "Queued"}));

        QSignalSpy notes(world.page.get(), &Page::notify);
        QSignalSpy changed(world.page.get(), &ImportCenterPage::library_changed);
        world.run();
        QCOMPARE(world.queue(), (QStringList{"Imported: one", "Imported: two"}));
        QCOMPARE(toasts(notes), (QStringList{"Imported 2 document(s). [success]"}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(world.status(),
                 QString::fromUtf8("Queue complete · 2 imported · 0 failed. Every file has an explicit result."));
        QVERIFY(
            !child<QProgressBar>(world.page.get(), QStringLiteral("ImportProgress"))->isVisibleTo(world.page.get()));
        QVERIFY(world.button(QStringLiteral("Start queued imports"))->isEnabled());

        notes.clear();
        world.run();
        QCOMPARE(toasts(notes), (QStringList{"Nothing is queued for import. [warning]"}));
    }

    void batch_options_are_read_when_the_run_starts() {
        ImportWorld world;
        const QString original = world.file("rule.txt", "Listen, my son.");
        world.page->queue_paths({original});
        child<QCheckBox>(world.page.get(), QStringLiteral("ImportManagedCopy"))->setChecked(true);
        QTest::keyClicks(child<QLineEdit>(world.page.get(), QStringLiteral("ImportTags")),
                         QStringLiteral("monastic, rule"));
        QTest::keyClicks(child<QLineEdit>(world.page.get(), QStringLiteral("ImportCollection")),
                         QStringLiteral("Benedict"));
        world.run();
        const Rows documents = world.fixture.services().library().list_documents();
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents[0].text("tags"), QStringLiteral("monastic, rule"));
        QCOMPARE(documents[0].text("collection_name"), QStringLiteral("Benedict"));
        QVERIFY(documents[0].truth("managed"));
        QVERIFY(documents[0].text("source_path") != original);
        QVERIFY(QFile::exists(documents[0].text("source_path")));
    }

    void a_file_queued_again_after_its_import_fails_as_a_duplicate() {
        ImportWorld world;
        const QString path = world.file("one.txt", "One.");
        world.page->queue_paths({path});
        world.run();
        world.page->queue_paths({path});
        QSignalSpy notes(world.page.get(), &Page::notify);
        world.run();
        QCOMPARE(world.queue(),
                 (QStringList{"Imported: one", QString::fromUtf8("Failed: Already imported as “one”.")}));
        QCOMPARE(toasts(notes), (QStringList{"Imported 0 document(s). 1 failed. [warning]"}));
    }

    void cancel_finishes_the_current_file_and_leaves_queued_files_queued() {
        ImportWorld world;
        const int files = 150;
        QStringList paths;
        for (int i = 1; i <= files; ++i) {
            paths.append(world.file(QStringLiteral("f%1.txt").arg(i), QStringLiteral("Text %1.").arg(i).toUtf8()));
        }
        world.page->queue_paths(paths);
        QSignalSpy notes(world.page.get(), &Page::notify);
        // This thread holds the write lock until the cancel is in, so the run is still at its first file then,
        // however fast the machine; the page's own writes on this thread run inside this unit.
        world.fixture.db().connect([&](Connection& hold) {
            hold.execute(QStringLiteral("UPDATE import_jobs SET status = status WHERE 0"));
            world.button(QStringLiteral("Start queued imports"))->click();
            QVERIFY(world.page->running());
            QVERIFY(!world.button(QStringLiteral("Start queued imports"))->isEnabled());
            QVERIFY(
                child<QProgressBar>(world.page.get(), QStringLiteral("ImportProgress"))->isVisibleTo(world.page.get()));
            // Queued during the run, so not part of it.
            world.page->queue_paths({world.file("late.txt", "Late.")});
            child<QPushButton>(world.page.get(), QStringLiteral("ImportCancel"))->click();
            QCOMPARE(world.status(), QStringLiteral("Cancellation requested; the current file will finish safely."));
        });
        QTRY_VERIFY(!world.page->running());

        const QStringList queue = world.queue();
        const qsizetype imported = world.fixture.services().library().list_documents().size();
        QCOMPARE(queue.filter(QStringLiteral("Imported: ")).size(), imported);
        // The files the cancel reached before they started are still queued (the late one too), none failed.
        QCOMPARE(queue.filter(QStringLiteral("Queued: ")).size(), files - imported + 1);
        QVERIFY(queue.filter(QStringLiteral("Failed")).isEmpty());
        QVERIFY(imported < files);
        QCOMPARE(queue.last(), QStringLiteral("Queued: "));
        QVERIFY(queue.filter(QStringLiteral("Importing")).isEmpty());
        QCOMPARE(
            toasts(notes).last(),
            QStringLiteral("Imported %1 document(s). %2 left queued. [warning]").arg(imported).arg(files - imported));

        notes.clear();
        world.page->cancel();
        QCOMPARE(toasts(notes), (QStringList{"No import is running. [info]"}));
        // A new run takes the files left queued.
        world.run();
        QCOMPARE(world.fixture.services().library().list_documents().size(), files + 1);
    }

    void retry_requeues_failed_and_cancelled_jobs_only() {
        ImportWorld world;
        const QString path = world.file("vanishing.txt", "Here and gone.");
        world.page->queue_paths({path});
        QFile::remove(path);
        world.run();
        QVERIFY(world.queue().value(0).startsWith(QStringLiteral("Failed: File not found: ")));

        ImportJobService& jobs = world.fixture.services().import_jobs();
        const qint64 cancelled = jobs.add(world.file("c.txt", "Cancelled one."), QStringLiteral("TXT"));
        jobs.set_status(cancelled, QStringLiteral("Cancelled"), QStringLiteral("Cancelled before import"));
        const qint64 stuck = jobs.add(world.file("s.txt", "Stuck one."), QStringLiteral("TXT"));
        jobs.set_status(stuck, QStringLiteral("Importing"));

        world.fixture.library.write_file("in/vanishing.txt", "Here and gone.");
        QSignalSpy notes(world.page.get(), &Page::notify);
        world.button(QStringLiteral("Retry failed"))->click();
        QCOMPARE(world.queue(), (QStringList{"Queued: ", "Queued: ", "Importing: "}));
        QCOMPARE(toasts(notes), (QStringList{"Re-queued 2 file(s). [info]"}));
        world.run();
        QCOMPARE(world.queue(), (QStringList{"Imported: vanishing", "Imported: c", "Importing: "}));

        notes.clear();
        world.button(QStringLiteral("Retry failed"))->click();
        QCOMPARE(toasts(notes), (QStringList{"Re-queued 0 file(s). [info]"}));
    }

    void remove_selected_deletes_the_job_at_once() {
        ImportWorld world;
        world.page->queue_paths({world.file("a.txt", "A."), world.file("b.txt", "B.")});
        auto* remove = child<QPushButton>(world.page.get(), QStringLiteral("ImportRemove"));
        remove->click();  // no selection: nothing happens
        QCOMPARE(world.queue().size(), 2);
        child<QTableWidget>(world.page.get(), QStringLiteral("ImportQueue"))->selectRow(1);
        remove->click();
        QCOMPARE(world.queue().size(), 1);
        QVERIFY(world.shown_column(0).value(0).endsWith(QStringLiteral("a.txt")));
        QVERIFY(Prompts::records().isEmpty());
    }

    void closing_the_page_mid_run_waits_for_the_file_in_progress() {
        ImportWorld world;
        QStringList paths;
        for (int i = 1; i <= 30; ++i) {
            paths.append(world.file(QStringLiteral("f%1.txt").arg(i), QStringLiteral("Text %1.").arg(i).toUtf8()));
        }
        world.page->queue_paths(paths);
        world.button(QStringLiteral("Start queued imports"))->click();
        world.page.reset();
        Database& db = world.fixture.db();
        QCOMPARE(db.one("SELECT COUNT(*) AS n FROM documents WHERE indexing_status != 'complete'")->integer("n"), 0);
        const QStringList queue = world.queue();
        QVERIFY(queue.filter(QStringLiteral("Queued")).isEmpty());
        // Results recorded before the page went; the rest stay "Importing".
        QCOMPARE(queue.filter(QStringLiteral("Importing")).size() + queue.filter(QStringLiteral("Imported")).size() +
                     queue.filter(QStringLiteral("Failed")).size(),
                 30);
    }

    void a_content_pack_is_installed_and_removed() {
        ImportWorld world;
        QSignalSpy notes(world.page.get(), &Page::notify);
        QSignalSpy changed(world.page.get(), &ImportCenterPage::library_changed);
        QCOMPARE(world.pack_line(),
                 QStringLiteral("No packs installed. See docs/CONTENT_ROADMAP.md for vetted sources and "
                                "samples/content-packs for a working example file."));
        world.page->remove_pack();
        QCOMPARE(toasts(notes), (QStringList{"No content packs are installed. [info]"}));

        notes.clear();
        Prompts::answer(world.file("tiny.json", TINY_PACK));
        child<QPushButton>(world.page.get(), QStringLiteral("ImportInstallPack"))->click();
        QCOMPARE(toasts(notes), (QStringList{QString::fromUtf8("Installed “Tiny Pack” · 2 new, 0 updated, 1 "
                                                               "recording(s). [success]")}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(world.pack_line(), QStringLiteral("Installed: Tiny Pack (2 readings)"));
        QCOMPARE(world.fixture.services().curriculum().catalog().size(), 2);

        notes.clear();
        Prompts::answer(QStringLiteral("Tiny Pack (2 readings)"));
        child<QPushButton>(world.page.get(), QStringLiteral("Danger"))->click();
        QCOMPARE(Prompts::records().last().kind, Prompts::Kind::Item);
        QCOMPARE(Prompts::records().last().title, QStringLiteral("Remove a content pack"));
        QCOMPARE(toasts(notes), (QStringList{QString::fromUtf8("Removed “Tiny Pack” and 2 reading(s). Readings still "
                                                               "used by a course were kept. [info]")}));
        QCOMPARE(changed.size(), 2);
        QVERIFY(world.fixture.services().curriculum().catalog().isEmpty());
        QVERIFY(world.pack_line().startsWith(QStringLiteral("No packs installed.")));
    }

    void a_malformed_content_pack_changes_nothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "That file is not valid JSON: ";
        QTest::newRow("no readings") << QByteArray("{\"name\": \"Empty\", \"readings\": []}")
                                     << "The pack contains no readings.";
        QTest::newRow("a reading without its licence")
            << QByteArray(
                   "{\"name\": \"P\", \"readings\": [{\"slug\": \"ok-slug\", \"title\": \"T\", \"url\": "
                   "\"https://e.org\",\n"
                   "                             \"access_type\": \"Free\"}]}")
            << QString::fromUtf8("Reading 1 is missing “license_note”.");
    }
    void a_malformed_content_pack_changes_nothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ImportWorld world;
        QSignalSpy notes(world.page.get(), &Page::notify);
        QSignalSpy changed(world.page.get(), &ImportCenterPage::library_changed);
        Prompts::answer(world.file("bad.json", content));
        world.page->install_pack();
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes[0][0].toString().startsWith(message), qPrintable(notes[0][0].toString()));
        QCOMPARE(notes[0][1].toString(), QStringLiteral("danger"));
        const Prompts::Record box = Prompts::records().last();
        QCOMPARE(box.kind, Prompts::Kind::Warning);
        QCOMPARE(box.title, QStringLiteral("Content pack not installed"));
        QCOMPARE(box.text, notes[0][0].toString());
        QCOMPARE(changed.size(), 0);
        QVERIFY(world.fixture.services().content_packs().installed().isEmpty());
        QVERIFY(world.fixture.services().curriculum().catalog().isEmpty());
    }

    void a_broken_queue_shows_the_empty_state_and_a_toast() {
        ImportWorld world;
        world.page->queue_paths({world.file("a.txt", "A.")});
        world.fixture.db().execute(QStringLiteral("DROP TABLE import_jobs"));
        QSignalSpy notes(world.page.get(), &Page::notify);
        world.page->refresh();
        world.button(QStringLiteral("Start queued imports"))->click();
        QVERIFY(!notes.isEmpty());
        for (const QList<QVariant>& note : notes) {
            QCOMPARE(note[1].toString(), QStringLiteral("danger"));
        }
        QVERIFY(world.page->findChild<EmptyState*>()->isVisibleTo(world.page.get()));
        QVERIFY(!world.page->running());
    }

    void without_a_pack_service_the_pack_controls_do_nothing() {
        PageFixture fixture;
        ImportCenterPage page(fixture.services().import_jobs(), fixture.services().library(), nullptr, fixture.tasks());
        page.refresh();
        QSignalSpy notes(&page, &Page::notify);
        child<QPushButton>(&page, QStringLiteral("ImportInstallPack"))->click();
        child<QPushButton>(&page, QStringLiteral("Danger"))->click();
        QVERIFY(pack_line(page).isEmpty());
        QVERIFY(notes.isEmpty());
        QVERIFY(Prompts::records().isEmpty());
    }
};

QTEST_MAIN(ImportCenterTest)
#include "import_center_test.moc"
