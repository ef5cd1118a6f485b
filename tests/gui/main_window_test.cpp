#include "ui/main_window.h"

#include "app/services.h"
#include "app/starter_installer.h"
#include "backup/backup_service.h"
#include "config/resources.h"
#include "config/settings_store.h"
#include "services/library_service.h"
#include "services/starter_library_service.h"
#include "support/temp_library.h"
#include "support/window_parts.h"
#include "ui/components/search_field.h"
#include "ui/components/toast.h"
#include "ui/pages/page.h"
#include "ui/pages/reader/document_viewer.h"
#include "ui/pages/reader_page.h"
#include "ui/pages/settings/settings_page.h"
#include "ui/shell/context_panel.h"
#include "ui/shell/header_bar.h"
#include "ui/shell/navigation_sidebar.h"
#include "ui/tasks/background_jobs.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace quorel;
using testing::TempLibrary;

using quorel::testing::context_of;
using quorel::testing::header_of;
using quorel::testing::sidebar_of;
using quorel::testing::tabs_of;

namespace {

QStringList tab_titles(const MainWindow& window) {
    QStringList titles;
    for (int i = 0; i < tabs_of(window)->count(); ++i) {
        titles.append(tabs_of(window)->tabText(i));
    }
    return titles;
}

QString current_title(const MainWindow& window) { return tabs_of(window)->tabText(tabs_of(window)->currentIndex()); }

// A data folder with a settings file holding `values`, and the window over it.
struct Fixture {
    explicit Fixture(const ordered_json& values = ordered_json::object()) {
        settings = std::make_unique<SettingsStore>(library.paths().settings());
        if (!values.empty()) {
            settings->update(values);
        }
    }

    MainWindow& open() {
        services = std::make_unique<Services>(library.db(), library.paths(), *settings);
        window = std::make_unique<MainWindow>(*services);
        return *window;
    }

    MainWindow& show() {
        open();
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("the window did not become active; shortcut tests may fail");
        }
        return *window;
    }

    // The settings as written to disk.
    ordered_json saved() { return SettingsStore(library.paths().settings()).as_dict(); }

    qint64 import_text(const QString& name, const QByteArray& text, const QString& title = {}) {
        const QString path = library.write_file(name, text);
        LibraryService service(library.db(), library.paths());
        const qint64 id = service.import_document(path).id;
        if (!title.isEmpty()) {
            library.db().execute(QStringLiteral("UPDATE documents SET title = ? WHERE id = ?"), {title, id});
        }
        return id;
    }

    TempLibrary library;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Services> services;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { apply_theme(*qApp, QStringLiteral("dark")); }

    void first_start_defaults() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorel Library"));
        QCOMPARE(window.minimumSize(), QSize(1000, 660).boundedTo(window.screen()->availableSize()));
        QCOMPARE(tab_titles(window), QStringList{QStringLiteral("Dashboard")});
        QVERIFY(!context_of(window)->isHidden());
        QVERIFY(!sidebar_of(window)->collapsed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The settings defaults; the workspace takes what is left.
        QCOMPARE(sidebar_of(window)->width(), 220);
        QCOMPARE(context_of(window)->width(), 290);
        QVERIFY(sidebar_of(window)->button(QStringLiteral("Dashboard"))->isChecked());
        // Only the page on screen is built; the others are built when first opened and then kept.
        QCOMPARE(window.pages().size(), 1);
        QCOMPARE(window.pages().first().first, QStringLiteral("Dashboard"));
        QVERIFY(window.built_page(QStringLiteral("Settings")) == nullptr);
        window.refresh_page(QStringLiteral("Settings"));
        QVERIFY(window.built_page(QStringLiteral("Settings")) == nullptr);
        Page* settings = window.page(QStringLiteral("Settings"));
        QVERIFY(settings != nullptr && settings->isHidden());
        QCOMPARE(window.page(QStringLiteral("Settings")), settings);
        QVERIFY(window.page(QStringLiteral("No Such Page")) == nullptr);
        QCOMPARE(tab_titles(window), QStringList{QStringLiteral("Dashboard")});
        auto* busy = window.statusBar()->findChild<QLabel*>(QStringLiteral("StatusBusy"));
        QVERIFY(busy != nullptr && busy->text().isEmpty());
        if (QFileInfo::exists(resources_root() + QStringLiteral("/icons/QuorelLibrary.ico"))) {
            QVERIFY(!window.windowIcon().availableSizes().isEmpty());
        }
        QVERIFY(window.statusBar()->findChildren<QLabel*>().size() >= 2);
    }

