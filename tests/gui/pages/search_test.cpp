#include "services/library_service.h"
#include "services/note_service.h"
#include "services/search_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "support/window_parts.h"
#include "ui/components/page_names.h"
#include "ui/components/search_field.h"
#include "ui/main_window.h"
#include "ui/pages/page_registry.h"
#include "ui/pages/reader/document_viewer.h"
#include "ui/pages/search/search_page.h"
#include "ui/pages/search/search_result_delegate.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace quorel;
using testing::child;
using testing::PageFixture;
using testing::TestPageHost;

using quorel::testing::context_of;
using quorel::testing::header_of;
using quorel::testing::sidebar_of;
using quorel::testing::tabs_of;

namespace {

// The page's parts: the chips by their text inside "SearchScopes", the rest by their style roles.
QListWidget* results(const SearchPage& page) { return child<QListWidget>(&page, "FlatList"); }
QLabel* summary(const SearchPage& page) { return child<QLabel>(&page, "Faint"); }
SearchField* query_field(const SearchPage& page) { return child<SearchField>(&page, "GlobalSearch"); }
QPushButton* scope_chip(const SearchPage& page, const QString& label) {
    for (QPushButton* button : child(&page, "SearchScopes")->findChildren<QPushButton*>()) {
        if (button->text() == label) {
            return button;
        }
    }
    return nullptr;
}

// A library in which "grace" is found in one source of each of several kinds.
struct Sources {
    explicit Sources(PageFixture& fixture) {
        document = fixture.services()
                       .library()
                       .import_document(fixture.library.write_file(
                           QStringLiteral("sermon.txt"), "A sermon on grace and faith, with <b>tags</b> quoted."))
                       .id;
        note = fixture.services().notes().create(QStringLiteral("Notes on Augustine"),
                                                 QStringLiteral("Grace abounding, again."));
        auto index = [&](const char* type, qint64 id, const char* title, const QVariant& author, const char* body,
                         const QVariant& location) {
            fixture.db().execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, "
                                                "body, tags, location) VALUES (?, ?, ?, ?, ?, '', ?)"),
                                 {QString::fromLatin1(type), id, QString::fromLatin1(title), author,
                                  QString::fromLatin1(body), location});
        };
        index("bible", 501, "John 1:16", QStringLiteral("KJV"), "grace for grace", QStringLiteral("John 1:16"));
        index("fathers", 7, "On Grace and Free Will", QStringLiteral("Augustine"), "of grace", QString());
        index("timeline", 9, "", QString(), "the grace controversy", QString());
    }
    qint64 document = 0;
    qint64 note = 0;
};

