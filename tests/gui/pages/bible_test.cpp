#include "services/bible_service.h"
#include "services/starter_library_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/empty_state.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/pages/bible/bible_import_dialog.h"
#include "ui/pages/bible/bible_page.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace quorel;
using quorel::testing::child;
using quorel::testing::PageFixture;

Q_DECLARE_METATYPE(QList<int>)

namespace {

const QString USAGE = QStringLiteral("Use a reference such as John 1:1 or 1 Corinthians 15:3–8.");
constexpr int IMPORT_TIMEOUT_MS = 30000;

// The World English Bible of the starter collection, as the starter installer imports it.
qint64 install_web(PageFixture& fixture) {
    const QString path = QDir(fixture.services().starter().starter_folder()).filePath(WEB_VPL_FILE);
    return fixture.services().bible().import_vpl(path, QStringLiteral("World English Bible"), QStringLiteral("WEB"),
                                                 QStringLiteral("English"), QStringLiteral("Public domain"),
                                                 QStringLiteral("eBible.org"));
}

// Primary buttons keep the object name the stylesheet gives them; they are found by their text.
QPushButton* button(const BiblePage& page, const QString& text) {
    for (QPushButton* candidate : page.findChildren<QPushButton*>()) {
        if (candidate->text().trimmed() == text) {
            return candidate;
        }
    }
    QTest::qFail(qPrintable(QStringLiteral("no button %1").arg(text)), __FILE__, __LINE__);
    throw std::runtime_error("missing button");
}

QTableWidget* verses(const BiblePage& page) { return child<QTableWidget>(&page, QStringLiteral("BibleVerses")); }

QVariantMap selected_record(const BiblePage& page) {
    QTableWidget* table = verses(page);
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    return selected.isEmpty() ? QVariantMap()
                              : table->item(selected.first()->row(), 0)->data(BiblePage::VERSE_ROLE).toMap();
}

// The reference field keeps the object name the theme styles it by; it is the page's only search field.
void go_to(BiblePage& page, const QString& reference) {
    auto* field = child<SearchField>(&page, QStringLiteral("GlobalSearch"));
    field->setText(reference);
    QTest::keyClick(field, Qt::Key_Return);
}

// Fills and accepts the import dialog as soon as the page opens it.
void answer_import_dialog(BiblePage& page, const QString& name, const QString& abbreviation) {
    QTimer::singleShot(0, &page, [&page, name, abbreviation] {
        auto* dialog = child<BibleImportDialog>(&page, QStringLiteral("BibleImportDialog"));
        child<QLineEdit>(dialog, QStringLiteral("BibleImportName"))->setText(name);
        child<QLineEdit>(dialog, QStringLiteral("BibleImportAbbreviation"))->setText(abbreviation);
        child<QPlainTextEdit>(dialog, QStringLiteral("BibleImportAttribution"))->setPlainText(QStringLiteral("Test"));
        child<QPlainTextEdit>(dialog, QStringLiteral("BibleImportLicense"))->setPlainText(QStringLiteral("CC0"));
        child<QCheckBox>(dialog, QStringLiteral("BibleImportRights"))->setChecked(true);
        dialog->accept();
    });
}

// Runs the import action with a file and the dialog answered, calls `during` while the import runs (before any
// of its result can arrive), and returns the page's verdict: its last toast once the runner is idle.
QVariantList import_through_page(PageFixture& fixture, BiblePage& page, const QString& path,
                                 const QString& abbreviation, const std::function<void()>& during = {}) {
    QSignalSpy notes(&page, &Page::notify);
    Prompts::answer(path);
    answer_import_dialog(page, QStringLiteral("Test Bible"), abbreviation);
    button(page, QStringLiteral("Import translation"))->click();
    if (during) {
        during();
    }
    if (!QTest::qWaitFor([&] { return fixture.tasks().is_idle(); }, IMPORT_TIMEOUT_MS) || notes.isEmpty()) {
        return {};
    }
    return notes.last();
}

}  // namespace

class BibleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PageFixture> web_;

