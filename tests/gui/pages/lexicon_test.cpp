#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/empty_state.h"
#include "ui/components/search_field.h"
#include "ui/pages/lexicon/lexicon_page.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

using namespace quorel;
using quorel::testing::child;

namespace {

QListWidget* results(const LexiconPage& page) { return child<QListWidget>(&page, QStringLiteral("LexiconResults")); }
QTextBrowser* reader(const LexiconPage& page) { return child<QTextBrowser>(&page, QStringLiteral("Reader")); }
QString count_line(const LexiconPage& page) { return child<QLabel>(&page, QStringLiteral("Faint"))->text(); }

QStringList numbers(const LexiconPage& page) {
    QStringList found;
    for (int i = 0; i < results(page)->count(); ++i) {
        found.append(results(page)->item(i)->text().section(QStringLiteral("  "), 0, 0));
    }
    return found;
}

// Picks the language and searches at once, as Return does.
void search(LexiconPage& page, const QString& language, const QString& query) {
    child<QComboBox>(&page, QStringLiteral("LexiconLanguage"))->setCurrentText(language);
    auto* field = child<SearchField>(&page, QStringLiteral("GlobalSearch"));
    field->setText(query);
    QTest::keyClick(field, Qt::Key_Return);
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class LexiconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { apply_theme(*qApp, QStringLiteral("dark")); }

    void finds_an_entry_by_every_kind_of_query_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("alone");  // the number lookup lists exactly that entry
        QTest::newRow("number") << "Greek"
                                << "G26"
                                << "G26" << true;
        QTest::newRow("bare number") << "Greek"
                                     << "26"
                                     << "G26" << true;
        QTest::newRow("leading zeros, lower case") << "Greek"
                                                   << "g0026"
                                                   << "G26" << true;
        QTest::newRow("transliteration without accents") << "Greek"
                                                         << "agape"
                                                         << "G26" << false;
        QTest::newRow("original script") << "Greek"
                                         << "ἀγάπη"
                                         << "G26" << false;
        QTest::newRow("without breathing and accent") << "Greek"
                                                      << "αγαπη"
                                                      << "G26" << false;
        QTest::newRow("meaning") << "Greek"
                                 << "love"
                                 << "G26" << false;
        QTest::newRow("Hebrew number") << "Hebrew"
                                       << "H7225"
                                       << "H7225" << true;
        QTest::newRow("unpointed Hebrew") << "Hebrew"
                                          << "ראשית"
                                          << "H7225" << false;
        QTest::newRow("Hebrew meaning") << "Hebrew"
                                        << "beginning"
                                        << "H7225" << false;
    }
    void finds_an_entry_by_every_kind_of_query() {
        QFETCH(QString, language);
        QFETCH(QString, query);
        QFETCH(QString, number);
        QFETCH(bool, alone);
        LexiconPage page;
        search(page, language, query);
        const QStringList found = numbers(page);
        if (alone) {
            QCOMPARE(found, QStringList{number});
            QCOMPARE(count_line(page), QStringLiteral("1 shown of %1").arg(language == "Greek" ? "5,523" : "8,674"));
        } else {
            QVERIFY2(found.contains(number), qPrintable(found.mid(0, 10).join(QLatin1Char(' '))));
            QVERIFY(found.size() <= LexiconService::MAX_RESULTS);
        }
    }

    void first_opening_lists_the_first_200_greek_entries() {
        LexiconPage page;
        page.refresh();
        QCOMPARE(child<QComboBox>(&page, QStringLiteral("LexiconLanguage"))->currentText(), QStringLiteral("Greek"));
        QCOMPARE(results(page)->count(), 200);
        QCOMPARE(count_line(page), QStringLiteral("200 shown of 5,523"));
        QCOMPARE(numbers(page).first(), QStringLiteral("G1"));
        QCOMPARE(results(page)->currentRow(), 0);
    }

    void typing_searches_after_a_pause_and_language_switch_at_once() {
        LexiconPage page;
        page.refresh();
        auto* field = child<SearchField>(&page, QStringLiteral("GlobalSearch"));
        field->setText(QStringLiteral("G26"));
        QCOMPARE(results(page)->count(), 200);  // not yet
        QTRY_COMPARE_WITH_TIMEOUT(numbers(page), QStringList{QStringLiteral("G26")}, 2000);
        // The Hebrew number 26 is found by the same text the moment the language changes.
        field->blockSignals(true);
        field->setText(QStringLiteral("26"));
        field->blockSignals(false);
        child<QComboBox>(&page, QStringLiteral("LexiconLanguage"))->setCurrentText(QStringLiteral("Hebrew"));
        QCOMPARE(numbers(page), QStringList{QStringLiteral("H26")});
    }

