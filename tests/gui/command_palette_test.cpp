#include "ui/dialogs/command_palette.h"

#include "ui/dialogs/fuzzy_score.h"
#include "ui/dialogs/shortcuts_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace quorel;

Q_DECLARE_METATYPE(std::optional<int>)

class CommandPaletteTest : public QObject {
    Q_OBJECT

private:
    // A small list shaped like the window's: pages, then commands, then documents and courses.
    static QList<PaletteEntry> entries(QStringList* ran = nullptr) {
        QList<PaletteEntry> list;
        const auto record = [ran](const QString& title) {
            return [ran, title] {
                if (ran != nullptr) {
                    ran->append(title);
                }
            };
        };
        for (const QString& page : {QStringLiteral("Dashboard"), QStringLiteral("Courses"), QStringLiteral("Notes"),
                                    QStringLiteral("Research Projects")}) {
            list.append(
                {page, QStringLiteral("Page"), QStringLiteral("Navigate"), QStringLiteral("document"), record(page)});
        }
        for (const QString& command : {QStringLiteral("New note"), QStringLiteral("New research project"),
                                       QStringLiteral("Toggle context panel")}) {
            list.append({command, QStringLiteral("Command"), QStringLiteral("Command"), QStringLiteral("info"),
                         record(command)});
        }
        list.append({QStringLiteral("Confessions"), QStringLiteral("Augustine"), QStringLiteral("Document"),
                     QStringLiteral("document"), record(QStringLiteral("Confessions"))});
        list.append({QStringLiteral("HT101 \u00B7 Early Church"), QStringLiteral("Course"), QStringLiteral("Course"),
                     QStringLiteral("courses"), record(QStringLiteral("HT101"))});
        list.append({QStringLiteral("HT102 \u00B7 Councils"), QStringLiteral("Course"), QStringLiteral("Course"),
                     QStringLiteral("courses"), record(QStringLiteral("HT102"))});
        return list;
    }

