#include "services/library_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "support/unnamable_file.h"
#include "ui/components/desktop_opener.h"
#include "ui/components/empty_state.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/pages/library/library_page.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace quorel;
using quorel::testing::badge_texts;
using quorel::testing::child;
using quorel::testing::drop;
using quorel::testing::drop_urls;
using quorel::testing::last_payload;
using quorel::testing::PageFixture;
using quorel::testing::toasts;
using quorel::testing::UnnamableFile;

namespace {

// A library of three documents (one missing, one OCR-suspect, one linked to a reading with a recording) and two
// linked editions (one with a recording), each with a known import time so that the order is fixed.
struct LibraryWorld {
    LibraryWorld() : page(fixture.services().library(), fixture.services().curriculum(), fixture.tasks()) {
        tester =
            std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        confessions = add_document("Confessions.txt", "Late have I loved thee.", "Augustine", "patristics",
                                   "2024-01-01 10:00:00");
        city = add_document("City of God.txt", "Two cities.", "Augustine", "", "2024-01-02 10:00:00");
        institutes =
            add_document("Institutes.txt", "Knowledge of God.", "Calvin", "reformation", "2024-01-03 10:00:00");
        fixture.db().execute(QStringLiteral("UPDATE documents SET missing = 1 WHERE id = ?"), {city});
        fixture.db().execute(QStringLiteral("UPDATE documents SET ocr_suspected = 1, title = ? WHERE id = ?"),
                             {QStringLiteral("Institutes <1536>"), institutes});
        const qint64 linked = add_reading("augustine-confessions", "Augustine", "Confessions (Pusey)", confessions);
        add_recording(linked, "Confessions, read", "https://librivox.org/confessions/");
        incarnation = add_reading("athanasius-incarnation", "Athanasius", "On the Incarnation");
        add_recording(incarnation, "On the Incarnation, read", "https://librivox.org/incarnation/");
        lectures = add_reading("cyril-lectures", "Cyril of Jerusalem", "Catechetical Lectures");
        page.show();
        DesktopOpener::set_handler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    ~LibraryWorld() { DesktopOpener::set_handler({}); }

    qint64 add_document(const QString& name, const QByteArray& text, const QString& author, const QString& tags,
                        const QString& imported_at, bool managed = false) {
        const QString path = fixture.library.write_file(QStringLiteral("originals/") + name, text);
        const qint64 id = fixture.services().library().import_document(path, managed, tags).id;
        fixture.db().execute(QStringLiteral("UPDATE documents SET author = ?, imported_at = ? WHERE id = ?"),
                             {author, imported_at, id});
        return id;
    }
    qint64 add_reading(const QString& slug, const QString& author, const QString& title, qint64 document = 0) {
        return fixture.db().execute(
            QStringLiteral("INSERT INTO reading_resources (slug, author, title, url, access_type, license_note, "
                           "topics, edition_note, document_id) VALUES (?, ?, ?, ?, 'Free online text', "
                           "'Public domain.', 'incarnation, grace', 'An older translation.', ?)"),
            {slug, author, title, QStringLiteral("https://example.org/") + slug,
             document > 0 ? QVariant(document) : QVariant()});
    }
    void add_recording(qint64 reading, const QString& title, const QString& url) {
        fixture.db().execute(QStringLiteral("INSERT INTO reading_audio_resources (reading_resource_id, title, url, "
                                            "duration, narrator, coverage_note) VALUES (?, ?, ?, '3:12:00', "
                                            "'A volunteer', 'The whole work.')"),
                             {reading, title, url});
    }

    LibraryTableModel* model() const {
        return qobject_cast<LibraryTableModel*>(child<QTableView>(&page, QStringLiteral("LibraryTable"))->model());
    }
    QString status() const { return child<QLabel>(&page, QStringLiteral("Faint"))->text(); }
    QStringList titles() const {
        QStringList shown;
        for (int row = 0; row < model()->rowCount(); ++row) {
            shown.append(model()->entry(row)->cells[LibraryTableModel::TITLE]);
        }
        return shown;
    }
    int row_of(const QString& title) const { return static_cast<int>(titles().indexOf(title)); }
    void select(const QString& title) {
        const int row = row_of(title);
        QVERIFY2(row >= 0, qPrintable(title));
        child<QTableView>(&page, QStringLiteral("LibraryTable"))->selectRow(row);
    }
    void set_filter(const QString& text) {
        auto* field = page.findChild<SearchField*>();
        field->clear();
        QTest::keyClicks(field, text);
    }
    void set_scope(const QString& scope) {
        child<QComboBox>(&page, QStringLiteral("LibraryScope"))->setCurrentText(scope);
    }
    void click(const QString& name) { child<QPushButton>(&page, name)->click(); }

    PageFixture fixture;
    LibraryPage page;
    std::unique_ptr<QAbstractItemModelTester> tester;
    qint64 confessions = 0;
    qint64 city = 0;
    qint64 institutes = 0;
    qint64 incarnation = 0;
    qint64 lectures = 0;
    QList<QUrl> opened;
};

QStringList action_labels(const ContextPayload& payload) {
    QStringList labels;
    for (const auto& action : payload.actions) {
        labels.append(action.label);
    }
    return labels;
}

QVariant fact(const ContextPayload& payload, const QString& label) {
    for (const auto& fact : payload.facts) {
        if (fact.label == label) {
            return fact.value;
        }
    }
    return QStringLiteral("<no such fact>");
}

void run_action(const ContextPayload& payload, const QString& label) {
    for (const auto& action : payload.actions) {
        if (action.label == label) {
            action.callback();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no action ") + label));
}

}  // namespace

class LibraryPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filter_and_scope_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("titles");
        const QStringList documents{"Institutes <1536>", "City of God", "Confessions"};
        QTest::newRow("everything: documents newest first, then editions by author")
            << ""
            << "Everything" << (documents + QStringList{"On the Incarnation", "Catechetical Lectures"});
        QTest::newRow("local documents") << ""
                                         << "Local documents" << documents;
        QTest::newRow("linked editions leave out readings that have a document")
            << ""
            << "Linked editions" << QStringList{"On the Incarnation", "Catechetical Lectures"};
        QTest::newRow("with audio counts a document through its reading")
            << ""
            << "With audio" << QStringList{"Confessions", "On the Incarnation"};
        QTest::newRow("needs attention: missing or OCR-suspect documents only")
            << ""
            << "Needs attention" << QStringList{"Institutes <1536>", "City of God"};
        QTest::newRow("filter by author, any case") << "AUGUSTINE"
                                                    << "Everything" << QStringList{"City of God", "Confessions"};
        QTest::newRow("filter by tag") << "reform"
                                       << "Everything" << QStringList{"Institutes <1536>"};
        QTest::newRow("filter reaches edition authors") << "Athanasius"
                                                        << "Everything" << QStringList{"On the Incarnation"};
        QTest::newRow("filter reaches recordings' narrators") << "volunteer"
                                                              << "Linked editions" << QStringList{"On the Incarnation"};
        QTest::newRow("filter and scope together") << "augustine"
                                                   << "Needs attention" << QStringList{"City of God"};
    }
    void filter_and_scope() {
        QFETCH(QString, filter);
        QFETCH(QString, scope);
        QFETCH(QStringList, titles);
        LibraryWorld world;
        world.page.refresh();
        world.set_scope(scope);
        world.set_filter(filter);
        QCOMPARE(world.titles(), titles);
        QVERIFY(!world.page.findChild<EmptyState*>()->isVisibleTo(&world.page));
    }

