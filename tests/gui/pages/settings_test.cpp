// The Settings page: every control writes its settings key, and backups, restores, the index rebuild and the
// starter install and removal run on the task runner with their toasts, prompts and page refreshes.
#include "app/starter_installer.h"
#include "backup/backup_service.h"
#include "config/settings_store.h"
#include "services/bible_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "services/starter_library_service.h"
#include "support/page_fixture.h"
#include "ui/pages/settings/settings_page.h"
#include "ui/tasks/task_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include <zip.h>

#include <memory>
#include <stdexcept>

using namespace quorel;
using testing::child;
using testing::PageFixture;

namespace {

constexpr int JOB_TIMEOUT_MS = 60000;

// A ZIP of stored (uncompressed) entries, so that a test can damage an entry's bytes at a known place.
void write_zip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive != nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    QCOMPARE(zip_close(archive), 0);
}

// The push button under `root` that shows `text`. The page's styled buttons carry their style role as object
// name, so they are found by what they say.
QPushButton* button(const QWidget* root, const QString& text) {
    for (QPushButton* candidate : root->findChildren<QPushButton*>()) {
        if (candidate->text().trimmed() == text) {
            return candidate;
        }
    }
    QTest::qFail(qPrintable("no button " + text), __FILE__, __LINE__);
    throw std::runtime_error("no button " + text.toStdString());
}

// The faint label of a named row: the text size, the backup status, the progress line.
QLabel* faint_label(const QWidget* page, const QString& row) { return child<QLabel>(child(page, row), "Faint"); }
QString backup_status(const QWidget* page) { return faint_label(page, "SettingsBackupList")->text(); }

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page over a fixture library, a starter service reading small Bible files, and a browser seam.
struct SettingsFixture {
    SettingsFixture() {
        const QByteArray web =
            "GEN 1:1 In the beginning, God created the heavens and the earth.\n"
            "JOH 1:1 In the beginning was the Word.\n";
        const QByteArray kjv = "GEN 1:1 In the beginning God created the heaven and the earth.\n";
        fixture.library.write_file("resources/starter/eng-web_vpl.txt", web);
        fixture.library.write_file("resources/starter/eng-kjv_vpl.txt", kjv);
        starter = std::make_unique<StarterInstaller>(fixture.db(), fixture.paths(), fixture.library.path("resources"));
    }
    // A job still running when the page goes uses the starter installer until it ends.
    ~SettingsFixture() {
        page_.reset();
        fixture.tasks().shutdown(JOB_TIMEOUT_MS);
    }
    SettingsFixture(const SettingsFixture&) = delete;
    SettingsFixture& operator=(const SettingsFixture&) = delete;

    SettingsPage& page() {
        if (!page_) {
            page_ = std::make_unique<SettingsPage>(fixture.settings, fixture.paths(), fixture.services().backup(),
                                                   *starter, fixture.services().search(), fixture.tasks());
            page_->set_url_opener([this](const QUrl& url) { opened.append(url); });
        }
        return *page_;
    }

    // Runs one job started by `start` to its end; false when it did not end in time.
    bool run(const std::function<void()>& start) {
        QSignalSpy finished(&page(), &SettingsPage::job_finished);
        start();
        return finished.wait(JOB_TIMEOUT_MS);
    }

    ordered_json saved() { return SettingsStore(fixture.library.paths().settings()).as_dict(); }
    qint64 notes() { return fixture.services().notes().count(); }
    QStringList archives() { return fixture.services().backup().archives(); }

    PageFixture fixture;
    std::unique_ptr<StarterInstaller> starter;
    QList<QUrl> opened;

private:
    std::unique_ptr<SettingsPage> page_;
};

}  // namespace

class SettingsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_control_writes_its_key_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // JSON
        QTest::addColumn<bool>("on_save");
        QTest::newRow("reader text size") << "SettingsFontSize"
                                          << "15"
                                          << "reader_font_size"
                                          << "15" << false;
        QTest::newRow("automatic backup") << "SettingsFrequency"
                                          << "monthly"
                                          << "automatic_backup_frequency"
                                          << "\"monthly\"" << false;
        QTest::newRow("keep this many") << "SettingsRetention"
                                        << "25"
                                        << "backup_retention"
                                        << "25" << false;
        QTest::newRow("contents") << "SettingsIncludeManaged"
                                  << "true"
                                  << "include_managed_documents"
                                  << "true" << false;
        QTest::newRow("provider") << "SettingsProvider"
                                  << "LM Studio"
                                  << "ai_provider"
                                  << "\"LM Studio\"" << true;
        QTest::newRow("endpoint, trimmed") << "SettingsEndpoint"
                                           << "  http://localhost:1234/v1 "
                                           << "ai_endpoint"
                                           << "\"http://localhost:1234/v1\"" << true;
        QTest::newRow("model, trimmed") << "SettingsModel"
                                        << " mistral:7b "
                                        << "ai_model"
                                        << "\"mistral:7b\"" << true;
        QTest::newRow("privacy") << "SettingsNeverSend"
                                 << "false"
                                 << "never_send_documents_remotely"
                                 << "false" << true;
    }
    void every_control_writes_its_key() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(bool, on_save);
        SettingsFixture f;
        SettingsPage& page = f.page();
        const ordered_json before = f.fixture.settings.get(key.toStdString());
        QSignalSpy toasts(&page, &Page::notify);

        QWidget* widget = child(&page, control);
        if (auto* slider = qobject_cast<QSlider*>(widget)) {
            slider->setValue(value.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(value.toInt());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setCurrentText(value);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(value == "true");
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(value);
        }
        if (on_save) {
            QVERIFY(f.saved()[key.toStdString()] == before);  // nothing before "Save settings"
            button(&page, "Save settings")->click();
            QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Settings saved locally."));
        }
        QCOMPARE(QString::fromStdString(f.saved()[key.toStdString()].dump()), expected);
        if (control == "SettingsFontSize") {
            QCOMPARE(faint_label(&page, "SettingsFontSizeRow")->text(), value + " pt");
        }
    }

    void controls_start_from_the_stored_settings() {
        SettingsFixture f;
        f.fixture.settings.update({{"reader_font_size", 40},
                                   {"ai_provider", "Something else"},
                                   {"automatic_backup_frequency", "Daily"},
                                   {"backup_retention", 7},
                                   {"theme", "light"}});
        SettingsPage& page = f.page();
        QCOMPARE(child<QSlider>(&page, "SettingsFontSize")->value(), SettingsPage::FONT_SIZE_MAX);
        QCOMPARE(child<QComboBox>(&page, "SettingsProvider")->currentText(), QStringLiteral("None"));
        QCOMPARE(child<QComboBox>(&page, "SettingsFrequency")->currentText(), QStringLiteral("daily"));
        QCOMPARE(child<QSpinBox>(&page, "SettingsRetention")->value(), 7);
        QVERIFY(button(&page, "Parchment (light)")->isChecked());
        QVERIFY(!button(&page, "Scriptorium (dark)")->isChecked());
        // Showing stored values writes nothing back.
        QVERIFY(f.saved()["reader_font_size"] == 40);
    }

    void quick_toggles_leave_the_last_state_on_disk() {
        SettingsFixture f;
        SettingsPage& page = f.page();
        auto* check = child<QCheckBox>(&page, "SettingsIncludeManaged");
        for (int i = 0; i < 25; ++i) {
            check->click();
        }
        QVERIFY(f.saved()["include_managed_documents"] == true);
        const QStringList leftovers =
            QDir(QFileInfo(f.fixture.settings.path()).absolutePath()).entryList({"settings-*.json"});
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(", ")));
    }

    void an_endpoint_that_is_not_a_web_address_is_refused_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("host and port only") << "Ollama"
                                            << "localhost:11434" << false;
        QTest::newRow("words") << "Ollama"
                               << "my server" << false;
        QTest::newRow("other scheme") << "Ollama"
                                      << "ftp://127.0.0.1" << false;
        QTest::newRow("no host") << "OpenAI-compatible API"
                                 << "http://" << false;
        QTest::newRow("empty with a provider") << "Ollama"
                                               << "  " << false;
        QTest::newRow("empty without one") << "None"
                                           << "" << true;
        QTest::newRow("https with a path") << "OpenAI-compatible API"
                                           << "https://example.org/v1" << true;
    }
    void an_endpoint_that_is_not_a_web_address_is_refused() {
        QFETCH(QString, provider);
        QFETCH(QString, endpoint);
        QFETCH(bool, accepted);
        SettingsFixture f;
        SettingsPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        child<QComboBox>(&page, "SettingsProvider")->setCurrentText(provider);
        child<QLineEdit>(&page, "SettingsEndpoint")->setText(endpoint);
        child<QLineEdit>(&page, "SettingsModel")->setText("m");
        page.save();
        QCOMPARE(toasts.size(), 1);
        if (accepted) {
            QCOMPARE(toasts[0].at(1).toString(), QStringLiteral("success"));
            QCOMPARE(QString::fromStdString(f.saved()["ai_endpoint"].get<std::string>()), endpoint.trimmed());
        } else {
            QCOMPARE(toasts[0].at(0).toString(),
                     QStringLiteral("The endpoint must be a web address such as http://127.0.0.1:11434."));
            QCOMPARE(toasts[0].at(1).toString(), QStringLiteral("danger"));
            // None of the four keys is written.
            QVERIFY(f.saved()["ai_model"] == "");
            QVERIFY(f.saved()["ai_provider"] == "None");
        }
    }

    void theme_buttons_ask_the_window_and_follow_it() {
        SettingsFixture f;
        SettingsPage& page = f.page();
        QSignalSpy themes(&page, &SettingsPage::theme_changed);
        QPushButton* light = button(&page, "Parchment (light)");
        QPushButton* dark = button(&page, "Scriptorium (dark)");
        light->click();
        QCOMPARE(themes.size(), 1);
        QCOMPARE(themes[0].at(0).toString(), QStringLiteral("light"));
        QVERIFY(light->isChecked());
        QVERIFY(!dark->isChecked());
        QVERIFY(f.saved()["theme"] == "dark");  // the window saves it

        page.sync_theme("dark");  // a switch from the header
        QVERIFY(dark->isChecked());
        QVERIFY(!light->isChecked());
        QCOMPARE(themes.size(), 1);
    }

    void links_open_through_the_seam() {
        SettingsFixture f;
        SettingsPage& page = f.page();
        child<QPushButton>(&page, "SettingsOpenDataFolder")->click();
        child<QPushButton>(&page, "SettingsVisit")->click();
        child<QPushButton>(&page, "SettingsSupport")->click();
        QCOMPARE(f.opened.size(), 3);
        QCOMPARE(f.opened[0], QUrl::fromLocalFile(f.fixture.paths().root()));
        QCOMPARE(f.opened[1].scheme(), QStringLiteral("https"));
        QVERIFY(f.opened[2].toString().contains("donate"));
    }

    void create_backup_runs_in_the_background_and_lists_the_archive() {
        SettingsFixture f;
        SettingsPage& page = f.page();
        QCOMPARE(backup_status(&page), QStringLiteral("No backups stored yet."));
        QSignalSpy toasts(&page, &Page::notify);
        // The status bar shows the runner's busy text.
        QSignalSpy busy(&f.fixture.tasks(), &TaskRunner::busy_changed);
        QSignalSpy finished(&page, &SettingsPage::job_finished);
        QLabel* progress_line = faint_label(&page, "SettingsProgress");

        page.create_backup();
        QVERIFY(page.is_busy());
        // What the page's progress line showed at each step the job reported.
        QCOMPARE(f.fixture.tasks().tasks().size(), 1);
        QStringList progress_lines;
        connect(f.fixture.tasks().tasks().first(), &Task::progress_changed, &page,
                [&] { progress_lines.append(progress_line->text()); });
        QVERIFY(!child<QPushButton>(&page, "SettingsCreateBackup")->isEnabled());
        QVERIFY(!button(&page, "Remove starter content")->isEnabled());
        QVERIFY(child(&page, "SettingsProgress")->isVisibleTo(&page));
        QCOMPARE(progress_line->text(), QStringLiteral("Creating backup\u2026"));
        page.create_backup();  // a second click while it runs does nothing
        page.rebuild_search_index();
        QVERIFY(finished.wait(JOB_TIMEOUT_MS));
        QCOMPARE(finished.size(), 1);

        QVERIFY(!page.is_busy());
        QVERIFY(child<QPushButton>(&page, "SettingsCreateBackup")->isEnabled());
        QVERIFY(!child(&page, "SettingsProgress")->isVisibleTo(&page));
        // The label, then the share done, then nothing.
        QVERIFY(busy.size() >= 3);
        QCOMPARE(busy.first().at(0).toString(), QStringLiteral("Creating backup\u2026"));
        QCOMPARE(busy.at(busy.size() - 2).at(0).toString(), QStringLiteral("Creating backup\u2026 100%"));
        QCOMPARE(busy.last().at(0).toString(), QString());
        QVERIFY(!progress_lines.isEmpty());
        QCOMPARE(progress_lines.last(), QStringLiteral("Creating backup\u2026 100%"));
        const QStringList archives = f.archives();
        QCOMPARE(archives.size(), 1);
        const QString name = QFileInfo(archives[0]).fileName();
        auto* list = child<QListWidget>(&page, "SettingsArchives");
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().startsWith(name));
        QCOMPARE(backup_status(&page), "1 backup(s) stored \u00B7 newest " + name);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0].at(0).toString(), QStringLiteral("Backup created and validated."));
        const auto prompt = Prompts::records().last();
        QCOMPARE(prompt.kind, Prompts::Kind::Information);
        QCOMPARE(prompt.title, QStringLiteral("Backup complete"));
        QCOMPARE(prompt.text, "Created and validated:\n" + archives[0]);
    }

    void closing_the_page_while_a_backup_runs_lets_it_finish() {
        SettingsFixture f;
        auto page = std::make_unique<SettingsPage>(f.fixture.settings, f.fixture.paths(), f.fixture.services().backup(),
                                                   *f.starter, f.fixture.services().search(), f.fixture.tasks());
        page->create_backup();
        QVERIFY(page->is_busy());
        page.reset();  // the backup is finished, not abandoned, and reports to nobody
        QTRY_VERIFY_WITH_TIMEOUT(f.fixture.tasks().is_idle(), JOB_TIMEOUT_MS);
        QCoreApplication::processEvents();
        QCOMPARE(f.archives().size(), 1);
        f.fixture.services().backup().validate(f.archives().first());
    }

    void create_backup_with_managed_copies_chosen_still_leaves_them_out() {
        SettingsFixture f;
        f.fixture.library.write_file("data/managed-library/abc-file.txt", "managed copy");
        SettingsPage& page = f.page();
        child<QCheckBox>(&page, "SettingsIncludeManaged")->setChecked(true);
        QVERIFY(f.run([&] { page.create_backup(); }));
        const auto manifest = f.fixture.services().backup().validate(f.archives().first());
        QVERIFY(manifest["includes_managed_documents"] == false);
    }

    void a_backup_folder_that_cannot_be_written_fails_with_its_reason() {
        SettingsFixture f;
        QDir(f.fixture.paths().backups()).removeRecursively();
        f.fixture.library.write_file("data/backups", "a file where the folder should be");
        SettingsPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        QVERIFY(f.run([&] { page.create_backup(); }));
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts[0].at(0).toString().startsWith("Backup failed: "), qPrintable(toasts[0].at(0).toString()));
        QCOMPARE(toasts[0].at(1).toString(), QStringLiteral("danger"));
        QCOMPARE(backup_status(&page), QStringLiteral("No backups stored yet."));
        QVERIFY(child<QPushButton>(&page, "SettingsCreateBackup")->isEnabled());
    }

    void a_bad_archive_restores_nothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a ZIP") << "not-zip"
                                   << "";
        QTest::newRow("not a backup") << "no-manifest"
                                      << "Restore failed: Not a valid Quorel Library backup.";
        QTest::newRow("damaged entry") << "damaged"
                                       << "Restore failed: Backup archive is corrupt at quorel_library.db.";
        QTest::newRow("newer format") << "newer"
                                      << "Restore failed: This backup was made by a newer version of Quorel Library "
                                         "(archive format 2). Update the program to restore it.";
    }
    void a_bad_archive_restores_nothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        SettingsFixture f;
        f.fixture.services().notes().create("Mine");
        const QByteArray database = read_file(f.fixture.paths().database());
        const QString archive = f.fixture.library.path("incoming.zip");
        const QByteArray manifest = R"({"application": "Quorel Library", "version": 1})";
        if (kind == "not-zip") {
            f.fixture.library.write_file("incoming.zip", "these bytes are no archive");
        } else if (kind == "no-manifest") {
            write_zip(archive, {{"quorel_library.db", database}});
        } else if (kind == "newer") {
            write_zip(archive, {{"quorel_library.db", database},
                                {"manifest.json", R"({"application": "Quorel Library", "version": 2})"}});
        } else {
            write_zip(archive, {{"quorel_library.db", database}, {"manifest.json", manifest}});
            QByteArray bytes = read_file(archive);
            bytes[30 + 17 + 100] = char(bytes[30 + 17 + 100] ^ 0x5A);  // inside the stored database entry
            f.fixture.library.write_file("incoming.zip", bytes);
        }
        SettingsPage& page = f.page();
        f.fixture.services().notes().create("Also mine");
        QSignalSpy toasts(&page, &Page::notify);
        QSignalSpy replaced(&page, &SettingsPage::library_replaced);
        Prompts::answer(archive);
        Prompts::answer(true);
        QVERIFY(f.run([&] { page.restore_backup(); }));

        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0].at(1).toString(), QStringLiteral("danger"));
        if (message.isEmpty()) {
            QVERIFY(toasts[0].at(0).toString().startsWith("Restore failed: "));
        } else {
            QCOMPARE(toasts[0].at(0).toString(), message);
        }
        QVERIFY(replaced.isEmpty());
        QCOMPARE(f.notes(), 2);           // the library as it was
        QVERIFY(f.archives().isEmpty());  // and no safety copy
        QCOMPARE(child<QListWidget>(&page, "SettingsArchives")->count(), 0);
        QCOMPARE(backup_status(&page), QStringLiteral("No backups stored yet."));
    }

    void cancelling_the_restore_changes_nothing() {
        SettingsFixture f;
        SettingsPage& page = f.page();
        QSignalSpy busy(&f.fixture.tasks(), &TaskRunner::busy_changed);
        page.restore_backup();  // the file dialog is cancelled
        const QString archive = f.fixture.services().backup().create();
        Prompts::answer(archive);
        Prompts::answer(false);  // No to the question
        page.restore_backup();
        QVERIFY(busy.isEmpty());
        QCOMPARE(f.archives(), QStringList{archive});
        const auto prompts = Prompts::records();
        QCOMPARE(prompts.last().title, QStringLiteral("Restore backup"));
        QCOMPARE(prompts.last().text, QStringLiteral("A safety backup will be made first. Restore this archive and "
                                                     "replace the current database and settings?"));
    }

    void a_good_archive_from_a_read_only_folder_is_restored_and_refreshes_the_pages() {
        SettingsFixture f;
        f.fixture.services().notes().create("Kept in the backup");
        f.fixture.settings.set("backup_retention", 33);
        const QString folder = f.fixture.library.path("medium");
        QDir().mkpath(folder);
        const QString archive = f.fixture.services().backup().create(folder + "/QuorelLibrary-Backup-copy.zip");
        QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);

        f.fixture.services().notes().create("Written after the backup");
        SettingsPage& page = f.page();
        child<QSpinBox>(&page, "SettingsRetention")->setValue(44);
        QSignalSpy toasts(&page, &Page::notify);
        QSignalSpy replaced(&page, &SettingsPage::library_replaced);
        Prompts::answer(archive);
        Prompts::answer(true);
        QVERIFY(f.run([&] { page.restore_backup(); }));

        QCOMPARE(replaced.size(), 1);
        QCOMPARE(f.notes(), 1);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Backup restored. Every page now shows the restored "
                                                                "library."));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("success"));
        QCOMPARE(Prompts::records().last().title, QStringLiteral("Restore complete"));
        // The restored settings are in the running store and on the page.
        QCOMPARE(f.fixture.settings.get_int("backup_retention"), 33);
        QCOMPARE(child<QSpinBox>(&page, "SettingsRetention")->value(), 33);
        // The safety copy is the newest archive, and the medium was only read.
        const QStringList archives = f.archives();
        QCOMPARE(archives.size(), 1);
        QVERIFY(BackupService::is_safety_copy(archives[0]));
        QVERIFY(backup_status(&page).endsWith(QFileInfo(archives[0]).fileName()));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"QuorelLibrary-Backup-copy.zip"});
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void rebuild_reports_success_and_refills_the_index() {
        SettingsFixture f;
        f.fixture.services().notes().create("Chalcedon", "Two natures");
        f.fixture.db().execute("DELETE FROM search_index");
        SettingsPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        QVERIFY(f.run([&] { page.rebuild_search_index(); }));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0].at(0).toString(), QStringLiteral("Search index rebuilt from your local data."));
        QCOMPARE(toasts[0].at(1).toString(), QStringLiteral("success"));
        QCOMPARE(f.fixture.db().one("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'note'")->integer("n"),
                 1);
    }

    void remove_then_install_of_the_starter_keeps_the_users_records() {
        SettingsFixture f;
        f.starter->install();
        const qint64 own_note = f.fixture.services().notes().create("My own note");
        const QString own_file = f.fixture.library.write_file("own.txt", "My own document.\n");
        const qint64 own_document = f.fixture.services().library().import_document(own_file).id;
        SettingsPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        QSignalSpy replaced(&page, &SettingsPage::library_replaced);

        page.remove_starter_library();  // answered No
        QVERIFY(f.starter->is_installed());
        const auto question = Prompts::records().last();
        QCOMPARE(question.title, QStringLiteral("Remove starter library"));
        QVERIFY(question.text.contains("World English Bible"));
        QVERIFY(question.text.contains("King James Version"));
        QVERIFY(question.text.contains("curriculum"));
        QVERIFY(!question.text.contains("Apostolic Fathers"));

        Prompts::answer(true);
        QVERIFY(f.run([&] { page.remove_starter_library(); }));
        QCOMPARE(toasts.last().at(0).toString(),
                 QStringLiteral("Bundled starter content removed. Your own data was not changed."));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("info"));
        QCOMPARE(replaced.size(), 1);
        QVERIFY(!f.starter->is_installed());
        QVERIFY(f.fixture.services().bible().translations().isEmpty());
        QVERIFY(f.fixture.services().notes().get(own_note));
        QVERIFY(f.fixture.services().library().document(own_document));

        QVERIFY(f.run([&] { page.install_starter_library(); }));
        QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("success"));
        QVERIFY(!toasts.last().at(0).toString().contains("Reopen"));
        QCOMPARE(replaced.size(), 2);
        QVERIFY(f.starter->is_installed());
        QCOMPARE(f.fixture.services().bible().translations().size(), 2);
        QVERIFY(f.fixture.services().notes().get(own_note));
        QVERIFY(f.fixture.services().library().document(own_document));
    }

    void a_starter_install_that_fails_says_why() {
        SettingsFixture f;
        QFile::remove(f.fixture.library.path("resources/starter/eng-kjv_vpl.txt"));
        SettingsPage& page = f.page();
        QSignalSpy toasts(&page, &Page::notify);
        QSignalSpy replaced(&page, &SettingsPage::library_replaced);
        QVERIFY(f.run([&] { page.install_starter_library(); }));
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts[0].at(0).toString().startsWith("Starter library import failed: "),
                 qPrintable(toasts[0].at(0).toString()));
        QCOMPARE(toasts[0].at(1).toString(), QStringLiteral("danger"));
        QVERIFY(replaced.isEmpty());
        QVERIFY(!f.starter->is_installed());
    }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_test.moc"