    void tab_restore_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("open tabs, unknown skipped")
            << R"({"open_tabs": ["Notes", "No Such Page", "Maps"]})" << QStringList{"Notes", "Maps"};
        QTest::newRow("restore off opens the startup page")
            << R"({"open_tabs": ["Notes"], "restore_last_session": false})" << QStringList{"Dashboard"};
        QTest::newRow("startup page used when nothing restored")
            << R"({"open_tabs": [], "startup_page": "Library"})" << QStringList{"Library"};
        QTest::newRow("unknown startup page opens nothing")
            << R"({"open_tabs": ["Nope"], "startup_page": "Nowhere"})" << QStringList{};
        QTest::newRow("malformed open_tabs ignored") << R"({"open_tabs": "Notes"})" << QStringList{"Dashboard"};
    }

    void tab_restore() {
        QFETCH(QString, settings);
        QFETCH(QStringList, tabs);
        Fixture fixture(ordered_json::parse(settings.toStdString()));
        QCOMPARE(tab_titles(fixture.open()), tabs);
    }

    void opening_a_page_twice_focuses_it() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.open_page(QStringLiteral("Notes"));
        window.open_page(QStringLiteral("Library"));
        window.open_page(QStringLiteral("Notes"));
        QCOMPARE(tab_titles(window), (QStringList{"Dashboard", "Notes", "Library"}));
        QCOMPARE(current_title(window), QStringLiteral("Notes"));
        QVERIFY(sidebar_of(window)->button(QStringLiteral("Notes"))->isChecked());
        window.open_page(QStringLiteral("Not a page"));
        QCOMPARE(tabs_of(window)->count(), 3);
        QVERIFY(!tabs_of(window)->tabIcon(1).isNull());
    }

    void closing_and_reopening_a_page_keeps_the_page() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.open_page(QStringLiteral("Notes"));
        Page* notes = window.page(QStringLiteral("Notes"));
        window.close_tab(tabs_of(window)->indexOf(notes));
        QCOMPARE(tab_titles(window), QStringList{QStringLiteral("Dashboard")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.open_page(QStringLiteral("Notes"));
        QCOMPARE(tabs_of(window)->currentWidget(), notes);
        window.close_tab(-1);
        window.close_tab(99);
        QCOMPARE(tabs_of(window)->count(), 2);
    }

    void only_the_page_in_front_fills_the_context_panel() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.open_page(QStringLiteral("Councils"));
        Page* councils = window.page(QStringLiteral("Councils"));
        window.open_page(QStringLiteral("Notes"));
        context_of(window)->clear();
        ContextPayload payload;
        payload.title = QStringLiteral("Nicaea");
        const auto shows_nicaea = [&window] {
            for (const QLabel* label : context_of(window)->body_widget()->findChildren<QLabel*>()) {
                if (label->text().contains(QStringLiteral("Nicaea"))) {
                    return true;
                }
            }
            return false;
        };
        Q_EMIT councils->context_changed(payload);  // as a hidden page does when refreshed with the others
        QVERIFY(!shows_nicaea());
        window.open_page(QStringLiteral("Councils"));
        Q_EMIT councils->context_changed(payload);
        QVERIFY(shows_nicaea());
    }

    void a_replaced_library_closes_the_readers_of_the_old_one() {
        Fixture fixture;
        const qint64 id = fixture.import_text(QStringLiteral("apology.txt"), "First paragraph.", "First Apology");
        MainWindow& window = fixture.open();
        window.open_document(id);
        window.open_page(QStringLiteral("Notes"));
        QPointer<QWidget> reader(window.reader(id));
        auto* settings = qobject_cast<SettingsPage*>(window.page(QStringLiteral("Settings")));
        QVERIFY(settings != nullptr);
        Q_EMIT settings->library_replaced();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reader.isNull());
        QCOMPARE(tab_titles(window), (QStringList{"Dashboard", "Notes"}));
    }

    void reader_tabs_open_once_and_die_on_close() {
        Fixture fixture;
        const qint64 id = fixture.import_text(QStringLiteral("apology.txt"), "First paragraph.\n\nSecond paragraph.",
                                              QStringLiteral("First Apology"));
        MainWindow& window = fixture.open();
        window.open_document(id);
        window.open_page(QStringLiteral("Dashboard"));
        window.open_document(id);
        QCOMPARE(tab_titles(window), (QStringList{"Dashboard", "First Apology"}));
        QCOMPARE(current_title(window), QStringLiteral("First Apology"));
        // A reader is no page: no navigation entry is active, and its context fills the panel.
        for (const QString& name : NAVIGATION) {
            QVERIFY(!sidebar_of(window)->button(name)->isChecked());
        }
        QPointer<QWidget> reader(window.reader(id));
        QVERIFY(reader != nullptr);
        window.close_tab(tabs_of(window)->indexOf(reader));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reader.isNull());

        window.open_document(id);
        QVERIFY(window.reader(id) != nullptr);
        // A document that is gone still opens a tab titled "Document".
        window.open_document(999999);
        QCOMPARE(current_title(window), QStringLiteral("Document"));
    }

    void ctrl_tab_wraps_both_ways() {
        // One key sequence per action: a key two sequences of one action match is ignored as ambiguous.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        Fixture fixture;
        MainWindow& window = fixture.show();
        window.open_page(QStringLiteral("Notes"));
        window.open_page(QStringLiteral("Maps"));
        QCOMPARE(tabs_of(window)->currentIndex(), 2);
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs_of(window)->currentIndex(), 0);
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs_of(window)->currentIndex(), 2);
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs_of(window)->currentIndex(), 1);

        // Ctrl+W closes the current tab; with no tab left it does nothing.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        }
        QCOMPARE(tabs_of(window)->count(), 0);
        window.next_tab();
        window.previous_tab();
        QCOMPARE(tabs_of(window)->currentIndex(), -1);
    }

    void shortcuts_toggle_panels() {
        Fixture fixture;
        MainWindow& window = fixture.show();
        QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(sidebar_of(window)->collapsed);
        QVERIFY(fixture.saved()["sidebar_collapsed"] == true);  // saved at once
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(context_of(window)->isHidden());
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(header_of(window)->search->hasFocus());
    }

    void closing_writes_the_layout() {
        Fixture fixture;
        MainWindow& window = fixture.show();
        window.open_page(QStringLiteral("Notes"));
        window.open_page(QStringLiteral("Maps"));
        tabs_of(window)->tabBar()->moveTab(2, 0);  // the user rearranged the tabs
        const qint64 id = fixture.import_text(QStringLiteral("notes.txt"), "Text.", QStringLiteral("Notes"));
        window.open_document(id);  // a reader titled like a page is not saved as a page
        QVERIFY(window.close());
        const ordered_json saved = fixture.saved();
        QVERIFY(saved["open_tabs"] == (ordered_json{"Maps", "Dashboard", "Notes"}));
        QVERIFY(saved["right_panel_visible"] == true);
        QVERIFY(saved["sidebar_collapsed"] == false);
        const int left = saved["left_panel_width"].get<int>();
        QVERIFY2(left > 70 && left <= 320, std::to_string(left).c_str());
        QVERIFY(saved["right_panel_width"].get<int>() > 70);
    }

    void closing_collapsed_and_hidden_saves_fallback_widths() {
        Fixture fixture;
        MainWindow& window = fixture.show();
        window.toggle_sidebar();
        window.toggle_context_panel();
        QVERIFY(window.close());
        const ordered_json saved = fixture.saved();
        QVERIFY(saved["left_panel_width"] == 218);
        // A hidden panel keeps the width it had when it was hidden.
        QVERIFY(saved["right_panel_width"] == 290);
        QVERIFY(saved["right_panel_visible"] == false);
        QVERIFY(saved["sidebar_collapsed"] == true);

        // The next window starts collapsed, with the panel hidden.
        SettingsStore reread(fixture.library.paths().settings());
        Services again_services(fixture.library.db(), fixture.library.paths(), reread);
        MainWindow again(again_services);
        QVERIFY(sidebar_of(again)->collapsed);
        QVERIFY(context_of(again)->isHidden());
        // Shown again, the panel comes back at the width it had, not at its minimum.
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.toggle_context_panel();
        QCOMPARE(context_of(again)->width(), 290);
    }

    void search_hits_are_routed() {
        Fixture fixture;
        const qint64 id = fixture.import_text(QStringLiteral("city.txt"), "The city of God.", QStringLiteral("City"));
        MainWindow& window = fixture.open();
        // A hit for a document removed since the search opens nothing.
        window.open_search_result(QStringLiteral("document"), id + 1000);
        QCOMPARE(tabs_of(window)->count(), 1);
        window.open_search_result(QStringLiteral("document"), id, QStringLiteral("3"));  // a page the text lacks
        QCOMPARE(current_title(window), QStringLiteral("City"));
        window.open_search_result(QStringLiteral("council"), 1);
        QCOMPARE(current_title(window), QStringLiteral("Councils"));
        window.open_search_result(QStringLiteral("reading"), 1);
        QCOMPARE(current_title(window), QStringLiteral("Courses"));
        window.open_search_result(QStringLiteral("unknown"), 1);
        QCOMPARE(current_title(window), QStringLiteral("Courses"));
    }

    void a_document_hit_opens_the_reader_at_its_page_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("page");  // at the top of the reader
        QTest::newRow("a page far down") << "9" << 9;
        QTest::newRow("the first page") << "1" << 1;
        QTest::newRow("no page") << "" << 1;
        QTest::newRow("a page the document lacks") << "40" << 1;
    }

    void a_document_hit_opens_the_reader_at_its_page() {
        QFETCH(QString, location);
        QFETCH(int, page);
        Fixture fixture;
        const qint64 id = fixture.library.db().execute(
            QStringLiteral("INSERT INTO documents (title, document_type, source_path, file_hash, page_count) "
                           "VALUES ('Homilies', 'PDF', '/nowhere/homilies.pdf', 'h', 12)"));
        // Every page longer than the reader is tall, so a page at the top is the page the hit named.
        QStringList paragraphs;
        for (int i = 0; i < 30; ++i) {
            paragraphs.append(QStringLiteral("Paragraph %1 of a homily on the Psalms.").arg(i));
        }
        for (int number = 1; number <= 12; ++number) {
            fixture.library.db().execute(QStringLiteral("INSERT INTO document_chunks (document_id, chunk_order, "
                                                        "page_number, chunk_text) VALUES (?, ?, ?, ?)"),
                                         {id, number, number, paragraphs.join(QStringLiteral("\n\n"))});
        }
        MainWindow& window = fixture.show();
        window.open_search_result(QStringLiteral("document"), id, location);
        auto* viewer = qobject_cast<DocumentViewer*>(window.reader(id));
        QVERIFY(viewer != nullptr);
        QCOMPARE(tabs_of(window)->currentWidget(), viewer);
        QTRY_COMPARE(viewer->current_page(), page);
        // And keeps it there while the window lays the text out.
        QTest::qWait(100);
        QCOMPARE(viewer->current_page(), page);
    }

    void global_search_ignores_blank_queries() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        header_of(window)->search->setText(QStringLiteral("    "));
        QTest::keyClick(header_of(window)->search, Qt::Key_Return);
        QCOMPARE(tab_titles(window), QStringList{QStringLiteral("Dashboard")});
        window.run_global_search(QStringLiteral("grace"));
        QCOMPARE(current_title(window), QStringLiteral("Search"));
    }

    void user_guide_command() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.open_user_guide();
        QCOMPARE(window.toasts().active().size(), 1);
        QCOMPARE(window.toasts().active().first()->message(),
                 QStringLiteral("The user guide is still being installed \u2014 try again in a moment."));
        QCOMPARE(window.toasts().active().first()->tone(), QStringLiteral("info"));

        fixture.import_text(QStringLiteral("guide.txt"), "How to use it.", QStringLiteral("Quorel Library User Guide"));
        window.open_user_guide();
        QCOMPARE(current_title(window), QStringLiteral("Quorel Library User Guide"));
    }

    void palette_entries_in_order() {
        Fixture fixture;
        fixture.import_text(QStringLiteral("a.txt"), "Alpha.", QStringLiteral("Alpha"));
        fixture.import_text(QStringLiteral("b.txt"), "Beta.", QStringLiteral("Beta"));
        MainWindow& window = fixture.open();
        const QList<PaletteEntry> entries = window.palette_entries();
        QCOMPARE(entries.size(), 18 + 10 + 2);
        QCOMPARE(entries[0].title, QStringLiteral("Dashboard"));
        QCOMPARE(entries[0].group, QStringLiteral("Navigate"));
        QCOMPARE(entries[0].icon, QStringLiteral("dashboard"));
        QCOMPARE(entries[17].title, QStringLiteral("Settings"));
        QCOMPARE(entries[18].title, QStringLiteral("Open the user guide"));
        QCOMPARE(entries[27].title, QStringLiteral("Support Quorel Library"));
        QCOMPARE(entries[28].title, QStringLiteral("Beta"));  // newest first
        QCOMPARE(entries[28].subtitle, QStringLiteral("Document"));
        QCOMPARE(entries[28].group, QStringLiteral("Document"));

        entries[10].callback();  // Maps
        QCOMPARE(current_title(window), QStringLiteral("Maps"));
        entries[29].callback();  // Alpha
        QCOMPARE(current_title(window), QStringLiteral("Alpha"));
    }

    void theme_switch_goes_through_every_step() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.open_page(QStringLiteral("Notes"));
        ContextPayload payload;
        payload.title = QStringLiteral("Something");
        context_of(window)->set_context(payload);
        window.show_toast(QStringLiteral("Saved."), QStringLiteral("success"));

        window.toggle_theme();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The toast still up is shown again, built in the new theme's colours.
        QCOMPARE(window.toasts().active().size(), 1);
        QCOMPARE(window.toasts().active().first()->message(), QStringLiteral("Saved."));
        QCOMPARE(window.toasts().active().first()->tone(), QStringLiteral("success"));
        QVERIFY(fixture.saved()["theme"] == "light");
        QVERIFY(!quorel::palette().is_dark());
        QCOMPARE(header_of(window)->theme_button->property("iconName").toString(), QStringLiteral("moon"));
        QVERIFY(sidebar_of(window)->button(QStringLiteral("Notes"))->isChecked());
        QVERIFY(context_of(window)->body_widget()->findChildren<QLabel*>().size() == 2);  // the empty state again

        window.toggle_theme();
        QVERIFY(fixture.saved()["theme"] == "dark");
        QVERIFY(quorel::palette().is_dark());
        QCOMPARE(header_of(window)->theme_button->property("iconName").toString(), QStringLiteral("sun"));
    }

    void a_page_built_late_is_wired_like_the_first() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.toggle_theme();
        QVERIFY(window.built_page(QStringLiteral("Notes")) == nullptr);
        window.open_page(QStringLiteral("Notes"));
        Page* notes = window.built_page(QStringLiteral("Notes"));
        QVERIFY(notes != nullptr);
        // Its context reached the panel, and its toasts reach the window.
        QVERIFY(context_of(window)->body_widget()->findChildren<QLabel*>().size() > 2);
        Q_EMIT notes->notify(QStringLiteral("Late but here."), QStringLiteral("info"));
        QCOMPARE(window.toasts().active().last()->message(), QStringLiteral("Late but here."));
        Q_EMIT notes->navigate(QStringLiteral("Maps"));
        QCOMPARE(current_title(window), QStringLiteral("Maps"));
        window.toggle_theme();
    }

    void closing_stops_the_bundled_import_at_any_point_data() {
        QTest::addColumn<int>("after_progress");
        QTest::newRow("before the first document") << 0;
        QTest::newRow("inside the first document") << 1;
        QTest::newRow("inside a later document") << 3;
    }

    // Closing while the bundled texts import cancels the document in progress (nothing of it is kept) and ends
    // the worker well within the close bound, wherever it is.
    void closing_stops_the_bundled_import_at_any_point() {
        QFETCH(int, after_progress);
        Fixture fixture;
        StarterInstaller(fixture.library.db(), fixture.library.paths()).install();
        MainWindow& window = fixture.open();
        QPointer<Task> task(window.jobs().bundled_install());
        QVERIFY(task != nullptr);
        int seen = 0;
        connect(&window.jobs(), &BackgroundJobs::bundled_progress, &window, [&](int index) { seen = index; });
        if (after_progress > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(seen >= after_progress, 60000);
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(window.close());
        QVERIFY2(clock.elapsed() < MainWindow::CLOSE_WAIT_MS, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!window.workers_abandoned());
        const auto half = fixture.library.db().one(
            QStringLiteral("SELECT COUNT(*) AS n FROM documents WHERE indexing_status <> 'complete'"));
        QCOMPARE(half->integer(QStringLiteral("n")), 0);
    }

    // A scheduled backup cut short by a close leaves no archive that fails to validate, and nothing else behind.
    void closing_during_the_scheduled_backup_leaves_no_broken_archive() {
        Fixture fixture;
        StarterInstaller(fixture.library.db(), fixture.library.paths()).install();
        MainWindow& window = fixture.open();
        window.jobs().start_scheduled_backup(QStringLiteral("daily"), 10, false);
        QVERIFY(window.jobs().scheduled_backup() != nullptr);
        QVERIFY(window.close());
        QVERIFY(!window.workers_abandoned());
        const QDir backups(fixture.library.paths().backups());
        for (const QString& name : backups.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QVERIFY2(name.endsWith(QStringLiteral(".zip")), qPrintable(name));
            BackupService(fixture.library.paths()).validate(backups.filePath(name));
        }
    }

    // The window never asks for more than the screen has (a scale factor of 2 on a 1600x1000 screen leaves
    // 800x500 device-independent pixels; the offscreen screen is 800x600): maximised, everything is on screen.
    void the_window_fits_a_small_screen() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        const QSize available = window.screen()->availableSize();
        QVERIFY2(
            window.minimumSize().width() <= available.width() && window.minimumSize().height() <= available.height(),
            qPrintable(QStringLiteral("%1x%2").arg(window.minimumSize().width()).arg(window.minimumSize().height())));
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.width() <= available.width());
        const QRect inside = window.rect();
        for (QWidget* widget : {static_cast<QWidget*>(header_of(window)), static_cast<QWidget*>(window.statusBar())}) {
            const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            QVERIFY2(inside.contains(area), widget->metaObject()->className());
        }
        for (QPushButton* button : header_of(window)->findChildren<QPushButton*>()) {
            if (button->isVisible()) {
                const QRect area(button->mapTo(&window, QPoint(0, 0)), button->size());
                QVERIFY2(inside.contains(area), qPrintable(button->toolTip()));
            }
        }
    }

    // Growing the window widens only the workspace, also when it is first shown larger than its initial size
    // (maximised on a large screen).
    void only_the_workspace_stretches() {
        Fixture fixture;
        MainWindow& window = fixture.open();
        window.resize(1900, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(sidebar_of(window)->width(), 220);
        QCOMPARE(context_of(window)->width(), 290);
        window.resize(1100, 700);
        QTest::qWait(20);
        window.resize(1600, 900);
        QTest::qWait(20);
        QCOMPARE(sidebar_of(window)->width(), 220);
        QCOMPARE(context_of(window)->width(), 290);
    }

    void install_status_text_cuts_long_titles() {
        const QString sixty(60, QLatin1Char('a'));
        const QString sixty_one(61, QLatin1Char('b'));
        QCOMPARE(BackgroundJobs::install_status_text(2, 9, sixty),
                 QStringLiteral("Installing bundled library 2/9: ") + sixty);
        QCOMPARE(BackgroundJobs::install_status_text(3, 9, sixty_one),
                 QStringLiteral("Installing bundled library 3/9: ") + QString(57, QLatin1Char('b')) +
                     QStringLiteral("\u2026"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
