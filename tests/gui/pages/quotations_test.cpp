#include "services/quotation_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/badge_delegate.h"
#include "ui/components/empty_state.h"
#include "ui/pages/research/quotation_dialog.h"
#include "ui/pages/research/quotations_page.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace quorel;
using quorel::testing::child;
using quorel::testing::PageFixture;

namespace {

QuotationDialog* open_dialog(QuotationsPage& page) {
    page.add();
    auto* dialog = page.findChild<QuotationDialog*>();
    if (dialog == nullptr || !dialog->isVisible()) {
        QTest::qFail("the quotation dialog did not open", __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

void press_save(QDialog* dialog) { child<QDialogButtonBox>(dialog, {})->button(QDialogButtonBox::Save)->click(); }

QString tone(const QTableWidget* table, int row, int column) {
    return table->item(row, column)->data(BadgeDelegate::TONE_ROLE).toString();
}

}  // namespace

class QuotationsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_dialog_saves_a_quotation_on_top() {
        PageFixture f;
        f.services().quotations().create(QStringLiteral("Older words"));
        f.db().execute(QStringLiteral("UPDATE quotations SET captured_at = '2001-01-01 00:00:00'"));
        QuotationsPage page(f.services().quotations());
        QSignalSpy notify(&page, &Page::notify);
        page.show();

        QuotationDialog* dialog = open_dialog(page);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save quotation or source wording"));
        auto* type = child<QComboBox>(dialog, QStringLiteral("QuotationDialogType"));
        auto* status = child<QComboBox>(dialog, QStringLiteral("QuotationDialogVerification"));
        QCOMPARE(type->currentText(), QStringLiteral("Exact quotation"));
        QCOMPARE(status->currentText(), QStringLiteral("Unverified"));
        type->setCurrentText(QStringLiteral("AI-generated wording"));
        status->setCurrentText(QStringLiteral("Verified in source"));
        child<QPlainTextEdit>(dialog, QStringLiteral("QuotationDialogText"))
            ->setPlainText(QStringLiteral("  Our heart is restless\nuntil it rests in you.  "));
        child<QLineEdit>(dialog, QStringLiteral("QuotationDialogWork"))->setText(QStringLiteral("Confessions"));
        child<QLineEdit>(dialog, QStringLiteral("QuotationDialogPage"))->setText(QStringLiteral("I.1"));
        child<QPlainTextEdit>(dialog, QStringLiteral("QuotationDialogNotes"))->setPlainText(QStringLiteral(" note "));
        press_save(dialog);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("Quotation saved."));
        const Row stored = f.services().quotations().list().at(0);
        QCOMPARE(stored.text(QStringLiteral("exact_text")),
                 QStringLiteral("Our heart is restless\nuntil it rests in you."));
        QCOMPARE(stored.text(QStringLiteral("notes")), QStringLiteral(" note "));

        auto* table = child<QTableWidget>(&page, QStringLiteral("QuotationsTable"));
        QVERIFY(!table->isHidden());
        QVERIFY(page.findChild<EmptyState*>()->isHidden());
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Our heart is restless until it rests in you."));
        QCOMPARE(table->item(0, 0)->toolTip(), QStringLiteral("Our heart is restless\nuntil it rests in you."));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("AI-generated wording"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Confessions"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("I.1"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Older words"));
    }

    void a_quotation_without_text_is_refused_and_kept() {
        PageFixture f;
        QuotationsPage page(f.services().quotations());
        QSignalSpy notify(&page, &Page::notify);
        page.show();
        QVERIFY(!page.findChild<EmptyState*>()->isHidden());
        QuotationDialog* dialog = open_dialog(page);
        QVERIFY(dialog != nullptr);
        child<QPlainTextEdit>(dialog, QStringLiteral("QuotationDialogText"))->setPlainText(QStringLiteral(" \n "));
        child<QLineEdit>(dialog, QStringLiteral("QuotationDialogAuthor"))->setText(QStringLiteral("Augustine"));
        press_save(dialog);

        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("Quotation text is required."));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("danger"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("EntryDialogError"))->text(),
                 QStringLiteral("Quotation text is required."));
        QCOMPARE(dialog->values().value(QStringLiteral("author")).toString(), QStringLiteral("Augustine"));
        QVERIFY(f.services().quotations().list().isEmpty());
        QVERIFY(child<QTableWidget>(&page, QStringLiteral("QuotationsTable"))->isHidden());
    }

    void badges_and_source_follow_the_record_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("type_tone");
        QTest::addColumn<QString>("status_tone");
        QTest::addColumn<QString>("source");
        QTest::newRow("ai wording, unverified")
            << QStringLiteral("AI-generated wording") << QStringLiteral("Unverified") << QStringLiteral("Basil")
            << QStringLiteral("On the Holy Spirit") << QStringLiteral("warning") << QStringLiteral("warning")
            << QStringLiteral("Basil \u2014 On the Holy Spirit");
        QTest::newRow("exact, verified") << QStringLiteral("Exact quotation") << QStringLiteral("Verified in source")
                                         << QStringLiteral("Basil") << QString() << QStringLiteral("info")
                                         << QStringLiteral("success") << QStringLiteral("Basil");
        QTest::newRow("paraphrase, needs review")
            << QStringLiteral("Paraphrase") << QStringLiteral("Needs context review") << QString()
            << QStringLiteral("Hexaemeron") << QStringLiteral("info") << QStringLiteral("warning")
            << QStringLiteral("Hexaemeron");
    }
    void badges_and_source_follow_the_record() {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, author);
        QFETCH(QString, work);
        QFETCH(QString, type_tone);
        QFETCH(QString, status_tone);
        QFETCH(QString, source);
        PageFixture f;
        QuotationOptions options;
        options.quotation_type = type;
        options.status = status;
        options.author = author;
        options.work = work;
        f.services().quotations().create(QStringLiteral("Words"), options);
        QuotationsPage page(f.services().quotations());
        auto* table = child<QTableWidget>(&page, QStringLiteral("QuotationsTable"));
        QCOMPARE(tone(table, 0, 1), type_tone);
        QCOMPARE(tone(table, 0, 4), status_tone);
        QCOMPARE(table->item(0, 2)->text(), source);
        QVERIFY(qobject_cast<BadgeDelegate*>(table->itemDelegateForColumn(4)) != nullptr);
    }
};

QTEST_MAIN(QuotationsPageTest)
#include "quotations_test.moc"
