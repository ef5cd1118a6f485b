#include "ui/dialogs/notices_dialog.h"

#include "config/resources.h"
#include "ui/dialogs/about_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace quorel;

namespace {

QString all_label_text(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class NoticesDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The build copies the notices and the licence into its resources folder, where the program looks at run time.
    void shows_the_shipped_notices_and_licence() {
        NoticesDialog dialog;
        const auto* notices = dialog.findChild<QTextBrowser*>(QStringLiteral("NoticesText"));
        QVERIFY2(notices != nullptr, qPrintable(resources_root()));
        const QString text = notices->toPlainText();
        QVERIFY(text.contains(QStringLiteral("GNU Affero General Public License, version 3 or later")));
        QVERIFY(text.contains(QStringLiteral("MuPDF 1.21.1")));
        QVERIFY(text.contains(QStringLiteral("Natural Earth")));
        QVERIFY2(!text.contains(QStringLiteral("**")), "the Markdown is rendered, not shown as source");
        QVERIFY(notices->isReadOnly());
        QVERIFY(!notices->openLinks());
        const auto* licence = dialog.findChild<QPlainTextEdit*>(QStringLiteral("LicenceText"));
        QVERIFY(licence != nullptr);
        QVERIFY(licence->isReadOnly());
        QVERIFY(licence->toPlainText().startsWith(QStringLiteral("GNU AFFERO GENERAL PUBLIC LICENSE")));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("NoticesMissing")) == nullptr);
    }

    void missing_files_are_named_data() {
        QTest::addColumn<bool>("notices");
        QTest::addColumn<bool>("licence");
        QTest::newRow("both present") << true << true;
        QTest::newRow("notices missing") << false << true;
        QTest::newRow("licence missing") << true << false;
        QTest::newRow("both missing") << false << false;
    }

    void missing_files_are_named() {
        QFETCH(bool, notices);
        QFETCH(bool, licence);
        QTemporaryDir folder;
        const QString notices_path = QDir(folder.path()).filePath(NOTICES_FILE);
        const QString licence_path = QDir(folder.path()).filePath(LICENCE_FILE);
        if (notices) {
            write(notices_path, "# Notices\n\n**zlib**: the zlib licence.\n");
        }
        if (licence) {
            write(licence_path, "Licence text\n");
        }
        NoticesDialog dialog(folder.path());

        const auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("NoticesText"));
        const auto* notices_missing = dialog.findChild<QLabel*>(QStringLiteral("NoticesMissing"));
        QCOMPARE(browser != nullptr, notices);
        QCOMPARE(notices_missing != nullptr, !notices);
        if (notices) {
            QCOMPARE(browser->toPlainText(), QStringLiteral("Notices\nzlib: the zlib licence."));
        } else {
            QCOMPARE(notices_missing->text(), NoticesDialog::missing_notices_sentence(notices_path));
            QVERIFY(notices_missing->text().contains(QDir::toNativeSeparators(notices_path)));
        }

        const auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("LicenceText"));
        const auto* licence_missing = dialog.findChild<QLabel*>(QStringLiteral("LicenceMissing"));
        QCOMPARE(text != nullptr, licence);
        QCOMPARE(licence_missing != nullptr, !licence);
        if (licence) {
            QCOMPARE(text->toPlainText(), QStringLiteral("Licence text\n"));
        } else {
            QCOMPARE(licence_missing->text(), NoticesDialog::missing_licence_sentence(licence_path));
        }
    }

    // The About dialog states the licence, credits what ships, and opens the notices from its link.
    void about_states_licence_and_opens_notices() {
        AboutDialog about(QStringLiteral("1.0.0"), QStringLiteral("/tmp/library"));
        const QString labels = all_label_text(about);
        QVERIFY(labels.contains(
            QStringLiteral("Quorel Library is free software under the GNU Affero General Public License, version 3 "
                           "or later.")));
        QVERIFY(labels.contains(QStringLiteral("Natural Earth")));
        QVERIFY(labels.contains(QStringLiteral("CC BY-SA")));
        QVERIFY2(!labels.contains(QStringLiteral("Gutenberg")), "no Project Gutenberg text ships");

        QPushButton* link = nullptr;
        for (QPushButton* button : about.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Licence and notices")) {
                link = button;
            }
        }
        QVERIFY(link != nullptr);
        about.show();
        QVERIFY(about.findChild<NoticesDialog*>() == nullptr);
        link->click();
        auto* notices = about.findChild<NoticesDialog*>();
        QVERIFY(notices != nullptr);
        QVERIFY(notices->isVisible());
        QVERIFY(notices->findChild<QTextBrowser*>(QStringLiteral("NoticesText")) != nullptr);
        notices->close();
    }
};

QTEST_MAIN(NoticesDialogTest)
#include "notices_dialog_test.moc"
