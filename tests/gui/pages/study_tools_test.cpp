#include "services/study_service.h"
#include "support/page_fixture.h"
#include "ui/components/empty_state.h"
#include "ui/components/search_field.h"
#include "ui/pages/study/creeds_tab.h"
#include "ui/pages/study/flashcards_tab.h"
#include "ui/pages/study/glossary_tab.h"
#include "ui/pages/study/heresies_tab.h"
#include "ui/pages/study/study_tools_page.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace quorel;
using testing::child;
using testing::PageFixture;

namespace {

const QByteArray GLOSSARY = R"json({"terms": [
  {"term": "Theotokos (Θεοτόκος)", "definition": "God-bearer, a title of Mary.", "era": "5th c.", "related": "Nestorianism"},
  {"term": "Église", "definition": "French for the church.", "era": ""},
  {"term": "Hesychasm", "definition": "Prayer of stillness (ἡσυχία).", "era": "14th c."}
]})json";
const QByteArray HERESIES = R"json({"movements": [
  {"name": "Arianism", "claim": "The Son was made.", "response": "Begotten, not made.", "era": "4th c.",
   "answered_by": "Athanasius", "addressed_at": "Nicaea (325)"},
  {"name": "Novatianism", "claim": "No pardon for the lapsed.", "response": "Penitents may return."}
]})json";
const QByteArray CREEDS = R"json({"creeds": [
  {"title": "A Short Creed", "date": "381", "text": "We believe in one God,\nthe Father.\n\nAnd in one Lord.",
   "source": "A public-domain edition", "note": "For testing."}
]})json";
const QByteArray PEOPLE_DATES = R"json({"people": [
  {"name": "Athanasius", "significance": "Bishop of Alexandria.", "dates": "c. 296–373"},
  {"name": "Augustine", "significance": "Bishop of Hippo.", "dates": "354–430"}
], "dates": [{"event": "The Council of Nicaea", "year": "325"}]})json";

// The study folder of a test: every file written unless named in `leave_out`, then some replaced.
struct StudyFolder {
    explicit StudyFolder(PageFixture& fixture, const QStringList& leave_out = {},
                         const QMap<QString, QByteArray>& replace = {})
        : path(fixture.library.path(QStringLiteral("study"))), service(fixture.db(), path) {
        const QMap<QString, QByteArray> files{{GLOSSARY_FILE, GLOSSARY},
                                              {HERESIES_FILE, HERESIES},
                                              {CREEDS_FILE, CREEDS},
                                              {PEOPLE_DATES_FILE, PEOPLE_DATES}};
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            if (!leave_out.contains(it.key())) {
                fixture.library.write_file(QStringLiteral("study/") + it.key(), replace.value(it.key(), it.value()));
            }
        }
    }
    QString path;
    StudyService service;
};

void store_progress(PageFixture& fixture, const QString& value) {
    fixture.db().execute(QStringLiteral("INSERT OR REPLACE INTO app_meta (key, value) VALUES (?, ?)"),
                         {FLASHCARD_KEY, value});
}

QJsonObject stored_progress(PageFixture& fixture) {
    const auto row = fixture.db().one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {FLASHCARD_KEY});
    return row ? QJsonDocument::fromJson(row->text(QStringLiteral("value")).toUtf8()).object() : QJsonObject();
}

// The page's tabs and their widgets, by object name. Widgets whose object name is their style role are found by
// it inside a named row (labels) or by their text (buttons).
FlashcardsTab& flashcards_tab(const StudyToolsPage& page) { return *child<FlashcardsTab>(&page, "FlashcardsTab"); }
GlossaryTab& glossary_tab(const StudyToolsPage& page) { return *child<GlossaryTab>(&page, "GlossaryTab"); }
HeresiesTab& heresies_tab(const StudyToolsPage& page) { return *child<HeresiesTab>(&page, "HeresiesTab"); }
CreedsTab& creeds_tab(const StudyToolsPage& page) { return *child<CreedsTab>(&page, "CreedsTab"); }
QTabWidget* tabs_of(const StudyToolsPage& page) { return child<QTabWidget>(&page, "StudyToolsTabs"); }

