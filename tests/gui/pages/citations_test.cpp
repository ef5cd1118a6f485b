#include "citations/citation_formatter.h"
#include "services/citation_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/pages/research/citation_dialog.h"
#include "ui/pages/research/citations_page.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace quorel;
using quorel::testing::child;
using quorel::testing::PageFixture;

namespace {

const QVariantMap GREGORY{{QStringLiteral("author"), QStringLiteral("Gregory of Nyssa")},
                          {QStringLiteral("work_title"), QStringLiteral("Life of Moses")},
                          {QStringLiteral("publication_city"), QStringLiteral("New York")},
                          {QStringLiteral("publisher"), QStringLiteral("Paulist")},
                          {QStringLiteral("publication_year"), QStringLiteral("1978")},
                          {QStringLiteral("page_number"), QStringLiteral("55")},
                          {QStringLiteral("isbn"), QStringLiteral("0809121123")}};

CitationDialog* open_dialog(CitationsPage& page) {
    page.add();
    auto* dialog = page.findChild<CitationDialog*>();
    if (dialog == nullptr || !dialog->isVisible()) {
        QTest::qFail("the citation dialog did not open", __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

void press_save(QDialog* dialog) { child<QDialogButtonBox>(dialog, {})->button(QDialogButtonBox::Save)->click(); }

QPlainTextEdit* output(CitationsPage& page) { return child<QPlainTextEdit>(&page, QStringLiteral("Flat")); }

}  // namespace

class CitationsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_dialog_saves_a_citation_on_top() {
        PageFixture f;
        f.services().citations().create({{QStringLiteral("work_title"), QStringLiteral("Older")}});
        f.db().execute(QStringLiteral("UPDATE citations SET created_at = '2001-01-01 00:00:00'"));
        CitationsPage page(f.services().citations());
        QSignalSpy notify(&page, &Page::notify);
        page.show();

        CitationDialog* dialog = open_dialog(page);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New citation"));
        for (auto it = GREGORY.begin(); it != GREGORY.end(); ++it) {
            QVERIFY2(dialog->field(it.key()) != nullptr, qPrintable(it.key()));
            dialog->field(it.key())->setText(it.value().toString());
        }
        QCOMPARE(dialog->values().size(), 12);
        press_save(dialog);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("Citation saved."));
        const Row stored = f.services().citations().list().at(0);
        QCOMPARE(stored.text(QStringLiteral("isbn")), QStringLiteral("0809121123"));
        QCOMPARE(stored.text(QStringLiteral("series")), QString());
        auto* list = child<QListWidget>(&page, QStringLiteral("CitationsList"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Gregory of Nyssa \u2014 Life of Moses\nComplete metadata"));
        QCOMPARE(list->item(1)->text(), QStringLiteral(" \u2014 Older\nIncomplete metadata"));
    }

    void a_citation_without_a_work_title_is_refused_and_kept() {
        PageFixture f;
        CitationsPage page(f.services().citations());
        QSignalSpy notify(&page, &Page::notify);
        page.show();
        CitationDialog* dialog = open_dialog(page);
        QVERIFY(dialog != nullptr);
        dialog->field(QStringLiteral("author"))->setText(QStringLiteral("Athanasius"));
        dialog->field(QStringLiteral("work_title"))->setText(QStringLiteral("   "));
        press_save(dialog);

        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("A work title is required."));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("danger"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("EntryDialogError"))->text(),
                 QStringLiteral("A work title is required."));
        QCOMPARE(dialog->field(QStringLiteral("author"))->text(), QStringLiteral("Athanasius"));
        QVERIFY(f.services().citations().list().isEmpty());
    }

    void every_style_is_shown_for_the_selected_citation() {
        PageFixture f;
        f.services().citations().create(GREGORY);
        CitationsPage page(f.services().citations());
        child<QListWidget>(&page, QStringLiteral("CitationsList"))->setCurrentRow(0);
        const QString shown = output(page)->toPlainText();
        QCOMPARE(shown,
                 QStringLiteral("CHICAGO NOTES-BIBLIOGRAPHY\nGregory of Nyssa, *Life of Moses* (New York: Paulist, "
                                "1978), 55.\n\n"
                                "CHICAGO AUTHOR-DATE\nGregory of Nyssa. 1978. *Life of Moses*. Paulist.\n\n"
                                "MLA\nGregory of Nyssa. *Life of Moses*. Paulist, 1978.\n\n"
                                "APA\nGregory of Nyssa (1978). *Life of Moses*. Paulist.\n\n"
                                "SBL-STYLE\nGregory of Nyssa, *Life of Moses* (New York: Paulist, 1978), 55.\n\n"
                                "BIBTEX\n@book{Nyssa1978,\n  author = {Gregory of Nyssa},\n  title = {Life of "
                                "Moses},\n  year = {1978},\n  publisher = {Paulist},\n  isbn = {0809121123}\n}"));
    }

    void each_style_is_copied_on_its_own_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("copied");
        QTest::newRow("all") << CitationsPage::ALL_STYLES << QString();
        for (const auto& [heading, text] : CitationsPage::formatted_styles(GREGORY)) {
            QTest::newRow(qPrintable(heading)) << heading << text;
        }
    }
    void each_style_is_copied_on_its_own() {
        QFETCH(QString, choice);
        QFETCH(QString, copied);
        PageFixture f;
        f.services().citations().create(GREGORY);
        CitationsPage page(f.services().citations());
        QSignalSpy notify(&page, &Page::notify);
        child<QListWidget>(&page, QStringLiteral("CitationsList"))->setCurrentRow(0);
        child<QComboBox>(&page, QStringLiteral("CitationsCopyStyle"))->setCurrentText(choice);
        child<QPushButton>(&page, QStringLiteral("CitationsCopy"))->click();
        const QString expected = copied.isEmpty() ? output(page)->toPlainText() : copied;
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("Citation copied to the clipboard."));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("success"));
    }

    void copying_before_a_selection_does_nothing() {
        PageFixture f;
        f.services().citations().create(GREGORY);
        CitationsPage page(f.services().citations());
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        QSignalSpy notify(&page, &Page::notify);
        page.copy_output();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        QVERIFY(notify.isEmpty());
    }

    void an_incomplete_record_is_flagged_and_keyed_nd() {
        PageFixture f;
        f.services().citations().create({{QStringLiteral("author"), QStringLiteral("Anonymous")},
                                         {QStringLiteral("work_title"), QStringLiteral("Didache")}});
        CitationsPage page(f.services().citations());
        auto* list = child<QListWidget>(&page, QStringLiteral("CitationsList"));
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral("\nIncomplete metadata")));
        list->setCurrentRow(0);
        QVERIFY(output(page)->toPlainText().contains(QStringLiteral("@book{Anonymousnd,")));
        // A refresh keeps what the output showed.
        page.refresh();
        QVERIFY(output(page)->toPlainText().contains(QStringLiteral("@book{Anonymousnd,")));
    }
};

QTEST_MAIN(CitationsPageTest)
#include "citations_test.moc"
