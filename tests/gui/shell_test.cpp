#include "ui/components/badge.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/main_window.h"
#include "ui/pages/page_registry.h"
#include "ui/shell/context_panel.h"
#include "ui/shell/header_bar.h"
#include "ui/shell/navigation_sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

using namespace quorel;

namespace {

// The context panel's body as one line per item, in layout order: "Role:text" for labels and buttons,
// "Divider", "Glyph", "Stretch"; a nested row is written as "[item, item]".
QString describe_item(QLayoutItem* item);

QString describe_layout(QLayout* layout) {
    QStringList parts;
    for (int i = 0; i < layout->count(); ++i) {
        parts.append(describe_item(layout->itemAt(i)));
    }
    return parts.join(QStringLiteral(" | "));
}

QString describe_item(QLayoutItem* item) {
    if (QLayout* nested = item->layout()) {
        return QStringLiteral("[") + describe_layout(nested) + QStringLiteral("]");
    }
    if (item->spacerItem() != nullptr) {
        return QStringLiteral("Stretch");
    }
    QWidget* widget = item->widget();
    if (auto* badge = qobject_cast<Badge*>(widget)) {
        return QStringLiteral("Badge:%1/%2").arg(badge->text(), badge->tone());
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const QString role = button->objectName().isEmpty() ? QStringLiteral("Button") : button->objectName();
        return role + QLatin1Char(':') + button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (!label->pixmap().isNull()) {
            return QStringLiteral("Glyph");
        }
        const QString role = label->objectName().isEmpty() ? QStringLiteral("Label") : label->objectName();
        return role + QLatin1Char(':') + label->text();
    }
    if (widget != nullptr && widget->objectName() == QLatin1String("Divider")) {
        return QStringLiteral("Divider");
    }
    return QStringLiteral("?");
}

QString describe(const ContextPanel& panel) { return describe_layout(panel.body_widget()->layout()); }

const QString EMPTY_STATE = QStringLiteral(
    "Glyph | Muted:Select a document, reading, note, or record and its details, sources, and quick actions appear "
    "here. | Stretch");

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void navigation_order_and_icons() {
        QCOMPARE(NAVIGATION,
                 (QStringList{"Dashboard", "Courses", "Bible", "Study Tools", "Library", "Search", "Lexicon",
                              "Church Fathers", "Councils", "Timeline", "Maps", "Research Projects", "Notes",
                              "Quotations", "Citations", "AI Assistant", "Import Center", "Settings"}));
        QCOMPARE(page_icon(QStringLiteral("Study Tools")), QStringLiteral("cards"));
        QCOMPARE(page_icon(QStringLiteral("Lexicon")), QStringLiteral("scroll"));
        QCOMPARE(page_icon(QStringLiteral("Some Document")), QStringLiteral("document"));
    }

    void sidebar_buttons_and_active_state() {
        NavigationSidebar sidebar(nav_groups());
        QPushButton* notes = sidebar.button(QStringLiteral("Notes"));
        QVERIFY(notes != nullptr);
        QCOMPARE(notes->objectName(), QStringLiteral("Nav"));
        QCOMPARE(notes->text(), QStringLiteral("  Notes"));
        QCOMPARE(notes->toolTip(), QStringLiteral("Notes"));
        QCOMPARE(notes->property("iconName").toString(), QStringLiteral("notes"));
        QVERIFY(notes->isCheckable());

        QSignalSpy selected(&sidebar, &NavigationSidebar::page_selected);
        notes->click();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toString(), QStringLiteral("Notes"));