QPushButton* button(const QWidget* root, const QString& text) {
    for (QPushButton* candidate : root->findChildren<QPushButton*>()) {
        if (candidate->text().trimmed() == text) {
            return candidate;
        }
    }
    QTest::qFail(qPrintable("no button " + text), __FILE__, __LINE__);
    throw std::runtime_error("no button " + text.toStdString());
}
QString statistics(const FlashcardsTab& cards) {
    return child<QLabel>(child(&cards, "FlashcardsControls"), "Faint")->text();
}
// The card's prompt ("CardTitle"), hint ("Faint") or answer ("Muted").
QLabel* card_text(const FlashcardsTab& cards, const QString& role) {
    return child<QLabel>(child(&cards, "FlashcardsText"), role);
}

// A reference tab's search field, list and reading pane: GlossarySearch, GlossaryList and its Reader, ….
QString base_name(const ReferenceTab& tab) { return tab.objectName().chopped(3); }
QLineEdit* search_of(const ReferenceTab& tab) { return child<QLineEdit>(&tab, base_name(tab) + "Search"); }
QListWidget* list_of(const ReferenceTab& tab) { return child<QListWidget>(&tab, base_name(tab) + "List"); }
QTextBrowser* reader_of(const ReferenceTab& tab) { return child<QTextBrowser>(&tab, "Reader"); }

void choose_deck(FlashcardsTab& tab, const QString& name) {
    auto* decks = child<QComboBox>(&tab, "FlashcardsDeck");
    const int index = decks->findText(name);
    QVERIFY(index >= 0);
    decks->setCurrentIndex(index);
}

QStringList list_texts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts.append(list.item(i)->text());
    }
    return texts;
}

// The message of the empty state under `root`, or "<none>".
QString empty_state_message(const QWidget* root) {
    const auto states = root->findChildren<EmptyState*>();
    if (states.size() != 1) {
        return QStringLiteral("<%1 empty states>").arg(states.size());
    }
    return states.first()->findChild<QLabel*>(QStringLiteral("Muted"))->text();
}

}  // namespace

class StudyToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { apply_theme(*qApp, QStringLiteral("dark")); }

    void builds_four_tabs_over_the_shipped_files() {
        PageFixture fixture;
        StudyToolsPage page(fixture.services().study());
        auto* tabs = child<QTabWidget>(&page, QStringLiteral("StudyToolsTabs"));
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) {
            titles.append(tabs->tabText(i));
        }
        QCOMPARE(titles, QStringList({"Flashcards", "Glossary", "Heresies", "Creeds and Definitions"}));
        QVERIFY(page.findChildren<EmptyState*>().isEmpty());
        QVERIFY(child<QListWidget>(&page, "GlossaryList")->count() >= 120);
        QVERIFY(flashcards_tab(page).current_card() != nullptr);
        QVERIFY(statistics(flashcards_tab(page)).endsWith(QStringLiteral(" known")));
    }

    void draws_from_the_lowest_box() {
        PageFixture fixture;
        StudyFolder folder(fixture);
        // Theotokos was missed, the other two were answered once: Theotokos comes first, every time.
        store_progress(fixture, QString::fromUtf8(R"json({"term:Theotokos (Θεοτόκος)": 0, "term:Église": 1,
                                                  "term:Hesychasm": 1})json"));
        StudyToolsPage page(folder.service);
        FlashcardsTab& cards = flashcards_tab(page);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(cards.current_card()->id, QStringLiteral("term:Theotokos (Θεοτόκος)"));
            child<QPushButton>(&cards, "FlashcardsSkip")->click();
        }
        // All in box 3: drawn from box 3, not "no card".
        store_progress(fixture, QString::fromUtf8(R"json({"term:Theotokos (Θεοτόκος)": 3, "term:Église": 3,
                                                  "term:Hesychasm": 3})json"));
        StudyToolsPage full(folder.service);
        QVERIFY(flashcards_tab(full).current_card() != nullptr);
        QCOMPARE(statistics(flashcards_tab(full)), QStringLiteral("3 of 3 known"));
    }

    void grading_moves_cards_and_saves_only_deck_ids() {
        PageFixture fixture;
        StudyFolder folder(fixture);
        store_progress(fixture, QString::fromUtf8(R"json({"lexicon:G26": 2})json"));
        StudyToolsPage page(folder.service);
        FlashcardsTab& cards = flashcards_tab(page);
        QSignalSpy toasts(&page, &Page::notify);
        QCOMPARE(statistics(cards), QStringLiteral("0 of 3 known"));

        QPushButton* show = button(&cards, "Show answer");
        QPushButton* again = button(&cards, "Again");
        QPushButton* got_it = button(&cards, "Got it");
        auto* skip = child<QPushButton>(&cards, "FlashcardsSkip");
        // Before the answer: only "Show answer" and "Skip"; grading does nothing.
        QVERIFY(show->isVisibleTo(&cards) && skip->isVisibleTo(&cards));
        QVERIFY(!again->isVisibleTo(&cards) && !got_it->isVisibleTo(&cards));
        const QString first = cards.current_card()->id;
        cards.grade(true);
        QCOMPARE(cards.current_card()->id, first);
        QVERIFY(stored_progress(fixture).contains(QStringLiteral("lexicon:G26")));

        show->click();
        QCOMPARE(card_text(cards, "Muted")->text(), cards.current_card()->back);
        QVERIFY(!show->isVisibleTo(&cards) && !skip->isVisibleTo(&cards));
        QVERIFY(again->isVisibleTo(&cards) && got_it->isVisibleTo(&cards));
        got_it->click();
        QCOMPARE(stored_progress(fixture).value(first).toInt(), 1);
        // The card just answered is in box 1: the next one comes from box 0.
        QVERIFY(cards.current_card()->id != first);
        QVERIFY(!cards.revealed());

        // Box by box: every card is answered once before any is answered twice, and two right answers make a
        // card known.
        cards.reveal();
        cards.grade(true);
        cards.reveal();
        cards.grade(true);
        QCOMPARE(statistics(cards), QStringLiteral("0 of 3 known"));
        for (int i = 0; i < 3; ++i) {
            cards.reveal();
            cards.grade(true);
        }
        QCOMPARE(statistics(cards), QStringLiteral("3 of 3 known"));
        // "Again" sends a card back to box 0, so it is drawn before all the others.
        const QString missed = cards.current_card()->id;
        cards.reveal();
        again->click();
        QCOMPARE(stored_progress(fixture).value(missed).toInt(), 0);
        QCOMPARE(cards.current_card()->id, missed);
        QCOMPARE(statistics(cards), QStringLiteral("2 of 3 known"));

        // Every deck graded once: the row holds exactly the ids of the four decks.
        for (const QString& deck :
             {QStringLiteral("Heresies and movements"), QStringLiteral("People"), QStringLiteral("Dates")}) {
            choose_deck(cards, deck);
            cards.reveal();
            cards.grade(true);
        }
        const QJsonObject stored = stored_progress(fixture);
        QStringList prefixes;
        for (const QString& id : stored.keys()) {
            QVERIFY2(id.startsWith(QStringLiteral("term:")) || id.startsWith(QStringLiteral("heresy:")) ||
                         id.startsWith(QStringLiteral("person:")) || id.startsWith(QStringLiteral("date:")),
                     qPrintable(id));
            QVERIFY(stored.value(id).isDouble());
            prefixes.append(id.section(QLatin1Char(':'), 0, 0));
        }
        prefixes.removeDuplicates();
        prefixes.sort();
        QCOMPARE(prefixes, QStringList({"date", "heresy", "person", "term"}));
        QCOMPARE(toasts.count(), 0);
    }

    void reset_clears_only_the_current_deck() {
        PageFixture fixture;
        StudyFolder folder(fixture);
        store_progress(fixture, QString::fromUtf8(
                                    R"json({"term:Hesychasm": 2, "person:Athanasius": 3, "person:Augustine": 2})json"));
        StudyToolsPage page(folder.service);
        FlashcardsTab& cards = flashcards_tab(page);
        QSignalSpy toasts(&page, &Page::notify);
        choose_deck(cards, QStringLiteral("People"));
        QCOMPARE(statistics(cards), QStringLiteral("2 of 2 known"));
        button(&cards, "Reset deck progress")->click();
        QCOMPARE(statistics(cards), QStringLiteral("0 of 2 known"));
        QCOMPARE(stored_progress(fixture), QJsonObject({{"term:Hesychasm", 2}}));
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Deck progress reset."));
        QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("info"));
        choose_deck(cards, QStringLiteral("Key terms"));
        QCOMPARE(statistics(cards), QStringLiteral("1 of 3 known"));
    }

    void corrupt_progress_is_no_progress_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << QStringLiteral("{term:Hesychasm: 2");
        QTest::newRow("a list") << QStringLiteral("[2, 3]");
        QTest::newRow("a text box") << QString::fromUtf8(R"json({"term:Hesychasm": "2"})json");
        QTest::newRow("a fraction") << QString::fromUtf8(R"json({"term:Hesychasm": 2.5, "term:Église": 2})json");
        QTest::newRow("negative") << QString::fromUtf8(R"json({"term:Église": -3})json");
        QTest::newRow("nested") << QString::fromUtf8(R"json({"term:Hesychasm": {"box": 2}})json");
    }
    void corrupt_progress_is_no_progress() {
        QFETCH(QString, stored);
        PageFixture fixture;
        StudyFolder folder(fixture);
        store_progress(fixture, stored);
        StudyToolsPage page(folder.service);
        FlashcardsTab& cards = flashcards_tab(page);
        QCOMPARE(statistics(cards), QStringLiteral("0 of 3 known"));
        QVERIFY(cards.current_card() != nullptr);
        // The next grade overwrites the broken row with a clean one.
        const QString id = cards.current_card()->id;
        cards.reveal();
        cards.grade(true);
        QCOMPARE(stored_progress(fixture), QJsonObject({{id, 1}}));
    }

    void an_empty_deck_says_so_and_hides_every_button() {
        PageFixture fixture;
        StudyFolder folder(fixture, {},
                           {{PEOPLE_DATES_FILE, R"json({"dates": [{"event": "Nicaea", "year": "325"}]})json"}});
        StudyToolsPage page(folder.service);
        FlashcardsTab& cards = flashcards_tab(page);
        choose_deck(cards, QStringLiteral("People"));
        QCOMPARE(card_text(cards, "CardTitle")->text(), QStringLiteral("This deck is empty."));
        QVERIFY(cards.current_card() == nullptr);
        for (QPushButton* hidden : {button(&cards, "Show answer"), button(&cards, "Again"), button(&cards, "Got it"),
                                    child<QPushButton>(&cards, "FlashcardsSkip")}) {
            QVERIFY(!hidden->isVisibleTo(&cards));
        }
        QCOMPARE(statistics(cards), QStringLiteral("0 of 0 known"));
        cards.reveal();
        cards.grade(true);
        QVERIFY(stored_progress(fixture).isEmpty());
    }

    void search_folds_accents_and_breathings_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no accents finds accents") << 1 << "eglise" << QStringList{"Église"};
        QTest::newRow("accents find plain text") << 1 << "  HÉSYCHASM " << QStringList{"Hesychasm"};
        QTest::newRow("Greek without breathings") << 1 << "θεοτοκος" << QStringList{"Theotokos (Θεοτόκος)"};
        QTest::newRow("Greek capitals") << 1 << "ΘΕΟΤΟΚΟΣ" << QStringList{"Theotokos (Θεοτόκος)"};
        QTest::newRow("Greek in the definition") << 1 << "ησυχια" << QStringList{"Hesychasm"};
        QTest::newRow("the related text") << 1 << "nestorian" << QStringList{"Theotokos (Θεοτόκος)"};
        QTest::newRow("empty shows all") << 1 << "   " << QStringList{"Theotokos (Θεοτόκος)", "Église", "Hesychasm"};
        QTest::newRow("heresy by council") << 2 << "nicaea" << QStringList{"Arianism  \u00b7  4th c."};
        QTest::newRow("heresy without era") << 2 << "lapsed" << QStringList{"Novatianism  \u00b7  "};
        QTest::newRow("creed by its text") << 3 << "lord" << QStringList{"A Short Creed"};
        QTest::newRow("creed source is not searched") << 3 << "public-domain" << QStringList{};
    }
    void search_folds_accents_and_breathings() {
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        PageFixture fixture;
        StudyFolder folder(fixture);
        StudyToolsPage page(folder.service);
        ReferenceTab* tabs[] = {nullptr, &glossary_tab(page), &heresies_tab(page), &creeds_tab(page)};
        ReferenceTab& reference = *tabs[tab];
        search_of(reference)->setText(query);
        QCOMPARE(list_texts(*list_of(reference)), rows);
        if (rows.isEmpty()) {
            QVERIFY(reference.current_entry() == nullptr);
            QCOMPARE(reader_of(reference)->toPlainText().trimmed(), QStringLiteral("No matches."));
        } else {
            QCOMPARE(list_of(reference)->currentRow(), 0);
            QVERIFY(reader_of(reference)->toPlainText().contains(
                reference.list_label(*reference.current_entry()).section(QStringLiteral("  \u00b7"), 0, 0)));
        }
    }

    void reading_panes_escape_and_shape_the_text() {
        PageFixture fixture;
        StudyFolder folder(
            fixture, {},
            {{GLOSSARY_FILE, R"json({"terms": [{"term": "<b>Bold</b> & co", "definition": "x < y"}]})json"}});
        StudyToolsPage page(folder.service);
        const QString glossary = glossary_tab(page).render(*glossary_tab(page).current_entry());
        QVERIFY(glossary.contains(QStringLiteral("<h3>&lt;b&gt;Bold&lt;/b&gt; &amp; co</h3>")));
        QVERIFY(glossary.contains(QStringLiteral("<p>x &lt; y</p>")));
        QVERIFY(!glossary.contains(QStringLiteral("muted")));  // no era, no era paragraph
        QVERIFY(!glossary.contains(QStringLiteral("Related:")));

        // A blank line starts a paragraph, a single line feed breaks the line; the source closes the text.
        const QString creed = creeds_tab(page).render(*creeds_tab(page).current_entry());
        QVERIFY2(creed.contains(QStringLiteral("<p>We believe in one God,<br>the Father.</p><p>And in one Lord.</p>")),
                 qPrintable(creed));
        QVERIFY(creed.contains(QStringLiteral("<blockquote>For testing.</blockquote>")));
        QVERIFY(creed.endsWith(QStringLiteral("<p class=\"muted\">A public-domain edition</p>")));
        QCOMPARE(reader_of(creeds_tab(page))->document()->toPlainText().count(QStringLiteral("And in one Lord.")), 1);

        // A movement without an era still shows the (empty) era line; absent facts are left out.
        list_of(heresies_tab(page))->setCurrentRow(1);
        const QString heresy = heresies_tab(page).render(*heresies_tab(page).current_entry());
        QVERIFY(heresy.contains(QStringLiteral("<h3>Novatianism</h3><p class=\"muted\"></p>")));
        QVERIFY(heresy.contains(QStringLiteral("<h4>The church's answer</h4><p>Penitents may return.</p>")));
        QVERIFY(!heresy.contains(QStringLiteral("Answered by:")));
    }

    void context_follows_the_tab_on_show() {
        PageFixture fixture;
        StudyFolder folder(fixture);
        StudyToolsPage page(folder.service);
        QSignalSpy context(&page, &Page::context_changed);
        QVERIFY(!page.emit_context());  // the flashcards tab has no context

        QTabWidget* tabs = tabs_of(page);
        tabs->setCurrentWidget(&glossary_tab(page));
        QCOMPARE(context.count(), 1);
        auto payload = context.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("Theotokos (Θεοτόκος)"));
        QCOMPARE(payload.subtitle, QStringLiteral("Glossary"));
        QCOMPARE(payload.facts.size(), 2);
        QCOMPARE(payload.facts[0].label, QStringLiteral("Era"));
        QCOMPARE(payload.facts[1].value.toString(), QStringLiteral("Nestorianism"));
        QCOMPARE(payload.body, QStringLiteral("God-bearer, a title of Mary."));

        list_of(glossary_tab(page))->setCurrentRow(2);
        QCOMPARE(context.last().at(0).value<ContextPayload>().title.toString(), QStringLiteral("Hesychasm"));

        // A hidden tab's selection does not reach the panel.
        const int before = context.count();
        list_of(heresies_tab(page))->setCurrentRow(1);
        QCOMPARE(context.count(), before);

        tabs->setCurrentWidget(&heresies_tab(page));
        payload = context.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("Novatianism"));
        QCOMPARE(payload.body, QStringLiteral("No pardon for the lapsed."));
        QCOMPARE(payload.facts[0].label, QStringLiteral("Answered by"));

        tabs->setCurrentWidget(&creeds_tab(page));
        payload = context.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.subtitle, QStringLiteral("381"));
        QCOMPARE(payload.facts[0].value.toString(), QStringLiteral("A public-domain edition"));
        QCOMPARE(payload.body, QStringLiteral("For testing."));

        // Back on the flashcards the panel is cleared.
        tabs->setCurrentWidget(&flashcards_tab(page));
        QVERIFY(context.last().at(0).value<ContextPayload>().is_empty());
    }

    void a_missing_or_broken_file_empties_only_its_tab_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");  // empty: the file is missing
        QTest::addColumn<QString>("message");
        QTest::newRow("glossary missing") << GLOSSARY_FILE << QByteArray() << "is missing.";
        QTest::newRow("heresies not JSON") << HERESIES_FILE << QByteArray("{\"movements\": [") << "is not valid JSON.";
        QTest::newRow("creeds not an object") << CREEDS_FILE << QByteArray("[]") << "does not hold a JSON object.";
        QTest::newRow("people and dates missing") << PEOPLE_DATES_FILE << QByteArray() << "is missing.";
    }
    void a_missing_or_broken_file_empties_only_its_tab() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        PageFixture fixture;
        StudyFolder folder(fixture, bytes.isEmpty() ? QStringList{file} : QStringList{},
                           bytes.isEmpty() ? QMap<QString, QByteArray>{} : QMap<QString, QByteArray>{{file, bytes}});
        StudyToolsPage page(folder.service);
        const QString expected = QStringLiteral("The study file \u201c%1\u201d %2").arg(file, message);

        QMap<QString, ReferenceTab*> tab_of{{GLOSSARY_FILE, &glossary_tab(page)},
                                            {HERESIES_FILE, &heresies_tab(page)},
                                            {CREEDS_FILE, &creeds_tab(page)}};
        for (auto it = tab_of.constBegin(); it != tab_of.constEnd(); ++it) {
            if (it.key() == file) {
                QVERIFY2(empty_state_message(it.value()).startsWith(expected),
                         qPrintable(empty_state_message(it.value())));
                QVERIFY(!search_of(*it.value())->isVisibleTo(it.value()));
                QVERIFY(!it.value()->emit_context());
            } else {
                QVERIFY(it.value()->findChildren<EmptyState*>().isEmpty());
                QVERIFY(list_of(*it.value())->count() > 0);
            }
        }

        // The decks fed by the file say so; the others work.
        FlashcardsTab& cards = flashcards_tab(page);
        const QMap<QString, QString> deck_file{{QStringLiteral("Key terms"), GLOSSARY_FILE},
                                               {QStringLiteral("Heresies and movements"), HERESIES_FILE},
                                               {QStringLiteral("People"), PEOPLE_DATES_FILE},
                                               {QStringLiteral("Dates"), PEOPLE_DATES_FILE}};
        for (auto it = deck_file.constBegin(); it != deck_file.constEnd(); ++it) {
            choose_deck(cards, it.key());
            if (it.value() == file) {
                QVERIFY2(empty_state_message(&cards).startsWith(expected), qPrintable(empty_state_message(&cards)));
                QVERIFY(cards.current_card() == nullptr);
            } else {
                QVERIFY(cards.findChildren<EmptyState*>().isEmpty());
                QVERIFY(cards.current_card() != nullptr);
            }
        }

        // A refresh (a theme switch) draws the empty states again without piling them up.
        page.refresh();
        page.refresh();
        QCOMPARE(page.findChildren<EmptyState*>().size(), 1);
    }

    void refresh_keeps_the_selection_and_statistics() {
        PageFixture fixture;
        StudyFolder folder(fixture);
        StudyToolsPage page(folder.service);
        list_of(glossary_tab(page))->setCurrentRow(1);
        apply_theme(*qApp, QStringLiteral("light"));
        page.refresh();
        QCOMPARE(glossary_tab(page).current_entry()->value(QStringLiteral("term")), QStringLiteral("Église"));
        QVERIFY(reader_of(glossary_tab(page))->toPlainText().contains(QStringLiteral("French for the church.")));
        // Progress written elsewhere since the page was built is not re-read, but the line is redrawn.
        QCOMPARE(statistics(flashcards_tab(page)), QStringLiteral("0 of 3 known"));
        apply_theme(*qApp, QStringLiteral("dark"));
    }
};

QTEST_MAIN(StudyToolsTest)
#include "study_tools_test.moc"