    static QStringList shown_titles(const CommandPalette& palette) {
        QStringList titles;
        for (const PaletteEntry* entry : palette.shown_entries()) {
            titles.append(entry->title);
        }
        return titles;
    }

private Q_SLOTS:
    void fuzzy_scores_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("score");
        QTest::newRow("empty query") << ""
                                     << "anything" << std::optional<int>(0);
        QTest::newRow("prefix") << "note"
                                << "Notes Page Navigate" << std::optional<int>(-60);
        QTest::newRow("contiguous inside") << "note"
                                           << "New note Command Command" << std::optional<int>(4);
        QTest::newRow("np subsequence") << "np"
                                        << "New research project Command Command" << std::optional<int>(126);
        QTest::newRow("ctx subsequence") << "ctx"
                                         << "Toggle context panel Command Command" << std::optional<int>(135);
        QTest::newRow("wrong order") << "ton"
                                     << "Notes Page Navigate" << std::optional<int>();
        QTest::newRow("case blind") << "NOTES"
                                    << "Notes Page Navigate" << std::optional<int>(-60);
        QTest::newRow("no match") << "xyz"
                                  << "Notes Page Navigate" << std::optional<int>();
        // Word starts after a middle dot, an em dash, a colon and a slash each earn the bonus.
        QTest::newRow("middle dot start") << "hc"
                                          << "HT101\u00B7Church" << std::optional<int>(120 + 6 - 3 + 6 - 3);
        QTest::newRow("em dash start") << "ab"
                                       << "a\u2014b" << std::optional<int>(120 + 6 - 3 + 6 - 3);
        QTest::newRow("colon and slash") << "xyz"
                                         << "x:y/z" << std::optional<int>(120 + 3 * (6 - 3));
        QTest::newRow("adjacent after gap") << "ac"
                                            << "abc" << std::optional<int>(120 + 6 - 3 + 6);
        QTest::newRow("non-BMP counts once") << "b"
                                             << "\U0001D400b" << std::optional<int>(1);
    }

    void fuzzy_scores() {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(std::optional<int>, score);
        QCOMPARE(fuzzy_score(query, text), score);
    }

    void empty_query_keeps_given_order_and_selects_first() {
        CommandPalette palette(entries());
        QCOMPARE(palette.list()->count(), 10);
        QCOMPARE(shown_titles(palette).first(), QStringLiteral("Dashboard"));
        QCOMPARE(shown_titles(palette).last(), QStringLiteral("HT102 \u00B7 Councils"));
        QCOMPARE(palette.list()->currentRow(), 0);
    }

    void ranking_is_by_score_then_given_order() {
        CommandPalette palette(entries());
        palette.input()->setText(QStringLiteral("note"));
        // "Notes" is a prefix (-60), "New note" a contiguous match at 4, and "Confessions Augustine Document"
        // a subsequence (n, o, t, e each after a gap: 144); nothing else has the letters in that order.
        QCOMPARE(shown_titles(palette),
                 (QStringList{QStringLiteral("Notes"), QStringLiteral("New note"), QStringLiteral("Confessions")}));
        QCOMPARE(palette.list()->currentRow(), 0);

        // Both courses match through their subtitle and group text; the page name is a prefix match and leads.
        palette.input()->setText(QStringLiteral("course"));
        const QStringList course_hits = shown_titles(palette);
        QCOMPARE(course_hits.first(), QStringLiteral("Courses"));
        QVERIFY(course_hits.contains(QStringLiteral("HT101 \u00B7 Early Church")));
        QVERIFY(course_hits.contains(QStringLiteral("HT102 \u00B7 Councils")));
    }

    void equal_scores_keep_given_order() {
        QList<PaletteEntry> list;
        for (const QString& title : {QStringLiteral("Cat C"), QStringLiteral("Cat A"), QStringLiteral("Cat B")}) {
            PaletteEntry entry;
            entry.title = title;
            list.append(entry);
        }
        CommandPalette palette(list);
        palette.filter_entries(QStringLiteral("cat"));  // all three are prefix matches (-60)
        QCOMPARE(shown_titles(palette),
                 (QStringList{QStringLiteral("Cat C"), QStringLiteral("Cat A"), QStringLiteral("Cat B")}));
    }

    void rows_show_subtitle_after_six_spaces() {
        QList<PaletteEntry> list{
            {QStringLiteral("Plain"), QString(), QStringLiteral("Command"), QStringLiteral("info"), {}},
            {QStringLiteral("Confessions"),
             QStringLiteral("Augustine"),
             QStringLiteral("Document"),
             QStringLiteral("document"),
             {}}};
        CommandPalette palette(list);
        QCOMPARE(palette.list()->item(0)->text(), QStringLiteral("Plain"));
        QCOMPARE(palette.list()->item(0)->toolTip(), QString());
        QCOMPARE(palette.list()->item(1)->text(), QStringLiteral("Confessions      Augustine"));
        QCOMPARE(palette.list()->item(1)->toolTip(), QStringLiteral("Augustine"));
        QVERIFY(!palette.list()->item(1)->icon().isNull());
    }

    void at_most_eighty_rows() {
        QList<PaletteEntry> many;
        for (int i = 0; i < 120; ++i) {
            PaletteEntry entry;
            entry.title = QStringLiteral("Entry %1").arg(i);
            many.append(entry);
        }
        CommandPalette palette(many);
        QCOMPARE(palette.list()->count(), CommandPalette::MAXIMUM_ROWS);
    }

    void up_and_down_wrap() {
        CommandPalette palette(entries());
        palette.show();
        QLineEdit* input = palette.input();
        QTest::keyClick(input, Qt::Key_Up);
        QCOMPARE(palette.list()->currentRow(), palette.list()->count() - 1);
        QTest::keyClick(input, Qt::Key_Down);
        QCOMPARE(palette.list()->currentRow(), 0);
        QTest::keyClick(input, Qt::Key_Down);
        QCOMPARE(palette.list()->currentRow(), 1);
        // Keys other than the four handled ones still reach the input.
        QTest::keyClicks(input, QStringLiteral("ht"));
        QCOMPARE(input->text(), QStringLiteral("ht"));
    }

    void return_runs_selected_row_after_closing() {
        QStringList ran;
        CommandPalette palette(entries(&ran));
        palette.show();
        QTest::keyClick(palette.input(), Qt::Key_Down);
        QTest::keyClick(palette.input(), Qt::Key_Return);
        QCOMPARE(ran, QStringList{QStringLiteral("Courses")});
        QCOMPARE(palette.result(), int(QDialog::Accepted));
        QVERIFY(!palette.isVisible());
    }

    void return_on_empty_list_does_nothing() {
        QStringList ran;
        CommandPalette palette(entries(&ran));
        palette.show();
        palette.input()->setText(QStringLiteral("zzzz"));
        QCOMPARE(palette.list()->count(), 0);
        QTest::keyClick(palette.input(), Qt::Key_Down);  // consumed, no crash
        QTest::keyClick(palette.input(), Qt::Key_Return);
        QVERIFY(ran.isEmpty());
        QVERIFY(palette.isVisible());
    }

    void escape_rejects_without_running() {
        QStringList ran;
        CommandPalette palette(entries(&ran));
        palette.show();
        QTest::keyClick(palette.input(), Qt::Key_Escape);
        QVERIFY(ran.isEmpty());
        QCOMPARE(palette.result(), int(QDialog::Rejected));
    }

    void look_and_names() {
        CommandPalette palette(entries());
        QCOMPARE(palette.objectName(), QStringLiteral("Palette"));
        QCOMPARE(palette.windowTitle(), QStringLiteral("Command Palette"));
        QCOMPARE(palette.size(), QSize(660, 440));
        QVERIFY(palette.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(palette.input()->objectName(), QStringLiteral("PaletteInput"));
        QCOMPARE(palette.input()->placeholderText(),
                 QStringLiteral("Jump to a page, document, note, or command\u2026"));
        QCOMPARE(palette.list()->objectName(), QStringLiteral("PaletteList"));
        QCOMPARE(palette.list()->iconSize(), QSize(17, 17));
    }

    void shortcuts_dialog_lists_twelve_rows() {
        ShortcutsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Keyboard shortcuts"));
        QList<QLabel*> keys;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->objectName() == QLatin1String("Kbd")) {
                keys.append(label);
            }
        }
        QCOMPARE(keys.size(), 12);
        QCOMPARE(keys.first()->text(), QStringLiteral("Ctrl+K"));
        QCOMPARE(keys.first()->minimumWidth(), 118);
        QCOMPARE(keys.first()->maximumWidth(), 118);
    }
};

QTEST_MAIN(CommandPaletteTest)
#include "command_palette_test.moc"