    void cells_and_status_line() {
        LibraryWorld world;
        world.page.refresh();
        const auto cells = [&](const QString& title) {
            return QStringList(world.model()->entry(world.row_of(title))->cells.begin(),
                               world.model()->entry(world.row_of(title))->cells.end())
                .mid(LibraryTableModel::TYPE, 3);
        };
        QCOMPARE(cells("Confessions"), (QStringList{"Text + audio", "", "Unread"}));
        QCOMPARE(cells("City of God"), (QStringList{"Text", "", "Missing file"}));
        QCOMPARE(cells("Institutes <1536>"), (QStringList{"Text", "", "OCR suggested"}));
        QCOMPARE(cells("On the Incarnation"),
                 (QStringList{"Linked book + audio", "Course reading list", "Free online text"}));
        QCOMPARE(cells("Catechetical Lectures"),
                 (QStringList{"Linked book", "Course reading list", "Free online text"}));
        QCOMPARE(world.status(),
                 QString::fromUtf8("3 local document(s) · 2 lawful linked edition(s) · 2 with public-domain audio. "
                                   "Double-click a row to open it."));
    }

    void a_filter_without_match_shows_the_empty_state() {
        LibraryWorld world;
        world.page.refresh();
        QSignalSpy context(&world.page, &Page::context_changed);
        world.set_filter(QStringLiteral("nothing like this"));
        QVERIFY(world.page.findChild<EmptyState*>()->isVisibleTo(&world.page));
        QVERIFY(!child<QTableView>(&world.page, QStringLiteral("LibraryTable"))->isVisibleTo(&world.page));
        QVERIFY(!world.page.findChild<QTextBrowser*>()->parentWidget()->isVisibleTo(&world.page));
        QVERIFY(last_payload(context).is_empty());
        world.set_filter({});
        QVERIFY(!world.page.findChild<EmptyState*>()->isVisibleTo(&world.page));
        QCOMPARE(world.titles().size(), 5);
    }