QStringList badges(const SearchPage& page) {
    QStringList out;
    for (int i = 0; i < results(page)->count(); ++i) {
        out.append(results(page)->item(i)->data(SearchResultDelegate::BadgeRole).toString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

QListWidgetItem* item_of(const SearchPage& page, const QString& entity_type) {
    for (int i = 0; i < results(page)->count(); ++i) {
        if (results(page)->item(i)->data(SearchResultDelegate::EntityTypeRole).toString() == entity_type) {
            return results(page)->item(i);
        }
    }
    return nullptr;
}

qint64 history_rows(PageFixture& fixture) {
    return fixture.db().one(QStringLiteral("SELECT COUNT(*) AS n FROM search_history"))->integer(QStringLiteral("n"));
}

}  // namespace

class SearchPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { apply_theme(*qApp, QStringLiteral("dark")); }

    void chips_narrow_results_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("line");
        QTest::newRow("everything") << "Everything"
                                    << QStringList{"Document", "Father", "Note", "Scripture", "Timeline"}
                                    << "5 results for \u201cgrace\u201d (1 document among them).";
        QTest::newRow("documents") << "Documents" << QStringList{"Document"}
                                   << "1 result for \u201cgrace\u201d (1 document among them).";
        QTest::newRow("notes") << "Notes" << QStringList{"Note"} << "1 result for \u201cgrace\u201d.";
        QTest::newRow("bible") << "Bible" << QStringList{"Scripture"} << "1 result for \u201cgrace\u201d.";
        QTest::newRow("fathers") << "Fathers" << QStringList{"Father"} << "1 result for \u201cgrace\u201d.";
        QTest::newRow("councils, none") << "Councils" << QStringList{}
                                        << "No indexed source matches \u201cgrace\u201d. Try fewer or broader terms.";
    }

    void chips_narrow_results() {
        QFETCH(QString, chip);
        QFETCH(QStringList, expected);
        QFETCH(QString, line);
        PageFixture fixture;
        Sources sources(fixture);
        SearchPage page(fixture.services().search());
        page.run_query(QStringLiteral("grace"));
        QCOMPARE(results(page)->count(), 5);
        QPushButton* button = scope_chip(page, chip);
        QVERIFY(button != nullptr);
        button->click();
        QVERIFY(button->isChecked());
        QCOMPARE(badges(page), expected);
        QCOMPARE(summary(page)->text(), line);
    }

    // The page lists the best rows; the line says how many the query matches in all.
    void the_count_line_gives_the_shown_and_the_matching_rows_data() {
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("line");
        QTest::newRow("more than the page lists")
            << 1230 << "grace" << int(SearchPage::RESULT_LIMIT)
            << "100 of 1,235 results for \u201cgrace\u201d (1 document among them).";
        QTest::newRow("the forms of a word")
            << 0 << "graces" << 5 << "5 results for \u201cgraces\u201d (1 document among them).";
        QTest::newRow("a word the index lacks")
            << 0 << "grace zwingli" << 0
            << "No indexed source matches \u201cgrace zwingli\u201d. Matching nothing here: zwingli. Try fewer or "
               "broader terms.";
    }

    void the_count_line_gives_the_shown_and_the_matching_rows() {
        QFETCH(int, extra);
        QFETCH(QString, query);
        QFETCH(int, listed);
        QFETCH(QString, line);
        PageFixture fixture;
        Sources sources(fixture);
        fixture.db().connect([&](Connection& c) {
            for (int i = 0; i < extra; ++i) {
                c.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, body) "
                                         "VALUES ('note', ?, 'Extra', 'grace again')"),
                          {1000 + i});
            }
        });
        SearchPage page(fixture.services().search());
        page.run_query(query);
        QCOMPARE(results(page)->count(), listed);
        QCOMPARE(summary(page)->text(), line);
    }

    void a_scope_change_searches_only_with_a_query() {
        PageFixture fixture;
        Sources sources(fixture);
        SearchPage page(fixture.services().search());
        QCOMPARE(summary(page)->text(), QStringLiteral("Enter a query to search every indexed source."));
        scope_chip(page, QStringLiteral("Notes"))->click();
        QCOMPARE(page.scope(), std::optional<QString>(QStringLiteral("note")));
        QCOMPARE(history_rows(fixture), 0);
        query_field(page)->setText(QStringLiteral("   "));
        QTest::keyClick(query_field(page), Qt::Key_Return);
        QCOMPARE(history_rows(fixture), 0);
        QCOMPARE(summary(page)->text(), QStringLiteral("Enter a query to search every indexed source."));

        query_field(page)->setText(QStringLiteral("grace"));
        scope_chip(page, QStringLiteral("Everything"))->click();
        QCOMPARE(page.scope(), std::nullopt);
        QCOMPARE(results(page)->count(), 5);
        QCOMPARE(history_rows(fixture), 1);
        // Opening the page again keeps the results without searching.
        page.refresh();
        QCOMPARE(results(page)->count(), 5);
        QCOMPARE(history_rows(fixture), 1);
    }

    // Punctuation and syntax that cannot stand are dropped: the words are searched, and no error is shown.
    void punctuation_searches_the_words_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("listed");
        QTest::newRow("a list with commas") << "Faith, Hope and Love" << 1;
        QTest::newRow("a quote left open") << "\"grace" << 5;
        QTest::newRow("a parenthesis left open") << "(grace OR hope" << 6;
        QTest::newRow("an operator without a second word") << "grace AND" << 5;
        QTest::newRow("a column filter's colon") << "body:grace!" << 0;
    }

    void punctuation_searches_the_words() {
        QFETCH(QString, query);
        QFETCH(int, listed);
        PageFixture fixture;
        Sources sources(fixture);
        fixture.db().execute(
            QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, body) "
                           "VALUES ('note', 77, 'Enchiridion', 'Faith, hope and love.')"));
        SearchPage page(fixture.services().search());
        QSignalSpy notes(&page, &Page::notify);
        page.run_query(query);
        QCOMPARE(results(page)->count(), listed);
        QCOMPARE(notes.size(), 0);
        QVERIFY2(!summary(page)->text().contains(QStringLiteral("fts5")), qPrintable(summary(page)->text()));
        QCOMPARE(history_rows(fixture), 1);
    }

    void rows_show_kind_author_location_and_excerpt() {
        PageFixture fixture;
        Sources sources(fixture);
        SearchPage page(fixture.services().search());
        page.resize(900, 600);
        page.run_query(QStringLiteral("grace"));
        QListWidgetItem* bible = item_of(page, QStringLiteral("bible"));
        QVERIFY(bible != nullptr);
        QCOMPARE(bible->data(SearchResultDelegate::MetaRole).toString(), QStringLiteral("KJV \u00b7 John 1:16"));
        QCOMPARE(bible->data(SearchResultDelegate::ToneRole).toString(), QStringLiteral("warning"));
        QCOMPARE(bible->toolTip(), QStringLiteral("grace for grace"));
        QListWidgetItem* note = item_of(page, QStringLiteral("note"));
        QVERIFY(note->data(SearchResultDelegate::MetaRole).toString().isEmpty());
        QCOMPARE(item_of(page, QStringLiteral("timeline"))->data(SearchResultDelegate::TitleRole).toString(),
                 QStringLiteral("Untitled"));
        QListWidgetItem* document = item_of(page, QStringLiteral("document"));
        const QList<ExcerptRun> runs = excerpt_runs(document->data(SearchResultDelegate::SnippetRole).toString());
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs.at(1).text, QStringLiteral("grace"));
        QVERIFY(runs.at(1).marked);
        // Markup in a document is text, not markup.
        QVERIFY(runs.at(2).text.contains(QStringLiteral("<b>tags</b>")));
        QVERIFY(!page.grab().isNull());  // the delegate paints every kind of row
    }

    void excerpt_runs_cut_only_at_marker_pairs_data() {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QStringList>("runs");  // marked runs in brackets
        QTest::newRow("plain") << "no match here" << QStringList{"no match here"};
        QTest::newRow("two marks") << "<mark>a</mark> and <mark>b</mark>" << QStringList{"[a]", " and ", "[b]"};
        QTest::newRow("unpaired opening") << "x <mark>y" << QStringList{"x <mark>y"};
        QTest::newRow("other tags") << "<i>x</i> <mark>y</mark>" << QStringList{"<i>x</i> ", "[y]"};
    }

    void excerpt_runs_cut_only_at_marker_pairs() {
        QFETCH(QString, snippet);
        QFETCH(QStringList, runs);
        QStringList got;
        for (const ExcerptRun& run : excerpt_runs(snippet)) {
            got.append(run.marked ? QStringLiteral("[%1]").arg(run.text) : run.text);
        }
        QCOMPARE(got, runs);
    }

    void kind_badges_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("tone");
        QTest::newRow("bible") << "bible"
                               << "Scripture"
                               << "warning";
        QTest::newRow("map") << "map"
                             << "Place"
                             << "neutral";
        QTest::newRow("fathers") << "fathers"
                                 << "Father"
                                 << "info";
        QTest::newRow("course") << "course"
                                << "Course"
                                << "success";
        QTest::newRow("unknown") << "study guide"
                                 << "Study Guide"
                                 << "neutral";
    }

    void kind_badges() {
        QFETCH(QString, type);
        QFETCH(QString, badge);
        QFETCH(QString, tone);
        QCOMPARE(SearchPage::kind_of(type).badge, badge);
        QCOMPARE(SearchPage::kind_of(type).tone, tone);
    }

    void activating_a_hit_hands_on_its_type_id_and_location_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        QTest::newRow("a document's second page") << "grace"
                                                  << "document"
                                                  << "2";
        QTest::newRow("a document without pages") << "nature"
                                                  << "document"
                                                  << "";
        QTest::newRow("a note") << "augustine"
                                << "note"
                                << "";
    }

    void activating_a_hit_hands_on_its_type_id_and_location() {
        QFETCH(QString, query);
        QFETCH(QString, type);
        QFETCH(QString, location);
        PageFixture fixture;
        Database& db = fixture.db();
        const qint64 homilies =
            db.execute(QStringLiteral("INSERT INTO documents (title, document_type, source_path, file_hash) VALUES "
                                      "('Homilies', 'PDF', '/x/homilies.pdf', 'h1')"));
        const qint64 letters =
            db.execute(QStringLiteral("INSERT INTO documents (title, document_type, source_path, file_hash) VALUES "
                                      "('Letters', 'Text', '/x/letters.txt', 'h2')"));
        db.execute(QStringLiteral("INSERT INTO document_chunks (document_id, chunk_order, page_number, chunk_text) "
                                  "VALUES (?, 1, 1, 'a prologue'), (?, 2, 2, 'on grace'), (?, 1, NULL, 'on nature')"),
                   {homilies, homilies, letters});
        const qint64 note = fixture.services().notes().create(QStringLiteral("Augustine"), QStringLiteral("Hippo"));
        db.rebuild_search_index();
        // Built as the window builds it: the header's search reaches the page, an activated hit the host.
        std::unique_ptr<Page> built(page_entry(page_names::SEARCH)->create(fixture.services(), fixture.host()));
        auto* page = qobject_cast<SearchPage*>(built.get());
        QVERIFY(page != nullptr);
        Q_EMIT fixture.host().search_requested(query);
        QListWidgetItem* item = item_of(*page, type);
        QVERIFY(item != nullptr);
        results(*page)->setCurrentItem(item);
        QTest::keyClick(results(*page), Qt::Key_Return);

        const qint64 id = type == QLatin1String("note") ? note : location.isEmpty() ? letters : homilies;
        QCOMPARE(fixture.host().opened_hits.size(), 1);
        const TestPageHost::SearchHit& hit = fixture.host().opened_hits.first();
        QCOMPARE(hit.entity_type, type);
        QCOMPARE(hit.entity_id, id);
        QCOMPARE(hit.location, location);
    }

    void a_hit_opens_its_reader_or_page_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("page");  // empty: the document's reader
        QTest::newRow("document") << "document" << QString();
        QTest::newRow("note") << "note"
                              << "Notes";
        QTest::newRow("fathers") << "fathers"
                                 << "Church Fathers";
        QTest::newRow("bible") << "bible"
                               << "Bible";
    }

    void a_hit_opens_its_reader_or_page() {
        QFETCH(QString, type);
        QFETCH(QString, page);
        PageFixture fixture;
        Sources sources(fixture);
        MainWindow window(fixture.services());
        // The header's search lands on the Search page.
        window.run_global_search(QStringLiteral("grace"));
        auto* search = qobject_cast<SearchPage*>(tabs_of(window)->currentWidget());
        QVERIFY(search != nullptr);
        QCOMPARE(query_field(*search)->text(), QStringLiteral("grace"));
        QListWidgetItem* item = item_of(*search, type);
        QVERIFY(item != nullptr);
        results(*search)->setCurrentItem(item);
        QTest::keyClick(results(*search), Qt::Key_Return);
        if (page.isEmpty()) {
            auto* viewer = qobject_cast<DocumentViewer*>(tabs_of(window)->currentWidget());
            QVERIFY(viewer != nullptr);
            QCOMPARE(viewer->document_id(), sources.document);
        } else {
            QCOMPARE(tabs_of(window)->currentWidget(), window.page(page));
        }
    }
};

QTEST_MAIN(SearchPageTest)
#include "search_test.moc"