        sidebar.set_active(QStringLiteral("Notes"));
        QVERIFY(notes->isChecked());
        QVERIFY(!sidebar.button(QStringLiteral("Library"))->isChecked());
        // A reader tab's title is no page: nothing stays checked.
        sidebar.set_active(QStringLiteral("Confessions"));
        for (const QString& name : NAVIGATION) {
            QVERIFY2(!sidebar.button(name)->isChecked(), qPrintable(name));
        }
    }

    void sidebar_collapses_to_rail_and_expands_to_218() {
        QSplitter splitter;
        auto* sidebar = new NavigationSidebar(nav_groups(), &splitter);
        splitter.addWidget(sidebar);
        splitter.addWidget(new QWidget(&splitter));
        splitter.resize(1200, 700);
        splitter.setSizes({300, 900});
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));

        sidebar->set_collapsed(true);
        QTest::qWait(20);
        QVERIFY(sidebar->collapsed);
        QCOMPARE(sidebar->width(), NavigationSidebar::RAIL_WIDTH);
        QCOMPARE(sidebar->button(QStringLiteral("Notes"))->text(), QString());
        QCOMPARE(sidebar->button(QStringLiteral("Notes"))->toolTip(), QStringLiteral("Notes"));
        for (QLabel* label : sidebar->findChildren<QLabel*>()) {
            if (label->objectName() == QLatin1String("NavGroup") || label->objectName() == QLatin1String("Brand")) {
                QVERIFY(!label->isVisible());
            }
        }

        sidebar->set_collapsed(false);
        QTest::qWait(20);
        QCOMPARE(sidebar->width(), NavigationSidebar::EXPANDED_WIDTH);
        QCOMPARE(sidebar->button(QStringLiteral("Notes"))->text(), QStringLiteral("  Notes"));
        QCOMPARE(sidebar->minimumWidth(), NavigationSidebar::RAIL_WIDTH);
        QCOMPARE(sidebar->maximumWidth(), 320);
    }

    void header_signals_and_theme_button() {
        HeaderBar header;
        QCOMPARE(header.objectName(), QStringLiteral("HeaderBar"));
        QCOMPARE(header.height(), 54);
        QSignalSpy submitted(&header, &HeaderBar::search_submitted);
        header.search->setText(QStringLiteral("  grace  "));
        QTest::keyClick(header.search, Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.first().first().toString(), QStringLiteral("grace"));

        header.sync_theme_icon(QStringLiteral("dark"));
        QCOMPARE(header.theme_button->property("iconName").toString(), QStringLiteral("sun"));
        QCOMPARE(header.theme_button->toolTip(), QStringLiteral("Switch to the Parchment light theme"));
        header.sync_theme_icon(QStringLiteral("light"));
        QCOMPARE(header.theme_button->property("iconName").toString(), QStringLiteral("moon"));
        QCOMPARE(header.theme_button->toolTip(), QStringLiteral("Switch to Scriptorium dark"));

        QSignalSpy palette(&header, &HeaderBar::palette_requested);
        header.commands_button->click();
        QCOMPARE(palette.count(), 1);
        QCOMPARE(header.commands_button->text(), QStringLiteral("  Commands"));
    }

    void context_payload_rendering_data() {
        QTest::addColumn<ContextPayload>("payload");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty payload is the empty state") << ContextPayload{} << EMPTY_STATE;

        ContextPayload title_only;
        title_only.title = QStringLiteral("Confessions");
        QTest::newRow("title only") << title_only << QStringLiteral("CardTitle:Confessions | Stretch");

        ContextPayload number_title;
        number_title.title = 42;
        QTest::newRow("title of any value") << number_title << QStringLiteral("CardTitle:42 | Stretch");

        ContextPayload subtitle_only;
        subtitle_only.subtitle = QStringLiteral("Augustine");
        QTest::newRow("missing title is empty")
            << subtitle_only << QStringLiteral("CardTitle: | Muted:Augustine | Stretch");

        ContextPayload empty_badges;
        empty_badges.title = QStringLiteral("T");
        empty_badges.badges = {{QString(), QStringLiteral("success")}, {QString(), QStringLiteral("info")}};
        QTest::newRow("badges all empty: no row") << empty_badges << QStringLiteral("CardTitle:T | Stretch");

        ContextPayload badges;
        badges.title = QStringLiteral("T");
        badges.badges = {{QStringLiteral("Required"), QStringLiteral("accent")},
                         {QString(), QStringLiteral("info")},
                         {QStringLiteral("Audio"), QStringLiteral("success")}};
        QTest::newRow("badge row") << badges
                                   << QStringLiteral(
                                          "CardTitle:T | [Badge:Required/accent | Badge:Audio/success | Stretch] | "
                                          "Stretch");

        ContextPayload empty_facts;
        empty_facts.title = QStringLiteral("T");
        empty_facts.facts = {{QStringLiteral("Edition"), QString()}, {QStringLiteral("Notes"), QVariant()}};
        QTest::newRow("facts all empty keep the divider")
            << empty_facts << QStringLiteral("CardTitle:T | Divider | Stretch");

        ContextPayload facts;
        facts.title = QStringLiteral("T");
        facts.facts = {{QStringLiteral("Pages"), 0},
                       {QStringLiteral("Edition"), QString()},
                       {QStringLiteral("Used in courses"), 3}};
        QTest::newRow("zero is shown, empty skipped")
            << facts
            << QStringLiteral(
                   "CardTitle:T | Divider | Faint:PAGES | Label:0 | Faint:USED IN COURSES | Label:3 | "
                   "Stretch");

        ContextPayload everything;
        everything.title = QStringLiteral("T");
        everything.body = QStringLiteral("Body text");
        everything.actions = {{QStringLiteral("Open reading"), QStringLiteral("eye"), [] {}}};
        everything.related = {{QStringLiteral("Notes"), [] {}}};
        QTest::newRow("body, actions and related")
            << everything
            << QStringLiteral(
                   "CardTitle:T | Divider | Muted:Body text | Divider | Button:  Open reading | Divider | "
                   "SectionTitle:Related | LinkButton:Notes | Stretch");
    }

    void context_payload_rendering() {
        QFETCH(ContextPayload, payload);
        QFETCH(QString, expected);
        ContextPanel panel;
        panel.set_context(payload);
        QCOMPARE(describe(panel), expected);
    }

    void context_callbacks_and_reset() {
        ContextPanel panel;
        QCOMPARE(describe(panel), EMPTY_STATE);
        int actions = 0;
        int links = 0;
        ContextPayload payload;
        payload.title = QStringLiteral("T");
        payload.actions = {{QStringLiteral("Go"), QStringLiteral("courses"), [&actions] { ++actions; }}};
        payload.related = {{QStringLiteral("Elsewhere"), [&links] { ++links; }}};
        panel.set_context(payload);
        for (QPushButton* button : panel.body_widget()->findChildren<QPushButton*>()) {
            button->click();
        }
        QCOMPARE(actions, 1);
        QCOMPARE(links, 1);
        auto* action = panel.body_widget()->findChildren<QPushButton*>().first();
        QCOMPARE(action->property("iconName").toString(), QStringLiteral("courses"));
        QCOMPARE(action->iconSize(), QSize(16, 16));

        // A new payload replaces everything; old widgets leave the body at once.
        panel.clear();
        QCOMPARE(describe(panel), EMPTY_STATE);
        QVERIFY(panel.body_widget()->findChildren<QPushButton*>().isEmpty());
    }

    void scripted_prompts_take_queued_answers() {
        Prompts::set_scripted(true);
        Prompts::reset();
        Prompts::answer(true);
        Prompts::answer(QStringList{QStringLiteral("/a.pdf"), QStringLiteral("/b.epub")});
        Prompts::answer(QStringLiteral("Renamed"));
        // A message takes no answer: the queue is left for the prompts that need one.
        Prompts::warning(nullptr, QStringLiteral("Import"), QStringLiteral("a.pdf: broken"));
        QVERIFY(Prompts::question(nullptr, QStringLiteral("Delete"), QStringLiteral("Delete it?")));
        QCOMPARE(Prompts::open_files(nullptr, QStringLiteral("Choose")), (QStringList{"/a.pdf", "/b.epub"}));
        QCOMPARE(Prompts::text(nullptr, QStringLiteral("Rename"), QStringLiteral("Title")), QStringLiteral("Renamed"));
        // With the queue empty every prompt gives its cancelling answer.
        QVERIFY(!Prompts::question(nullptr, QStringLiteral("Delete"), QStringLiteral("Again?")));
        QVERIFY(Prompts::open_file(nullptr, QStringLiteral("Choose")).isEmpty());
        QVERIFY(!Prompts::text(nullptr, QStringLiteral("Rename"), QStringLiteral("Title")).has_value());
        const QList<Prompts::Record> records = Prompts::records();
        QCOMPARE(records.size(), 7);
        QCOMPARE(records[0].kind, Prompts::Kind::Warning);
        QCOMPARE(records[0].text, QStringLiteral("a.pdf: broken"));
        QCOMPARE(records[1].text, QStringLiteral("Delete it?"));
        Prompts::reset();
        Prompts::set_scripted(false);
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
