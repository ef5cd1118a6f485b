#include "ui/pages/reader/document_viewer.h"

#include "services/library_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "support/window_parts.h"
#include "ui/components/desktop_opener.h"
#include "ui/components/search_field.h"
#include "ui/main_window.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <memory>

using namespace quorel;
using testing::child;
using testing::PageFixture;

using quorel::testing::context_of;
using quorel::testing::header_of;
using quorel::testing::sidebar_of;
using quorel::testing::tabs_of;

namespace {

// The viewer's parts, by their style roles.
QTextBrowser* text_view(const DocumentViewer& viewer) { return child<QTextBrowser>(&viewer, "Reader"); }
SearchField* find_field(const DocumentViewer& viewer) { return child<SearchField>(&viewer, "GlobalSearch"); }
QLabel* find_status(const DocumentViewer& viewer) { return child<QLabel>(&viewer, "Faint"); }

struct ChunkRow {
    QVariant page;  // null for unpaged text
    QString text;
    qint64 start;
};

// A document row with chunks written as an import writes them, so a test controls every boundary.
qint64 add_document(PageFixture& fixture, const QString& title, const QString& type, const QList<ChunkRow>& chunks,
                    const QVariant& page_count = {}) {
    static int serial = 0;
    const qint64 id = fixture.db().execute(
        QStringLiteral("INSERT INTO documents (title, author, document_type, source_path, page_count, file_hash, "
                       "reading_status) VALUES (?, 'Jerome', ?, ?, ?, ?, 'Unread')"),
        {title, type, QStringLiteral("/nowhere/") + title, page_count, QStringLiteral("hash-%1").arg(++serial)});
    int order = 0;
    for (const ChunkRow& chunk : chunks) {
        fixture.db().execute(QStringLiteral("INSERT INTO document_chunks (document_id, chunk_order, page_number, "
                                            "chunk_text, char_start, char_end) VALUES (?, ?, ?, ?, ?, ?)"),
                             {id, ++order, chunk.page, chunk.text, chunk.start, chunk.start + chunk.text.size()});
    }
    return id;
}

qint64 import_text(PageFixture& fixture, const QString& name, const QString& text) {
    return fixture.services().library().import_document(fixture.library.write_file(name, text.toUtf8())).id;
}

std::unique_ptr<DocumentViewer> open_viewer(PageFixture& fixture, qint64 id, bool with_settings = true) {
    auto viewer =
        std::make_unique<DocumentViewer>(fixture.services().library(), id, with_settings ? &fixture.settings : nullptr);
    viewer->resize(700, 500);
    return viewer;
}

// The reader's blocks as text, one entry per paragraph or mark; a mark is written "[Page n]".
QStringList blocks(const DocumentViewer& viewer) {
    QStringList out;
    const QString faint = QColor(quorel::palette().faint).name();
    for (QTextBlock block = text_view(viewer)->document()->begin(); block.isValid(); block = block.next()) {
        const bool mark = block.charFormat().foreground().color().name() == faint;
        QString text = block.text();
        text.replace(QChar::LineSeparator, QLatin1Char('|'));
        out.append(mark ? QStringLiteral("[%1]").arg(text) : text);
    }
    return out;
}

qreal text_size(const DocumentViewer& viewer) {
    return text_view(viewer)->document()->lastBlock().charFormat().fontPointSize();
}

QString long_text(int paragraphs) {
    QStringList out;
    for (int i = 0; i < paragraphs; ++i) {
        out.append(QStringLiteral("Paragraph %1 of the long homily on the Psalms, read slowly.").arg(i));
    }
    return out.join(QStringLiteral("\n\n"));
}

}  // namespace

Q_DECLARE_METATYPE(ChunkRow)

class DocumentViewerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { apply_theme(*qApp, QStringLiteral("dark")); }

    void renders_pages_as_flows_with_marks_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<ChunkRow>>("chunks");
        QTest::addColumn<QStringList>("expected");
        // A cut at a single space joins with a space, so a sentence runs on across the boundary.
        QTest::newRow("two chunks of one page, one mark")
            << "PDF"
            << QList<ChunkRow>{{1, "The Authorised Version (KJV, the", 0},
                               {1, "1769 text) reads:\nIn the beginning.", 33}}
            << QStringList{"[Page 1]", "The Authorised Version (KJV, the 1769 text) reads:|In the beginning."};
        QTest::newRow("mark between pages, paragraphs kept")
            << "PDF" << QList<ChunkRow>{{1, "First page.\n\nIts second paragraph.", 0}, {2, "Second page.", 0}}
            << QStringList{"[Page 1]", "First page.", "Its second paragraph.", "[Page 2]", "Second page."};
        QTest::newRow("cut inside a word joins directly")
            << "PDF" << QList<ChunkRow>{{3, "consubstan", 0}, {3, "tial", 10}}
            << QStringList{"[Page 3]", "consubstantial"};
        QTest::newRow("a wider cut keeps a line break")
            << "PDF" << QList<ChunkRow>{{1, "end of a line", 0}, {1, "next line", 15}}
            << QStringList{"[Page 1]", "end of a line|next line"};
        QTest::newRow("text without pages has no marks")
            << "Text" << QList<ChunkRow>{{{}, "First paragraph.\n\nSecond paragraph.", 0}}
            << QStringList{"First paragraph.", "Second paragraph."};
        QTest::newRow("no chunks") << "PDF" << QList<ChunkRow>{}
                                   << QStringList{"No extracted text is stored for this document."};
    }

    void renders_pages_as_flows_with_marks() {
        QFETCH(QString, type);
        QFETCH(QList<ChunkRow>, chunks);
        QFETCH(QStringList, expected);
        PageFixture fixture;
        const qint64 id = add_document(fixture, QStringLiteral("Vulgate"), type, chunks, 2);
        auto viewer = open_viewer(fixture, id);
        QVERIFY(viewer->filled());
        QCOMPARE(blocks(*viewer), expected);
    }

    void page_marks_and_text_follow_the_size() {
        PageFixture fixture(ordered_json{{"reader_font_size", 10}});
        const qint64 id =
            add_document(fixture, QStringLiteral("Vulgate"), QStringLiteral("PDF"), {{1, "Verbum.", 0}}, 2);
        auto viewer = open_viewer(fixture, id);
        const QTextBlock mark = text_view(*viewer)->document()->begin();
        QCOMPARE(mark.charFormat().fontPointSize(), 7.0);  // never below 7
        QCOMPARE(mark.blockFormat().topMargin(), 18.0);
        QCOMPARE(mark.next().charFormat().fontPointSize(), 10.0);
        QVERIFY(mark.next().charFormat().fontFamilies().toStringList().contains(QStringLiteral("Georgia")));
        QCOMPARE(child<QLabel>(viewer.get(), "Muted")->text(), QStringLiteral("Jerome \u00b7 PDF \u00b7 2 page(s)"));
    }

    void markdown_is_rendered() {
        PageFixture fixture;
        const qint64 id =
            import_text(fixture, QStringLiteral("guide.md"),
                        QStringLiteral("# Reading\n\nSome **bold** words.\n\n| Term | Meaning |\n|---|---|\n"
                                       "| ousia | being |\n\n```\ncode line\n```\n"));
        auto viewer = open_viewer(fixture, id);
        const QString text = viewer->plain_text();
        QVERIFY2(!text.contains(QLatin1Char('#')) && !text.contains(QStringLiteral("**")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Some bold words.")));
        QVERIFY(text.contains(QStringLiteral("code line")));
        bool has_table = false;
        for (QTextFrame* frame : text_view(*viewer)->document()->rootFrame()->childFrames()) {
            has_table = has_table || qobject_cast<QTextTable*>(frame) != nullptr;
        }
        QVERIFY(has_table);
    }

    void a_missing_document_says_so() {
        PageFixture fixture;
        auto viewer = open_viewer(fixture, 4242);
        QCOMPARE(viewer->title(), QStringLiteral("Document"));
        QCOMPARE(child<QLabel>(viewer.get(), "PageTitle")->text(), QStringLiteral("Document"));
        QVERIFY(child<QLabel>(viewer.get(), "Muted")->text().isEmpty());
        QVERIFY(viewer->findChild<QPushButton*>(QStringLiteral("ReaderOpenOriginal")) == nullptr);
        QCOMPARE(viewer->plain_text(), QStringLiteral("No extracted text is stored for this document."));
        QSignalSpy context(viewer.get(), &Page::context_changed);
        viewer->emit_context();
        QCOMPARE(context.size(), 1);
        QVERIFY(context.at(0).at(0).value<ContextPayload>().is_empty());
    }

    void a_document_removed_while_open_gets_a_sentence() {
        PageFixture fixture;
        const qint64 id = import_text(fixture, QStringLiteral("sermon.txt"), QStringLiteral("On patience."));
        auto viewer = open_viewer(fixture, id);
        QSignalSpy notes(viewer.get(), &Page::notify);
        QString opened;
        DesktopOpener::set_handler([&opened](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        });
        viewer->show();
        fixture.services().library().remove(id);
        QCOMPARE(viewer->plain_text(), QStringLiteral("On patience."));

        // Coming back to the tab shows the sentence; so does any later render.
        viewer->hide();
        viewer->show();
        QVERIFY(viewer->plain_text().startsWith(QStringLiteral("This document was removed from the library")));
        QVERIFY(child<QPushButton>(viewer.get(), "ReaderOpenOriginal")->isHidden());
        child<QPushButton>(viewer.get(), "ReaderLarger")->click();
        QVERIFY(viewer->plain_text().startsWith(QStringLiteral("This document was removed from the library")));
        viewer->open_original();
        QVERIFY(opened.isEmpty());
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("This document is no longer in the library."));
        find_field(*viewer)->setText(QStringLiteral("patience"));
        viewer->find_next();
        QCOMPARE(find_status(*viewer)->text(), QStringLiteral("No match"));
        DesktopOpener::set_handler({});
    }

    void open_original_hands_the_path_on_and_context_carries_the_facts() {
        PageFixture fixture;
        const qint64 id = import_text(fixture, QStringLiteral("rule.txt"), QStringLiteral("Listen, my son."));
        auto viewer = open_viewer(fixture, id);
        QStringList opened;
        DesktopOpener::set_handler([&opened](const QUrl& url) {
            opened.append(url.toLocalFile());
            return true;
        });
        child<QPushButton>(viewer.get(), "ReaderOpenOriginal")->click();
        QSignalSpy context(viewer.get(), &Page::context_changed);
        QVERIFY(viewer->emit_context());
        const ContextPayload payload = context.at(0).at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("rule"));
        QCOMPARE(payload.subtitle, QStringLiteral("Unspecified author"));
        QCOMPARE(payload.badges.at(0).text, QStringLiteral("Text"));
        QCOMPARE(payload.facts.at(1).value.toString(), QStringLiteral("\u2014"));
        payload.actions.at(0).callback();
        const QString path = fixture.library.path(QStringLiteral("rule.txt"));
        QCOMPARE(opened, (QStringList{path, path}));
        DesktopOpener::set_handler({});
    }

    void size_steps_are_clamped_and_stored_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("larger up to 22") << 21 << QList<int>{1, 1, 1} << QList<int>{22, 22, 22};
        QTest::newRow("smaller down to 8") << 9 << QList<int>{-1, -1} << QList<int>{8, 8};
        QTest::newRow("out-of-range setting") << 40 << QList<int>{-1} << QList<int>{21};
        QTest::newRow("default 12") << 0 << QList<int>{1, -1, -1} << QList<int>{13, 12, 11};
    }

    void size_steps_are_clamped_and_stored() {
        QFETCH(int, start);
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, sizes);
        PageFixture fixture(start > 0 ? ordered_json{{"reader_font_size", start}} : ordered_json::object());
        const qint64 id = import_text(fixture, QStringLiteral("a.txt"), QStringLiteral("Text to size."));
        auto viewer = open_viewer(fixture, id);
        for (int i = 0; i < steps.size(); ++i) {
            child<QPushButton>(viewer.get(), steps[i] > 0 ? "ReaderLarger" : "ReaderSmaller")->click();
            QCOMPARE(viewer->font_size(), sizes[i]);
            QCOMPARE(text_size(*viewer), qreal(sizes[i]));
            // Written through to the file at once.
            QCOMPARE(SettingsStore(fixture.paths().settings()).as_dict().value("reader_font_size", 0), sizes[i]);
        }
    }

    void find_wraps_both_ways() {
        PageFixture fixture;
        const qint64 id = import_text(fixture, QStringLiteral("f.txt"), QStringLiteral("Alpha beta.\n\nGamma alpha."));
        auto viewer = open_viewer(fixture, id);
        auto selection = [&] { return text_view(*viewer)->textCursor().selectionStart(); };
        auto* field = find_field(*viewer);
        field->setText(QStringLiteral("  ALPHA "));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(selection(), 0);
        child<QPushButton>(viewer.get(), "ReaderNext")->click();
        QCOMPARE(selection(), 18);
        child<QPushButton>(viewer.get(), "ReaderNext")->click();  // only one above the cursor: wraps to the start
        QCOMPARE(selection(), 0);
        child<QPushButton>(viewer.get(), "ReaderPrevious")->click();  // wraps to the end
        QCOMPARE(selection(), 18);
        QVERIFY(find_status(*viewer)->text().isEmpty());

        field->setText(QStringLiteral("omega"));
        viewer->find_next();
        QCOMPARE(find_status(*viewer)->text(), QStringLiteral("No match"));
        viewer->find_previous();
        QCOMPARE(find_status(*viewer)->text(), QStringLiteral("No match"));
        field->setText(QStringLiteral("gamma"));
        viewer->find_previous();
        QVERIFY(find_status(*viewer)->text().isEmpty());
        field->setText(QStringLiteral("omega"));
        viewer->find_next();
        field->setText(QStringLiteral("   "));
        viewer->find_next();
        QVERIFY(find_status(*viewer)->text().isEmpty());
    }

    void find_searches_text_not_yet_filled_in() {
        PageFixture fixture;
        QList<ChunkRow> chunks;
        const QString page = long_text(40);
        int pages = 0;
        while (pages * page.size() < 3 * DocumentViewer::FIRST_FILL_CHARS) {
            ++pages;
            chunks.append({pages, page, 0});
        }
        chunks.append({pages + 1, QStringLiteral("The last word: amen."), 0});
        const qint64 id = add_document(fixture, QStringLiteral("Homilies"), QStringLiteral("PDF"), chunks);
        auto viewer = open_viewer(fixture, id);
        viewer->show();
        QVERIFY(!viewer->filled());
        find_field(*viewer)->setText(QStringLiteral("amen"));
        viewer->find_next();
        QVERIFY(find_status(*viewer)->text().isEmpty());
        QCOMPARE(text_view(*viewer)->textCursor().selectedText(), QStringLiteral("amen"));
        QVERIFY(viewer->filled());
        QCOMPARE(blocks(*viewer).last(), QStringLiteral("The last word: amen."));
    }

    void a_large_document_opens_at_the_top_and_fills_in() {
        PageFixture fixture;
        QList<ChunkRow> chunks;
        for (int page = 1; page <= 60; ++page) {
            chunks.append({page, long_text(40), 0});
        }
        const qint64 id = add_document(fixture, QStringLiteral("Homilies"), QStringLiteral("PDF"), chunks);
        auto viewer = open_viewer(fixture, id);
        QSignalSpy finished(viewer.get(), &DocumentViewer::fill_finished);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        QTRY_VERIFY_WITH_TIMEOUT(viewer->filled(), 10000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(text_view(*viewer)->textCursor().position(), 0);
        QCOMPARE(text_view(*viewer)->verticalScrollBar()->value(), 0);
        QCOMPARE(blocks(*viewer).count(QStringLiteral("[Page 60]")), 1);
    }

    void position_is_restored_after_close_and_reopen() {
        PageFixture fixture;
        const qint64 id = import_text(fixture, QStringLiteral("long.txt"), long_text(300));
        {
            auto viewer = open_viewer(fixture, id);
            viewer->show();
            QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
            QScrollBar* bar = text_view(*viewer)->verticalScrollBar();
            QVERIFY(bar->maximum() > 900);
            bar->setValue(900);
            // Closed before the debounce fires: the close itself saves.
            viewer->close();
            QCOMPARE(fixture.settings.get("reader_positions").value(std::to_string(id), 0), 900);
        }
        auto reopened = open_viewer(fixture, id);
        reopened->show();
        QTRY_COMPARE(text_view(*reopened)->verticalScrollBar()->value(), 900);
    }

    void a_size_change_in_a_large_document_keeps_the_place() {
        PageFixture fixture;
        QList<ChunkRow> chunks;
        for (int page = 1; page <= 60; ++page) {
            chunks.append({page, long_text(40), 0});
        }
        const qint64 id = add_document(fixture, QStringLiteral("Homilies"), QStringLiteral("PDF"), chunks);
        {
            auto viewer = open_viewer(fixture, id);
            viewer->show();
            QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
            QScrollBar* bar = text_view(*viewer)->verticalScrollBar();
            QTRY_VERIFY_WITH_TIMEOUT(viewer->filled() && bar->maximum() > 60000, 10000);
            bar->setValue(50000);
            // The new size starts from the first screen again; the place waits for the text to grow.
            child<QPushButton>(viewer.get(), "ReaderSmaller")->click();
            QVERIFY(!viewer->filled());
            viewer->close();
            QCOMPARE(fixture.settings.get("reader_positions").value(std::to_string(id), 0), 50000);
        }
        auto reopened = open_viewer(fixture, id);
        reopened->show();
        QTRY_COMPARE_WITH_TIMEOUT(text_view(*reopened)->verticalScrollBar()->value(), 50000, 10000);
    }

    void position_saves_are_debounced_and_skip_unchanged_values() {
        PageFixture fixture(ordered_json{{"reader_positions", ordered_json{{"7", 3}}}});
        const qint64 id = import_text(fixture, QStringLiteral("long.txt"), long_text(300));
        auto viewer = open_viewer(fixture, id);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        QScrollBar* bar = text_view(*viewer)->verticalScrollBar();
        bar->setValue(100);
        bar->setValue(250);
        QVERIFY(!fixture.settings.get("reader_positions").contains(std::to_string(id)));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.settings.get("reader_positions").value(std::to_string(id), 0), 250, 4000);
        // A new document goes to the end; the earlier entry keeps its place.
        QCOMPARE(fixture.settings.get("reader_positions").begin().key(), std::string("7"));
        bar->setValue(0);
        viewer->flush_position();
        QCOMPARE(fixture.settings.get("reader_positions").value(std::to_string(id), -1), 0);
        // A stored 0 is not restored (nothing to do), and without settings nothing is remembered.
        auto again = open_viewer(fixture, id, false);
        again->show();
        text_view(*again)->verticalScrollBar()->setValue(40);
        again->flush_position();
        QCOMPARE(fixture.settings.get("reader_positions").value(std::to_string(id), -1), 0);
    }

    void show_page_brings_the_page_to_the_top_data() {
        QTest::addColumn<int>("pages");  // 0: one chunk of text without pages
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("top");  // the page at the top afterwards
        QTest::newRow("a page in the first screen") << 60 << 2 << 2;
        QTest::newRow("a page not filled in yet") << 60 << 50 << 50;
        QTest::newRow("a page the text lacks") << 60 << 61 << 1;
        QTest::newRow("page 0") << 60 << 0 << 1;
        QTest::newRow("text without pages") << 0 << 1 << 0;
    }

    void show_page_brings_the_page_to_the_top() {
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(int, top);
        PageFixture fixture;
        QList<ChunkRow> chunks;
        for (int number = 1; number <= std::max(pages, 1); ++number) {
            chunks.append({pages > 0 ? QVariant(number) : QVariant(), long_text(40), 0});
        }
        const qint64 id = add_document(fixture, QStringLiteral("Homilies"), QStringLiteral("PDF"), chunks);
        auto viewer = open_viewer(fixture, id);
        QVERIFY(pages == 0 || !viewer->filled());
        // Asked before the viewer is shown and laid out, as the window asks of a new reader tab.
        viewer->show_page(page);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        QTRY_COMPARE(viewer->current_page(), top);
        QTest::qWait(100);  // the background fill goes on; the page stays
        QCOMPARE(viewer->current_page(), top);
    }

    void a_requested_page_wins_over_the_remembered_place_until_the_reader_moves() {
        PageFixture fixture;
        QList<ChunkRow> chunks;
        for (int number = 1; number <= 20; ++number) {
            chunks.append({number, long_text(40), 0});
        }
        const qint64 id = add_document(fixture, QStringLiteral("Homilies"), QStringLiteral("PDF"), chunks);
        fixture.settings.set_reader_position(id, 900);
        auto viewer = open_viewer(fixture, id);
        viewer->show_page(12);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        QTRY_COMPARE(viewer->current_page(), 12);
        QTest::qWait(50);  // the queued restore has run
        QCOMPARE(viewer->current_page(), 12);
        // Find starts from the page.
        find_field(*viewer)->setText(QStringLiteral("Paragraph 0 "));
        viewer->find_next();
        QCOMPARE(viewer->current_page(), 12);

        // Once the reader is scrolled, a new layout no longer pulls it back to the page.
        text_view(*viewer)->verticalScrollBar()->setValue(0);
        viewer->resize(500, 500);
        QTest::qWait(50);
        QCOMPARE(viewer->current_page(), 1);
    }

    void one_tab_per_document() {
        PageFixture fixture;
        const qint64 id = import_text(fixture, QStringLiteral("apology.txt"), QStringLiteral("First Apology."));
        MainWindow window(fixture.services());
        window.open_document(id);
        window.open_page(QStringLiteral("Dashboard"));
        window.open_document(id);
        int readers = 0;
        for (int i = 0; i < tabs_of(window)->count(); ++i) {
            readers += qobject_cast<DocumentViewer*>(tabs_of(window)->widget(i)) != nullptr ? 1 : 0;
        }
        QCOMPARE(readers, 1);
        auto* viewer = qobject_cast<DocumentViewer*>(tabs_of(window)->currentWidget());
        QVERIFY(viewer != nullptr);
        QCOMPARE(viewer->document_id(), id);
        QCOMPARE(tabs_of(window)->tabText(tabs_of(window)->currentIndex()), QStringLiteral("apology"));
    }
};

QTEST_MAIN(DocumentViewerTest)
#include "document_viewer_test.moc"