    void a_broken_library_shows_the_empty_state_and_a_toast() {
        LibraryWorld world;
        world.page.refresh();
        world.fixture.db().execute(QStringLiteral("ALTER TABLE documents RENAME TO documents_gone"));
        QSignalSpy notes(&world.page, &Page::notify);
        world.page.refresh();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0][1].toString(), QStringLiteral("danger"));
        QVERIFY(world.page.findChild<EmptyState*>()->isVisibleTo(&world.page));
        QCOMPARE(world.model()->rowCount(), 0);
    }

    void document_detail_and_context() {
        LibraryWorld world;
        world.page.refresh();
        QSignalSpy context(&world.page, &Page::context_changed);
        QSignalSpy opened(&world.page, &Page::open_document);
        world.select(QStringLiteral("Confessions"));
        const ContextPayload payload = last_payload(context);
        QCOMPARE(payload.title.toString(), QStringLiteral("Confessions"));
        QCOMPARE(payload.subtitle, QStringLiteral("Augustine"));
        QCOMPARE(badge_texts(payload), (QStringList{"Text/info", "Unread/neutral"}));
        QCOMPARE(fact(payload, "Tags").toString(), QStringLiteral("patristics"));
        QCOMPARE(fact(payload, "Audio recordings").toInt(), 1);
        QCOMPARE(fact(payload, "Imported").toString(), QStringLiteral("2024-01-01 10:00:00"));
        QCOMPARE(action_labels(payload), (QStringList{"Open in reader", "Open original file", "Listen (LibriVox)"}));
        const QString html = world.page.findChild<QTextBrowser*>()->toHtml();
        QVERIFY(html.contains(QStringLiteral("Listen free")));
        QVERIFY(html.contains(QStringLiteral("https://librivox.org/confessions/")));
        QVERIFY(html.contains(QStringLiteral("Bundled or imported local text.")));

        run_action(payload, QStringLiteral("Open in reader"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toLongLong(), world.confessions);
        run_action(payload, QStringLiteral("Listen (LibriVox)"));
        QCOMPARE(world.opened.value(0), QUrl(QStringLiteral("https://librivox.org/confessions/")));

        world.select(QStringLiteral("City of God"));
        QCOMPARE(badge_texts(last_payload(context)),
                 (QStringList{"Text/info", "Unread/neutral", "Missing file/danger"}));
        QCOMPARE(action_labels(last_payload(context)), (QStringList{"Open in reader", "Open original file"}));

        // Markup in a title is shown as text.
        world.select(QStringLiteral("Institutes <1536>"));
        QVERIFY(world.page.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("Institutes <1536>")));
        QVERIFY(badge_texts(last_payload(context)).contains(QStringLiteral("OCR suggested/warning")));

        QVERIFY(world.page.emit_context());
        QCOMPARE(last_payload(context).title.toString(), QStringLiteral("Institutes <1536>"));
    }

    void a_page_in_the_background_leaves_the_context_panel_alone() {
        LibraryWorld world;
        world.page.hide();
        QSignalSpy context(&world.page, &Page::context_changed);
        world.page.refresh();
        world.select(QStringLiteral("Confessions"));
        QVERIFY(context.isEmpty());
        QVERIFY(world.page.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("Confessions")));
        QVERIFY(world.page.emit_context());
        QCOMPARE(last_payload(context).title.toString(), QStringLiteral("Confessions"));
    }

    void edition_detail_and_context() {
        LibraryWorld world;
        world.page.refresh();
        QSignalSpy context(&world.page, &Page::context_changed);
        QSignalSpy navigate(&world.page, &Page::navigate);
        world.select(QStringLiteral("On the Incarnation"));
        const ContextPayload payload = last_payload(context);
        QCOMPARE(payload.subtitle, QStringLiteral("Athanasius"));
        QCOMPARE(badge_texts(payload), (QStringList{"Free online text/accent", "Audio available/success"}));
        QCOMPARE(fact(payload, "Topics").toString(), QStringLiteral("incarnation, grace"));
        QCOMPARE(fact(payload, "Used in courses").toString(), QString());
        QCOMPARE(action_labels(payload), (QStringList{"Open legal source", "Listen (LibriVox)", "Go to Courses"}));
        const QString text = world.page.findChild<QTextBrowser*>()->toPlainText();
        for (const char* part :
             {"Open the legal source", "Assigned in", "Reference catalog", "A volunteer", "The whole work."}) {
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        }
        run_action(payload, QStringLiteral("Go to Courses"));
        QCOMPARE(navigate.value(0).value(0).toString(), QStringLiteral("Courses"));

        world.select(QStringLiteral("Catechetical Lectures"));
        QCOMPARE(action_labels(last_payload(context)), (QStringList{"Open legal source", "Go to Courses"}));
    }

    void open_source_and_listen_buttons() {
        LibraryWorld world;
        world.page.refresh();
        QSignalSpy notes(&world.page, &Page::notify);
        QSignalSpy opened(&world.page, &Page::open_document);
        QSignalSpy navigate(&world.page, &Page::navigate);

        world.select(QStringLiteral("On the Incarnation"));
        world.click(QStringLiteral("LibraryOpen"));
        world.click(QStringLiteral("LibrarySource"));
        world.click(QStringLiteral("LibraryListen"));
        QCOMPARE(world.opened, (QList<QUrl>{QUrl("https://example.org/athanasius-incarnation"),
                                            QUrl("https://example.org/athanasius-incarnation"),
                                            QUrl("https://librivox.org/incarnation/")}));
        QCOMPARE(toasts(notes), (QStringList{"Opened the linked edition in your browser. [info]",
                                             "Opened the public-domain recording page. [info]"}));

        world.opened.clear();
        notes.clear();
        world.select(QStringLiteral("Confessions"));
        world.click(QStringLiteral("LibraryOpen"));
        QCOMPARE(opened.value(0).value(0).toLongLong(), world.confessions);
        world.click(QStringLiteral("LibrarySource"));
        QCOMPARE(world.opened.value(0).toLocalFile(), world.fixture.library.path("originals/Confessions.txt"));

        world.select(QStringLiteral("Institutes <1536>"));
        world.click(QStringLiteral("LibraryListen"));
        QCOMPARE(toasts(notes), (QStringList{"No verified recording is linked to this title. [warning]"}));

        // The Bible's own edition goes to the Bible page instead of the browser.
        world.fixture.db().execute(QStringLiteral("UPDATE reading_resources SET slug = 'web-bible' WHERE id = ?"),
                                   {world.lectures});
        world.page.refresh();
        world.select(QStringLiteral("Catechetical Lectures"));
        world.opened.clear();
        world.click(QStringLiteral("LibraryOpen"));
        QCOMPARE(navigate.value(0).value(0).toString(), QStringLiteral("Bible"));
        QVERIFY(world.opened.isEmpty());
    }

    void a_vanished_row_shows_no_detail_and_its_original_is_reported() {
        LibraryWorld world;
        world.page.refresh();
        QSignalSpy context(&world.page, &Page::context_changed);
        QSignalSpy notes(&world.page, &Page::notify);
        QFile::remove(world.fixture.library.path("originals/City of God.txt"));
        world.select(QStringLiteral("City of God"));
        world.click(QStringLiteral("LibrarySource"));
        QVERIFY(world.opened.isEmpty());
        QCOMPARE(notes.value(0).value(1).toString(), QStringLiteral("warning"));
        QVERIFY(notes.value(0).value(0).toString().contains(QStringLiteral("City of God.txt")));

        world.fixture.services().library().remove(world.confessions);
        world.select(QStringLiteral("Confessions"));
        QVERIFY(last_payload(context).is_empty());
        QVERIFY(world.page.findChild<QTextBrowser*>()->toPlainText().isEmpty());
    }

    void removal_data() {
        QTest::addColumn<bool>("managed");
        QTest::addColumn<bool>("answer");
        QTest::newRow("in place, confirmed") << false << true;
        QTest::newRow("managed copy, confirmed") << true << true;
        QTest::newRow("managed copy, declined") << true << false;
    }
    void removal() {
        QFETCH(bool, managed);
        QFETCH(bool, answer);
        LibraryWorld world;
        const qint64 id =
            world.add_document("Rule.txt", "Listen, my son.", "Benedict", "", "2024-02-01 00:00:00", managed);
        const QString stored = world.fixture.services().library().document(id)->text("source_path");
        const QString original = world.fixture.library.path("originals/Rule.txt");
        QCOMPARE(stored != original, managed);
        world.page.refresh();
        world.select(QStringLiteral("Rule"));
        QSignalSpy notes(&world.page, &Page::notify);
        Prompts::answer(answer);
        world.click(QStringLiteral("Danger"));

        const QList<Prompts::Record> prompts = Prompts::records();
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts[0].title, QStringLiteral("Remove document"));
        QVERIFY(prompts[0].text.startsWith(QString::fromUtf8("Remove “Rule” from the library? Its extracted text")));
        QCOMPARE(prompts[0].text.contains(QStringLiteral("the managed copy will be deleted too")), managed);
        QCOMPARE(world.fixture.services().library().document(id).has_value(), !answer);
        QCOMPARE(world.row_of(QStringLiteral("Rule")) >= 0, !answer);
        QVERIFY(QFile::exists(original));  // the user's own file is never touched
        QCOMPARE(QFile::exists(stored), !answer || !managed);
        QCOMPARE(toasts(notes),
                 answer ? QStringList{QString::fromUtf8("Removed “Rule” from the library. [info]")} : QStringList{});
    }

    void removing_a_linked_edition_only_warns() {
        LibraryWorld world;
        world.page.refresh();
        world.select(QStringLiteral("On the Incarnation"));
        QSignalSpy notes(&world.page, &Page::notify);
        world.click(QStringLiteral("Danger"));
        QVERIFY(Prompts::records().isEmpty());
        QCOMPARE(toasts(notes), (QStringList{"Linked course editions are part of the curriculum and cannot be "
                                             "removed here. [warning]"}));
        QVERIFY(world.row_of(QStringLiteral("On the Incarnation")) >= 0);
    }

    void dropping_three_files_with_a_duplicate_imports_on_the_worker() {
        LibraryWorld world;
        world.page.refresh();
        auto& library = world.fixture.library;
        const QStringList files{library.write_file("drop/Sermon one.txt", "The first sermon."),
                                library.write_file("drop/Sermon two.md", "# The second sermon"),
                                library.write_file("drop/copy.txt", "Late have I loved thee.")};
        QSignalSpy notes(&world.page, &Page::notify);
        // Dropped on the filter field: the drop reaches the page and pastes no text into the filter.
        drop(world.page.findChild<SearchField*>(), files);
        QVERIFY(world.page.findChild<SearchField*>()->text().isEmpty());
        QVERIFY(world.page.import_running());
        QVERIFY(child<QWidget>(&world.page, QStringLiteral("LibraryImportProgress"))->isVisibleTo(&world.page));
        QCOMPARE(child<QProgressBar>(&world.page, QStringLiteral("LibraryProgressBar"))->maximum(), 3);
        QTRY_VERIFY(!world.page.import_running());

        QCOMPARE(toasts(notes), (QStringList{"Imported 2 document(s). 1 failed. [warning]"}));
        const QList<Prompts::Record> prompts = Prompts::records();
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts[0].kind, Prompts::Kind::Warning);
        QCOMPARE(prompts[0].title, QStringLiteral("Some documents were not imported"));
        QCOMPARE(prompts[0].text, QString::fromUtf8("copy.txt: Already imported as “Confessions”."));
        QVERIFY(!child<QWidget>(&world.page, QStringLiteral("LibraryImportProgress"))->isVisibleTo(&world.page));
        QVERIFY(world.row_of(QStringLiteral("Sermon one")) >= 0);
        QVERIFY(world.row_of(QStringLiteral("Sermon two")) >= 0);
        QCOMPARE(world.fixture.services().library().list_documents().size(), 5);
    }

    void bad_drops_data() {
        QTest::addColumn<QStringList>("files");    // written under the drop folder ("name=content")
        QTest::addColumn<QStringList>("dropped");  // paths under the drop folder
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("box");  // the warning box's lines, empty when none
        QTest::newRow("a folder imports every supported file at any depth and nothing else")
            << QStringList{"tree/a.txt=alpha", "tree/deep/er/b.html=<p>beta</p>", "tree/c.odt=gamma"}
            << QStringList{"tree"} << "Imported 2 document(s). [success]"
            << "";
        QTest::newRow("an unsupported file is a failure with its reason")
            << QStringList{"notes.odt=gamma"} << QStringList{"notes.odt"}
            << "Imported 0 document(s). 1 failed. [warning]"
            << "notes.odt: Unsupported document type: .odt";
        QTest::newRow("an unreadable file is a failure with the importer's reason")
            << QStringList{"broken.pdf=%PDF-1.7 not really"} << QStringList{"broken.pdf"}
            << "Imported 0 document(s). 1 failed. [warning]"
            << "broken.pdf: ";
        QTest::newRow("a file that vanished before the import")
            << QStringList{} << QStringList{"gone.txt"} << "Imported 0 document(s). 1 failed. [warning]"
            << "gone.txt: File not found: ";
        QTest::newRow("a folder without supported files imports nothing")
            << QStringList{"empty/c.odt=gamma"} << QStringList{"empty"}
            << "No supported documents were found in what you dropped. [warning]"
            << "";
    }
    void bad_drops() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, dropped);
        QFETCH(QString, toast);
        QFETCH(QString, box);
        LibraryWorld world;
        world.page.refresh();
        auto& library = world.fixture.library;
        for (const QString& file : files) {
            const qsizetype equals = file.indexOf(QLatin1Char('='));
            library.write_file(QStringLiteral("drop/") + file.left(equals), file.mid(equals + 1).toUtf8());
        }
        QStringList paths;
        for (const QString& path : dropped) {
            paths.append(library.path(QStringLiteral("drop/") + path));
        }
        const qsizetype before = world.fixture.services().library().list_documents().size();
        QSignalSpy notes(&world.page, &Page::notify);
        drop(&world.page, paths);
        QTRY_VERIFY(!world.page.import_running());
        QCOMPARE(toasts(notes), QStringList{toast});
        const QList<Prompts::Record> prompts = Prompts::records();
        QCOMPARE(prompts.isEmpty(), box.isEmpty());
        if (!box.isEmpty()) {
            QVERIFY2(prompts[0].text.startsWith(box), qPrintable(prompts[0].text));
        }
        const qsizetype imported = toast.startsWith(QStringLiteral("Imported 2")) ? 2 : 0;
        QCOMPARE(world.fixture.services().library().list_documents().size(), before + imported);
        // Nothing half-written: every document is fully indexed.
        QCOMPARE(world.fixture.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM documents WHERE indexing_status != 'complete'"))
                     ->integer("n"),
                 0);
    }

    void thirteen_failures_show_twelve_lines_and_count_thirteen() {
        LibraryWorld world;
        QStringList paths;
        for (int i = 1; i <= 13; ++i) {
            paths.append(world.fixture.library.path(QStringLiteral("missing-%1.txt").arg(i)));
        }
        QSignalSpy notes(&world.page, &Page::notify);
        world.page.import_paths(paths);
        QTRY_VERIFY(!world.page.import_running());
        QCOMPARE(toasts(notes), (QStringList{"Imported 0 document(s). 13 failed. [warning]"}));
        const QStringList lines = Prompts::records().value(0).text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 12);
        QVERIFY(lines.first().startsWith(QStringLiteral("missing-1.txt: File not found: ")));
        QVERIFY(lines.last().startsWith(QStringLiteral("missing-12.txt: ")));
    }

    void file_and_folder_dialogs_import_on_the_worker() {
        LibraryWorld world;
        auto& library = world.fixture.library;
        const QString one = library.write_file("chosen/one.txt", "One.");
        library.write_file("folder/two.txt", "Two.");
        library.write_file("folder/sub/three.md", "Three.");
        library.write_file("folder/sub/dup.txt", "One.");
        QSignalSpy notes(&world.page, &Page::notify);

        Prompts::answer(QStringList{one});
        QVERIFY(world.page.new_action());
        QTRY_VERIFY(!world.page.import_running());
        Prompts::answer(library.path("folder"));
        world.click(QStringLiteral("LibraryImportFolder"));
        QTRY_VERIFY(!world.page.import_running());

        QCOMPARE(toasts(notes),
                 (QStringList{"Imported 1 document(s). [success]",
                              "Imported 2 document(s) from the folder. 1 could not be read. [warning]"}));
        const QList<Prompts::Record> prompts = Prompts::records();
        QCOMPARE(prompts.size(), 3);
        QCOMPARE(prompts[0].title, QStringLiteral("Import theological documents"));
        QCOMPARE(prompts[1].title, QStringLiteral("Import a folder"));
        QCOMPARE(prompts[2].title, QStringLiteral("Import completed with errors"));
        QCOMPARE(prompts[2].text, QString::fromUtf8("dup.txt: Already imported as “one”."));

        // Cancelled dialogs import nothing.
        notes.clear();
        world.page.choose_files();
        world.page.choose_folder();
        QVERIFY(!world.page.import_running());
        QVERIFY(notes.isEmpty());
    }

    // A file whose name is not valid UTF-8 cannot be opened by name: it is named in a warning, never skipped
    // silently.
    void a_folder_file_with_an_unreadable_name_is_reported() {
        LibraryWorld world;
        auto& library = world.fixture.library;
        library.write_file("odd/plain.txt", "Plain.");
        const UnnamableFile odd(library.path("odd"), "caf\xe9.txt");
        QVERIFY(odd.created());
        QSignalSpy notes(&world.page, &Page::notify);
        Prompts::answer(library.path("odd"));
        world.page.choose_folder();
        QTRY_VERIFY(!world.page.import_running());
        const QStringList shown = toasts(notes);
        QVERIFY2(!shown.filter(QStringLiteral("not valid UTF-8")).isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY2(!shown.filter(QStringLiteral("Imported 1 document(s)")).isEmpty(),
                 qPrintable(shown.join(QLatin1Char('|'))));
    }

    // Each dropped folder is walked the same way, and the unreadable names of all of them are said.
    void dropping_two_folders_reports_the_unreadable_names_of_both() {
        LibraryWorld world;
        auto& library = world.fixture.library;
        library.write_file("drop/one/plain.txt", "Plain one.");
        library.write_file("drop/two/plain.md", "Plain two.");
        const UnnamableFile first(library.path("drop/one"), "caf\xe9.txt");
        const UnnamableFile second(library.path("drop/two"), "na\xefve.md");
        QVERIFY(first.created() && second.created());
        QSignalSpy notes(&world.page, &Page::notify);
        drop(&world.page, {library.path("drop/one"), library.path("drop/two")});
        QTRY_VERIFY(!world.page.import_running());
        QCOMPARE(toasts(notes),
                 (QStringList{QStringLiteral("2 file(s) were left out because their names are not valid UTF-8; rename "
                                             "them to import them: %1, %2 [warning]")
                                  .arg(library.path(QString::fromUtf8("drop/one/caf\uFFFD.txt")),
                                       library.path(QString::fromUtf8("drop/two/na\uFFFDve.md"))),
                              QStringLiteral("Imported 2 document(s). [success]")}));
    }

    // A link dragged from a browser is never taken for a file: it is named in a warning, and a file dropped with
    // it is imported.
    void a_dropped_web_link_is_left_out_data() {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("with_file");
        QTest::addColumn<QStringList>("expected");
        const QString left_out =
            QStringLiteral("Only files on this computer can be imported; download the file first. Left out: ");
        QTest::newRow("a web link alone") << QStringList{"https://example.org/confessions.txt"} << false
                                          << QStringList{left_out + "https://example.org/confessions.txt [warning]"};
        QTest::newRow("web links with a file")
            << QStringList{"http://example.org/a.txt", "https://example.org/b.pdf"} << true
            << QStringList{left_out + "http://example.org/a.txt, https://example.org/b.pdf [warning]",
                           "Imported 1 document(s). [success]"};
    }
    void a_dropped_web_link_is_left_out() {
        QFETCH(QStringList, links);
        QFETCH(bool, with_file);
        QFETCH(QStringList, expected);
        LibraryWorld world;
        world.page.refresh();
        QList<QUrl> urls;
        for (const QString& link : links) {
            urls.append(QUrl(link));
        }
        if (with_file) {
            urls.insert(1, QUrl::fromLocalFile(world.fixture.library.write_file("drop/sermon.txt", "A sermon.")));
        }
        QSignalSpy notes(&world.page, &Page::notify);
        drop_urls(&world.page, urls);
        QTRY_VERIFY(!world.page.import_running());
        QCOMPARE(toasts(notes), expected);
        QVERIFY(Prompts::records().isEmpty());
        QCOMPARE(world.fixture.services().library().list_documents().size(), with_file ? 4 : 3);
        QCOMPARE(world.row_of(QStringLiteral("sermon")) >= 0, with_file);
    }

    void cancelling_finishes_the_file_in_progress_and_reports_the_rest() {
        LibraryWorld world;
        // Enough files that the run is still going when the cancel arrives, however fast the machine.
        const int files = 150;
        QStringList paths;
        for (int i = 1; i <= files; ++i) {
            paths.append(world.fixture.library.write_file(QStringLiteral("many/file%1.txt").arg(i),
                                                          QStringLiteral("Distinct text %1.").arg(i).toUtf8()));
        }
        QSignalSpy notes(&world.page, &Page::notify);
        world.page.import_paths(paths);
        world.click(QStringLiteral("LibraryCancelImport"));
        QCOMPARE(world.status(), QStringLiteral("Cancellation requested; the current file will finish safely."));
        QTRY_VERIFY(!world.page.import_running());
        const qsizetype imported = world.fixture.services().library().list_documents().size() - 3;
        QVERIFY(imported < files);
        const QStringList lines = Prompts::records().value(0).text.split(QLatin1Char('\n'));
        QVERIFY(lines.first().endsWith(QStringLiteral(": Cancelled before import")));
        QCOMPARE(
            toasts(notes),
            (QStringList{
                QStringLiteral("Imported %1 document(s). %2 failed. [warning]").arg(imported).arg(files - imported)}));
        QCOMPARE(world.fixture.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM documents WHERE indexing_status != 'complete'"))
                     ->integer("n"),
                 0);
    }

    void a_second_import_waits_for_the_first_and_the_page_can_go_mid_run() {
        PageFixture fixture;
        auto page = std::make_unique<LibraryPage>(fixture.services().library(), fixture.services().curriculum(),
                                                  fixture.tasks());
        QStringList paths;
        for (int i = 1; i <= 20; ++i) {
            paths.append(fixture.library.write_file(QStringLiteral("many/file%1.txt").arg(i),
                                                    QStringLiteral("Distinct text %1.").arg(i).toUtf8()));
        }
        QSignalSpy notes(page.get(), &Page::notify);
        page->import_paths(paths);
        page->import_paths(paths);
        QCOMPARE(toasts(notes),
                 (QStringList{"An import is already running; wait for it to finish or cancel it. [warning]"}));
        // Destroying the page mid-run waits for the file in progress; nothing is left half-written.
        page.reset();
        QCOMPARE(fixture.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM documents WHERE indexing_status != 'complete'"))
                     ->integer("n"),
                 0);
        QCOMPARE(fixture.db()
                     .one(QStringLiteral("SELECT COUNT(*) AS n FROM documents d WHERE NOT EXISTS "
                                         "(SELECT 1 FROM document_chunks c WHERE c.document_id = d.id)"))
                     ->integer("n"),
                 0);
    }
};

QTEST_MAIN(LibraryPageTest)
#include "library_test.moc"