private Q_SLOTS:
    void initTestCase() {
        apply_theme(*qApp, QStringLiteral("dark"));
        web_ = std::make_unique<PageFixture>();
        install_web(*web_);
    }
    void init() {
        Prompts::reset();
        Prompts::set_scripted(true);
    }
    void cleanupTestCase() { web_.reset(); }

    void opens_on_genesis_one_of_the_web() {
        BiblePage page(web_->services().bible(), web_->tasks());
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleTranslation"))->currentText(),
                 QStringLiteral("World English Bible (WEB)"));
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleBook"))->currentText(), QStringLiteral("Genesis"));
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleChapter"))->currentText(), QStringLiteral("1"));
        QCOMPARE(verses(page)->rowCount(), 31);
        QCOMPARE(verses(page)->item(30, 0)->text(), QStringLiteral("31"));
        QCOMPARE(child<QLabel>(&page, QStringLiteral("Faint"))->text(),
                 QStringLiteral("Source: eBible.org   ·   License: Public domain"));
        QVERIFY(child<EmptyState>(&page, QStringLiteral("Card"))->isHidden());
    }

    void typed_reference_jumps_to_its_verse_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");  // 0: no verse named, nothing selected
        QTest::newRow("full name") << "John 3:16"
                                   << "John" << 3 << 16;
        QTest::newRow("lower case, chapter only") << "1 corinthians 13"
                                                  << "1 Corinthians" << 13 << 0;
        QTest::newRow("trailing blank") << "romans 8:28 "
                                        << "Romans" << 8 << 28;
        QTest::newRow("deuterocanon") << "Sirach 1:1"
                                      << "Sirach" << 1 << 1;
        QTest::newRow("abbreviation") << "Jn 3:16"
                                      << "John" << 3 << 16;
        QTest::newRow("abbreviation with range") << "1 Cor 13:4–7"
                                                 << "1 Corinthians" << 13 << 4;
        QTest::newRow("abbreviation with period") << "Ps. 23"
                                                  << "Psalms" << 23 << 0;
        QTest::newRow("last verse of a long chapter") << "Psalms 119:176"
                                                      << "Psalms" << 119 << 176;
    }
    void typed_reference_jumps_to_its_verse() {
        QFETCH(QString, reference);
        QFETCH(QString, book);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        BiblePage page(web_->services().bible(), web_->tasks());
        QSignalSpy notes(&page, &Page::notify);
        go_to(page, reference);
        QVERIFY2(notes.isEmpty(), qPrintable(notes.value(0).value(0).toString()));
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleBook"))->currentText(), book);
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleChapter"))->currentData().toInt(), chapter);
        const QVariantMap record = selected_record(page);
        if (verse == 0) {
            QVERIFY(record.isEmpty());
            QVERIFY(verses(page)->rowCount() > 0);
            return;
        }
        QCOMPARE(record.value(QStringLiteral("book")).toString(), book);
        QCOMPARE(record.value(QStringLiteral("chapter")).toInt(), chapter);
        QCOMPARE(record.value(QStringLiteral("verse")).toInt(), verse);
    }

    // A translation may join verses into one row (3–5 here, and 40–42 far down the chapter): a reference to any
    // verse of the range selects that row and brings it into view; saving its annotation keeps it selected.
    void a_verse_inside_a_joined_row_selects_that_row_data() {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("row_verse");
        QTest::addColumn<int>("row_end");  // 0: a row of one verse
        QTest::newRow("first verse of the range") << 3 << 3 << 5;
        QTest::newRow("inside the range") << 4 << 3 << 5;
        QTest::newRow("last verse of the range") << 5 << 3 << 5;
        QTest::newRow("the verse after the range") << 6 << 6 << 0;
        QTest::newRow("a single verse before the range") << 2 << 2 << 0;
        QTest::newRow("inside a range below the fold") << 41 << 40 << 42;
    }
    void a_verse_inside_a_joined_row_selects_that_row() {
        QFETCH(int, wanted);
        QFETCH(int, row_verse);
        QFETCH(int, row_end);
        PageFixture fixture;
        QByteArray csv("book,chapter,verse,verse_end,text\n");
        for (int verse = 1; verse <= 60; verse = verse == 3 ? 6 : verse == 40 ? 43 : verse + 1) {
            const QByteArray end = verse == 3 ? "5" : verse == 40 ? "42" : "";
            csv += "John,1," + QByteArray::number(verse) + ',' + end + ",Verse " + QByteArray::number(verse) + ".\n";
        }
        fixture.services().bible().import_file(fixture.library.write_file("joined.csv", csv), "Joined", "JND", "en",
                                               "CC0", "Test");
        BiblePage page(fixture.services().bible(), fixture.tasks());
        page.resize(1000, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTableWidget* table = verses(page);
        QCOMPARE(table->rowCount(), 56);

        QSignalSpy notes(&page, &Page::notify);
        go_to(page, QStringLiteral("John 1:%1").arg(wanted));
        QVERIFY2(notes.isEmpty(), qPrintable(notes.value(0).value(0).toString()));
        QVariantMap record = selected_record(page);
        QCOMPARE(record.value(QStringLiteral("verse")).toInt(), row_verse);
        QCOMPARE(record.value(QStringLiteral("verse_end")).toInt(), row_end);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        const int row = table->selectionModel()->selectedRows().first().row();
        QVERIFY(table->viewport()->rect().intersects(table->visualItemRect(table->item(row, 0))));

        button(page, QStringLiteral("Save annotation"))->click();
        record = selected_record(page);
        QCOMPARE(record.value(QStringLiteral("verse")).toInt(), row_verse);
        QCOMPARE(record.value(QStringLiteral("verse_end")).toInt(), row_end);
    }

    void bad_reference_is_named_and_view_kept_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("book");  // the book shown afterwards
        QTest::newRow("unknown book") << "Hezekiah 1:1"
                                      << "Hezekiah is not present in this translation."
                                      << "Genesis";
        QTest::newRow("no blank before the chapter") << "Jn1:1" << USAGE << "Genesis";
        QTest::newRow("unknown abbreviation") << "Xyz. 3" << USAGE << "Genesis";
        QTest::newRow("dash without an end") << "John 1:1-" << USAGE << "Genesis";
        QTest::newRow("empty") << "" << USAGE << "Genesis";
        QTest::newRow("missing chapter") << "John 99"
                                         << "John has no chapter 99 in this translation."
                                         << "Genesis";
        QTest::newRow("missing verse") << "John 3:99"
                                       << "John 3 has no verse 99 in this translation."
                                       << "John";
    }
    void bad_reference_is_named_and_view_kept() {
        QFETCH(QString, reference);
        QFETCH(QString, message);
        QFETCH(QString, book);
        BiblePage page(web_->services().bible(), web_->tasks());
        QSignalSpy notes(&page, &Page::notify);
        go_to(page, reference);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().at(0).toString(), message);
        QCOMPARE(notes.first().at(1).toString(), QStringLiteral("warning"));
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleBook"))->currentText(), book);
        QVERIFY(verses(page)->rowCount() > 0);
        QVERIFY(selected_record(page).isEmpty());
    }

    void annotation_survives_a_page_rebuild() {
        {
            BiblePage page(web_->services().bible(), web_->tasks());
            go_to(page, QStringLiteral("John 11:35"));
            child<QPlainTextEdit>(&page, QStringLiteral("BibleNote"))
                ->setPlainText(QStringLiteral("The shortest verse."));
            child<QCheckBox>(&page, QStringLiteral("BibleHighlighted"))->setChecked(true);
            child<QCheckBox>(&page, QStringLiteral("BibleBookmarked"))->setChecked(true);
            QSignalSpy notes(&page, &Page::notify);
            button(page, QStringLiteral("Save annotation"))->click();
            QCOMPARE(notes.value(0),
                     (QVariantList{QStringLiteral("Verse annotation saved."), QStringLiteral("success")}));
            // Star and highlight show at once.
            QCOMPARE(verses(page)->item(34, 0)->text(), QStringLiteral("35 ★"));
        }
        BiblePage page(web_->services().bible(), web_->tasks());
        QSignalSpy context(&page, &Page::context_changed);
        go_to(page, QStringLiteral("John 11:35"));
        QCOMPARE(selected_record(page).value(QStringLiteral("verse")).toInt(), 35);
        QCOMPARE(verses(page)->item(34, 0)->text(), QStringLiteral("35 ★"));
        QCOMPARE(verses(page)->item(34, 1)->background().color(), QColor(quorel::palette().highlight));
        QCOMPARE(verses(page)->item(33, 1)->background().style(), Qt::NoBrush);
        QCOMPARE(child<QPlainTextEdit>(&page, QStringLiteral("BibleNote"))->toPlainText(),
                 QStringLiteral("The shortest verse."));
        QVERIFY(child<QCheckBox>(&page, QStringLiteral("BibleHighlighted"))->isChecked());
        QVERIFY(child<QCheckBox>(&page, QStringLiteral("BibleBookmarked"))->isChecked());

        QCOMPARE(context.size(), 1);
        const auto payload = context.first().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("John 11:35"));
        QCOMPARE(payload.subtitle, QStringLiteral("Scripture"));
        QCOMPARE(payload.badges.size(), 2);
        QCOMPARE(payload.badges[0].text, QStringLiteral("Highlighted"));
        QCOMPARE(payload.badges[0].tone, QStringLiteral("warning"));
        QCOMPARE(payload.badges[1].text, QStringLiteral("Bookmarked"));
        QCOMPARE(payload.badges[1].tone, QStringLiteral("accent"));
        QCOMPARE(payload.body, QStringLiteral("Jesus wept."));
        QCOMPARE(payload.facts.value(0).value.toString(), QStringLiteral("The shortest verse."));
    }

    void copy_puts_the_verse_and_its_reference_on_the_clipboard() {
        BiblePage page(web_->services().bible(), web_->tasks());
        QSignalSpy notes(&page, &Page::notify);
        child<QPushButton>(&page, QStringLiteral("BibleCopy"))->click();
        QCOMPARE(notes.value(0), (QVariantList{QStringLiteral("Select a verse to copy."), QStringLiteral("warning")}));

        go_to(page, QStringLiteral("Jn 3:16"));
        const QString text = selected_record(page).value(QStringLiteral("text")).toString();
        QVERIFY(text.startsWith(QStringLiteral("For God so loved the world")));
        child<QPushButton>(&page, QStringLiteral("BibleCopy"))->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("“%1” — John 3:16 (WEB)").arg(text));
        QCOMPARE(notes.value(1),
                 (QVariantList{QStringLiteral("Copied John 3:16 (WEB) to the clipboard."), QStringLiteral("success")}));
    }

    void without_translations_actions_explain_themselves() {
        PageFixture empty;
        BiblePage page(empty.services().bible(), empty.tasks());
        QVERIFY(!child<EmptyState>(&page, QStringLiteral("Card"))->isHidden());
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleTranslation"))->count(), 0);
        QCOMPARE(verses(page)->rowCount(), 0);
        QSignalSpy notes(&page, &Page::notify);
        go_to(page, QStringLiteral("John 3:16"));
        child<QPushButton>(&page, QStringLiteral("BibleCopy"))->click();
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0].at(0).toString(), QStringLiteral("Import or install a Bible translation first."));
        QCOMPARE(notes[1].at(0).toString(), QStringLiteral("Select a verse to copy."));
    }

    void translation_without_the_book_says_so() {
        PageFixture fixture;
        fixture.services().bible().import_file(fixture.library.write_file("psalms.csv",
                                                                          "book,chapter,verse,text\n"
                                                                          "Psalms,23,1,The Lord is my shepherd.\n"),
                                               "Psalter", "PSA", "en", "CC0", "Test");
        BiblePage page(fixture.services().bible(), fixture.tasks());
        QSignalSpy notes(&page, &Page::notify);
        go_to(page, QStringLiteral("Jn 3:16"));
        QCOMPARE(notes.value(0).value(0).toString(), QStringLiteral("Jn is not present in this translation."));
        go_to(page, QStringLiteral("Ps 23:1"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(selected_record(page).value(QStringLiteral("text")).toString(),
                 QStringLiteral("The Lord is my shepherd."));
    }

    void csv_translation_is_imported_and_removed() {
        PageFixture fixture;
        BiblePage page(fixture.services().bible(), fixture.tasks());
        const QString path = fixture.library.write_file(
            "mini.csv", "book,chapter,verse,text\nJohn,1,1,In the beginning was the Word.\nJohn,1,2,The same was.\n");
        // While it runs, the page and the status bar say so, and a second import is refused.
        QString info_during;
        QString busy_during;
        bool enabled_during = true;
        QStringList toasts_during;
        const QVariantList verdict = import_through_page(fixture, page, path, QStringLiteral("MINI"), [&] {
            info_during = child<QLabel>(&page, QStringLiteral("Faint"))->text();
            busy_during = fixture.tasks().busy_text();
            enabled_during = button(page, QStringLiteral("Import translation"))->isEnabled();
            QSignalSpy notes(&page, &Page::notify);
            // The empty state's own import action is still there while the library has no translation.
            child<QPushButton>(child<EmptyState>(&page, QStringLiteral("Card")), QStringLiteral("Primary"))->click();
            toasts_during = quorel::testing::toasts(notes);
        });
        QCOMPARE(info_during, QStringLiteral("Importing mini.csv…"));
        QCOMPARE(busy_during, QStringLiteral("Importing mini.csv…"));
        QVERIFY(!enabled_during);
        QCOMPARE(toasts_during, QStringList{QStringLiteral("A Bible import is already running. [info]")});
        QCOMPARE(verdict,
                 (QVariantList{QStringLiteral("Translation imported and indexed."), QStringLiteral("success")}));
        QVERIFY(button(page, QStringLiteral("Import translation"))->isEnabled());
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleTranslation"))->currentText(),
                 QStringLiteral("Test Bible (MINI)"));
        QCOMPARE(verses(page)->rowCount(), 2);
        QVERIFY(child<EmptyState>(&page, QStringLiteral("Card"))->isHidden());
        QCOMPARE(child<QLabel>(&page, QStringLiteral("Faint"))->text(),
                 QStringLiteral("Source: Test   ·   License: CC0"));

        // No is the default answer: nothing is removed.
        child<QPushButton>(&page, QStringLiteral("BibleRemove"))->click();
        QCOMPARE(fixture.services().bible().translations().size(), 1);
        QSignalSpy notes(&page, &Page::notify);
        Prompts::answer(true);
        child<QPushButton>(&page, QStringLiteral("BibleRemove"))->click();
        QCOMPARE(Prompts::records().last().title, QStringLiteral("Remove translation"));
        QCOMPARE(Prompts::records().last().text,
                 QStringLiteral("Remove Test Bible (MINI) and its local notes, highlights, and bookmarks?"));
        QCOMPARE(notes.value(0), (QVariantList{QStringLiteral("Translation removed."), QStringLiteral("info")}));
        QVERIFY(fixture.services().bible().translations().isEmpty());
        QVERIFY(!child<EmptyState>(&page, QStringLiteral("Card"))->isHidden());
        QCOMPARE(verses(page)->rowCount(), 0);
        QCOMPARE(child<QLabel>(&page, QStringLiteral("Faint"))->text(), QString());
    }

    void bad_dataset_is_refused_and_stores_nothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<QString>("message");
        QTest::newRow("chapter not a number")
            << "bad.csv" << QByteArray("book,chapter,verse,text\nJohn,one,1,In the beginning.\n") << "NEW"
            << "Bible import failed: Bible row 1: chapter must be an integer.";
        QTest::newRow("missing text column") << "bad.csv" << QByteArray("book,chapter,verse\nJohn,1,1\n") << "NEW"
                                             << "Bible import failed: Bible data requires book, chapter, verse, and "
                                                "text columns.";
        QTest::newRow("JSON that is no list") << "bad.json" << QByteArray("{\"records\": 5}") << "NEW"
                                              << "Bible import failed: JSON must contain a list of record objects.";
        QTest::newRow("JSON that does not parse") << "bad.json" << QByteArray("[{\"book\": ") << "NEW"
                                                  << "Bible import failed: ";
        QTest::newRow("abbreviation taken")
            << "good.csv" << QByteArray("book,chapter,verse,text\nJohn,1,1,In the beginning.\n") << "OLD"
            << "Bible import failed: UNIQUE constraint failed: bible_translations.abbreviation";
    }
    void bad_dataset_is_refused_and_stores_nothing() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, abbreviation);
        QFETCH(QString, message);
        PageFixture fixture;
        fixture.services().bible().import_file(fixture.library.write_file("old.csv",
                                                                          "book,chapter,verse,text\n"
                                                                          "Ruth,1,1,In the days.\n"),
                                               "Old", "OLD", "en", "CC0", "Test");
        BiblePage page(fixture.services().bible(), fixture.tasks());
        const QVariantList verdict =
            import_through_page(fixture, page, fixture.library.write_file(file, content), abbreviation);
        QCOMPARE(verdict.value(1).toString(), QStringLiteral("danger"));
        QVERIFY2(verdict.value(0).toString().startsWith(message), qPrintable(verdict.value(0).toString()));
        QCOMPARE(fixture.services().bible().translations().size(), 1);
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("BibleTranslation"))->currentText(),
                 QStringLiteral("Old (OLD)"));
        QCOMPARE(child<QLabel>(&page, QStringLiteral("Faint"))->text(),
                 QStringLiteral("Source: Test   ·   License: CC0"));
        QVERIFY(button(page, QStringLiteral("Import translation"))->isEnabled());
    }

    void cancelled_file_choice_or_dialog_imports_nothing() {
        PageFixture fixture;
        BiblePage page(fixture.services().bible(), fixture.tasks());
        QSignalSpy notes(&page, &Page::notify);
        button(page, QStringLiteral("Import translation"))->click();  // no file chosen
        Prompts::answer(fixture.library.write_file("mini.csv", "book,chapter,verse,text\nJohn,1,1,Word.\n"));
        QTimer::singleShot(0, &page,
                           [&page] { child<BibleImportDialog>(&page, QStringLiteral("BibleImportDialog"))->reject(); });
        button(page, QStringLiteral("Import translation"))->click();
        QVERIFY(fixture.tasks().tasks().isEmpty());
        QVERIFY(notes.isEmpty());
        QVERIFY(fixture.services().bible().translations().isEmpty());
        QCOMPARE(Prompts::records().first().title, QStringLiteral("Select Bible dataset"));
    }

    void import_dialog_refuses_incomplete_metadata_data() {
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("license");
        QTest::addColumn<QString>("warning");  // empty: accepted
        QTest::newRow("rights unticked") << false << "Mine"
                                         << "CC0"
                                         << "Confirm your right to use this dataset.";
        QTest::newRow("blank name") << true << "   "
                                    << "CC0"
                                    << "Name, abbreviation, attribution, and licensing notes are required.";
        QTest::newRow("no licence") << true << "Mine"
                                    << ""
                                    << "Name, abbreviation, attribution, and licensing notes are required.";
        QTest::newRow("complete") << true << " Mine "
                                  << "CC0"
                                  << "";
    }
    void import_dialog_refuses_incomplete_metadata() {
        QFETCH(bool, rights);
        QFETCH(QString, name);
        QFETCH(QString, license);
        QFETCH(QString, warning);
        BibleImportDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Import legally obtained Bible data"));
        child<QLineEdit>(&dialog, QStringLiteral("BibleImportName"))->setText(name);
        child<QLineEdit>(&dialog, QStringLiteral("BibleImportAbbreviation"))->setText(QStringLiteral("MN"));
        child<QPlainTextEdit>(&dialog, QStringLiteral("BibleImportAttribution"))->setPlainText(QStringLiteral("Me"));
        child<QPlainTextEdit>(&dialog, QStringLiteral("BibleImportLicense"))->setPlainText(license);
        child<QCheckBox>(&dialog, QStringLiteral("BibleImportRights"))->setChecked(rights);
        dialog.show();
        dialog.accept();
        if (warning.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(Prompts::records().isEmpty());
            // Passed on as typed.
            QCOMPARE(dialog.metadata().value(QStringLiteral("name")), QStringLiteral(" Mine "));
            QCOMPARE(dialog.metadata().value(QStringLiteral("language")), QString());
            return;
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(Prompts::records().size(), 1);
        QCOMPARE(Prompts::records().first().kind, Prompts::Kind::Warning);
        QCOMPARE(Prompts::records().first().text, warning);
    }
};

QTEST_MAIN(BibleTest)
#include "bible_test.moc"