    void other_language_number_and_bad_queries_show_why_nothing_is_listed_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        QTest::newRow("Hebrew number in Greek") << "H7225"
                                                << "No entries match.";
        QTest::newRow("six digits are text") << "123456"
                                             << "No entries match.";
        QTest::newRow("one letter") << "a"
                                    << "Type at least two letters to search, or a Strong's number (G26, H7225).";
        QTest::newRow("one Greek letter with accent") << "ά"
                                                      << "Type at least two letters to search, or a Strong's number "
                                                         "(G26, H7225).";
        QTest::newRow("punctuation") << "?!"
                                     << "Search with letters or a Strong's number (G26, H7225).";
        QTest::newRow("dots and dashes") << " ... -- "
                                         << "Search with letters or a Strong's number (G26, H7225).";
    }
    void other_language_number_and_bad_queries_show_why_nothing_is_listed() {
        QFETCH(QString, query);
        QFETCH(QString, message);
        LexiconPage page;
        QSignalSpy notes(&page, &Page::notify);
        search(page, QStringLiteral("Greek"), query);
        QCOMPARE(results(page)->count(), 0);
        QCOMPARE(count_line(page), QStringLiteral("0 shown of 5,523"));
        QCOMPARE(reader(page)->toPlainText().trimmed(), message);
        QVERIFY(notes.isEmpty());
    }

    void entry_pane_and_context_show_strongs_fields() {
        LexiconPage page;
        QSignalSpy context(&page, &Page::context_changed);
        // A page off screen (another tab is current) leaves the context panel alone.
        search(page, QStringLiteral("Greek"), QStringLiteral("G27"));
        QVERIFY(context.isEmpty());
        page.show();
        search(page, QStringLiteral("Greek"), QStringLiteral("G26"));
        const QString text = reader(page)->toPlainText();
        for (const char* part :
             {"ἀγάπη", "G26 · agápē · pronounced ag-ah'-pay", "Derivation: from G25", "Strong's definition",
              "love, i.e. affection or benevolence", "KJV renderings", "(feast of) charity",
              "Strong's Exhaustive Concordance (1890), public domain; digital "
              "text from the OpenScriptures project.",
              "CC BY-SA"}) {
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        }
        QVERIFY(!context.isEmpty());
        const auto payload = context.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("ἀγάπη"));
        QCOMPARE(payload.subtitle, QStringLiteral("Strong's G26"));
        QCOMPARE(payload.facts.size(), 3);
        QCOMPARE(payload.facts[0].label, QStringLiteral("Transliteration"));
        QCOMPARE(payload.facts[0].value.toString(), QStringLiteral("agápē"));
        QCOMPARE(payload.facts[2].label, QStringLiteral("KJV"));
        QVERIFY(page.emit_context());
    }

    void hebrew_heading_reads_right_to_left() {
        LexiconPage page;
        search(page, QStringLiteral("Hebrew"), QStringLiteral("H7225"));
        const QTextBlock heading = reader(page)->document()->begin();
        // Compared canonically: the points of a letter may come in either order.
        QCOMPARE(heading.text().normalized(QString::NormalizationForm_C),
                 QStringLiteral("רֵאשִׁית").normalized(QString::NormalizationForm_C));
        QCOMPARE(heading.blockFormat().layoutDirection(), Qt::RightToLeft);
        // The heading's own size step would otherwise shrink the lemma to the heading size.
        QCOMPARE(heading.begin().fragment().charFormat().font().pointSize(), LexiconPage::LEMMA_POINT_SIZE);
        QVERIFY(reader(page)->document()->begin().next().blockFormat().layoutDirection() != Qt::RightToLeft);
    }

    void missing_or_broken_file_shows_an_empty_state_naming_it() {
        QTemporaryDir folder;
        write(QDir(folder.path()).filePath(QStringLiteral("strongs-hebrew.json")), "{\"H1\": ");
        LexiconPage page(folder.path());
        page.refresh();
        auto* empty = page.findChild<EmptyState*>();
        QVERIFY(empty != nullptr);
        QVERIFY(child<QSplitter>(&page, QStringLiteral("LexiconSplitter"))->isHidden());
        const auto text_of = [](const EmptyState* state) {
            QStringList texts;
            for (const QLabel* label : state->findChildren<QLabel*>()) {
                texts.append(label->text());
            }
            return texts.join(QLatin1Char('\n'));
        };
        QVERIFY2(text_of(empty).contains(QStringLiteral("The lexicon file strongs-greek.json is missing")),
                 qPrintable(text_of(empty)));

        child<QComboBox>(&page, QStringLiteral("LexiconLanguage"))->setCurrentText(QStringLiteral("Hebrew"));
        QVERIFY(text_of(page.findChild<EmptyState*>())
                    .contains(QStringLiteral("The lexicon file strongs-hebrew.json could not be read")));

        // A good file later is read on the next search, and the page recovers.
        write(QDir(folder.path()).filePath(QStringLiteral("strongs-greek.json")),
              R"({"G2": {"lemma": "Ἀαρών", "translit": "Aarṓn"}, "G1": {"lemma": "Α", "translit": "A"}})");
        child<QComboBox>(&page, QStringLiteral("LexiconLanguage"))->setCurrentText(QStringLiteral("Greek"));
        QVERIFY(page.findChild<EmptyState*>() == nullptr);
        QVERIFY(!child<QSplitter>(&page, QStringLiteral("LexiconSplitter"))->isHidden());
        QCOMPARE(numbers(page), (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
        // An entry without pronunciation, derivation, definition or renderings shows none of their parts.
        const QString text = reader(page)->toPlainText();
        QVERIFY(!text.contains(QStringLiteral("pronounced")));
        QVERIFY(!text.contains(QStringLiteral("Derivation")));
        QVERIFY(!text.contains(QStringLiteral("Strong's definition")));
        QVERIFY(!text.contains(QStringLiteral("KJV renderings")));
    }
};

QTEST_MAIN(LexiconTest)
#include "lexicon_test.moc"
