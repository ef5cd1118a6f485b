#include "services/library_service.h"
#include "services/search_service.h"
#include "services/text_recognition_service.h"
#include "support/page_fixture.h"
#include "support/scanned_pdf.h"
#include "ui/components/badge_delegate.h"
#include "ui/components/empty_state.h"
#include "ui/components/prompts.h"
#include "ui/components/recognition_languages_button.h"
#include "ui/components/search_field.h"
#include "ui/pages/import/import_center_page.h"
#include "ui/pages/library/library_catalog.h"
#include "ui/pages/library/library_detail_card.h"
#include "ui/pages/library/library_page.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using namespace quorel;
using quorel::testing::badge_texts;
using quorel::testing::child;
using quorel::testing::fixture_text;
using quorel::testing::FixturePage;
using quorel::testing::last_payload;
using quorel::testing::PageFixture;
using quorel::testing::toasts;
using quorel::testing::write_fixture_pdf;

namespace {

constexpr int RECOGNITION_TIMEOUT_MS = 120000;

bool run_action(const ContextPayload& payload, const QString& label) {
    for (const auto& action : payload.actions) {
        if (action.label == label) {
            action.callback();
            return true;
        }
    }
    return false;
}

// A Library page over a fresh library with text recognition enabled.
struct OcrWorld {
    OcrWorld() : page(fixture.services().library(), fixture.services().curriculum(), fixture.tasks()) {
        page.enable_text_recognition(fixture.services().text_recognition(), fixture.settings);
        page.resize(1100, 800);
        page.show();
    }

    qint64 add_pdf(const QString& name, const QList<FixturePage>& pages) {
        const QString path = fixture.library.path(name);
        write_fixture_pdf(path, pages);
        const qint64 id = fixture.services().library().import_document(path).id;
        page.refresh();
        return id;
    }

    QAbstractItemModel* model() const { return child<QTableView>(&page, "LibraryTable")->model(); }
    QString access(int row = 0) const { return model()->index(row, LibraryTableModel::ACCESS).data().toString(); }

    Rows chunks(qint64 id) { return fixture.services().library().document_chunks(id); }

    PageFixture fixture;
    LibraryPage page;
};

}  // namespace

class LibraryOcrTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { qunsetenv("TESSDATA_PREFIX"); }

    void recognises_a_flagged_pdf_with_page_progress() {
        OcrWorld world;
        const qint64 id = world.add_pdf("scan.pdf", {{fixture_text(0)}, {fixture_text(1)}});
        QSignalSpy context(&world.page, &Page::context_changed);
        QSignalSpy notes(&world.page, &Page::notify);
        world.page.emit_context();
        QCOMPARE(world.access(), QStringLiteral("OCR suggested"));
        auto* button = child<QPushButton>(&world.page, "LibraryRecognise");
        QVERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        QVERIFY(child<QWidget>(&world.page, "LibraryRecognitionLanguages")->isVisible());
        QVERIFY(child<QTextBrowser>(&world.page, "Flat")->toHtml().contains(LibraryDetailCard::RECOGNISE_LINK));

        auto* bar = child<QProgressBar>(&world.page, "LibraryRecognitionBar");
        QList<std::pair<int, int>> steps;
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            if (bar->maximum() > 0) {
                steps.append({value, bar->maximum()});
            }
        });
        QVERIFY(run_action(last_payload(context), QStringLiteral("Recognise text")));
        QVERIFY(world.page.recognition_running());
        QVERIFY(child<QWidget>(&world.page, "LibraryRecognitionProgress")->isVisible());
        QVERIFY(!button->isEnabled());

        // The window answers while the pages are read: the filter still filters.
        auto* filter = world.page.findChild<SearchField*>();
        QVERIFY(filter != nullptr);
        filter->setText(QStringLiteral("no such title"));
        QVERIFY(world.page.findChild<EmptyState*>()->isVisible());
        filter->clear();
        QVERIFY(world.page.recognition_running());

        QTRY_VERIFY_WITH_TIMEOUT(!world.page.recognition_running(), RECOGNITION_TIMEOUT_MS);
        QCOMPARE(toasts(notes),
                 QStringList{QStringLiteral("Recognised the text of 2 page(s) of \u201cscan\u201d. [success]")});
        QVERIFY(steps.contains(std::make_pair(2, 2)));
        QVERIFY(!child<QWidget>(&world.page, "LibraryRecognitionProgress")->isVisible());
        QCOMPARE(world.access(), LibraryCatalog::RECOGNISED_BADGE);
        QCOMPARE(world.model()->index(0, LibraryTableModel::ACCESS).data(BadgeDelegate::TONE_ROLE),
                 QVariant(QStringLiteral("success")));
        world.page.emit_context();
        QVERIFY(badge_texts(last_payload(context)).contains(QStringLiteral("Text recognised/success")));
        QVERIFY(!badge_texts(last_payload(context)).contains(QStringLiteral("OCR suggested/warning")));
        QVERIFY(button->isEnabled());
        const QList<SearchResult> found = world.fixture.services().search().search(QStringLiteral("Thagaste"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().entity_id, id);
    }

    void cancelling_keeps_the_old_text() {
        OcrWorld world;
        const qint64 id = world.add_pdf("scan.pdf", {{fixture_text(0)}, {fixture_text(1)}, {fixture_text(2)}});
        const Rows before = world.chunks(id);
        QSignalSpy notes(&world.page, &Page::notify);
        QTest::mouseClick(child<QPushButton>(&world.page, "LibraryRecognise"), Qt::LeftButton);
        QVERIFY(world.page.recognition_running());
        auto* cancel = child<QPushButton>(&world.page, "LibraryCancelRecognition");
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!cancel->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!world.page.recognition_running(), RECOGNITION_TIMEOUT_MS);
        QCOMPARE(toasts(notes),
                 QStringList{QStringLiteral("Text recognition was cancelled; the document is unchanged. [info]")});
        QCOMPARE(world.access(), QStringLiteral("OCR suggested"));
        QCOMPARE(world.chunks(id).size(), before.size());
        QVERIFY(world.fixture.services().library().document(id)->truth("ocr_suspected"));
    }

    void a_pdf_with_text_is_asked_about_first() {
        OcrWorld world;
        world.add_pdf("typeset.pdf", {{fixture_text(0), false}});
        QSignalSpy notes(&world.page, &Page::notify);
        auto* button = child<QPushButton>(&world.page, "LibraryRecognise");
        QVERIFY(button->isEnabled());

        Prompts::answer(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!world.page.recognition_running());
        QCOMPARE(Prompts::records().size(), 1);
        QCOMPARE(Prompts::records().first().title, QStringLiteral("Recognise text"));

        Prompts::answer(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!world.page.recognition_running(), RECOGNITION_TIMEOUT_MS);
        QCOMPARE(toasts(notes), QStringList{QStringLiteral("Every page of \u201ctypeset\u201d already has a text "
                                                           "layer; there is nothing to recognise. [danger]")});
        QCOMPARE(world.access(), QStringLiteral("Unread"));
    }

    void missing_language_data_names_the_package() {
        OcrWorld world;
        world.add_pdf("scan.pdf", {{fixture_text(0)}});
        const QString empty = world.fixture.library.path("no-tessdata");
        QDir().mkpath(empty);
        qputenv("TESSDATA_PREFIX", QFile::encodeName(empty));
        QSignalSpy notes(&world.page, &Page::notify);
        QTest::mouseClick(child<QPushButton>(&world.page, "LibraryRecognise"), Qt::LeftButton);
        qunsetenv("TESSDATA_PREFIX");
        QVERIFY(!world.page.recognition_running());
        QCOMPARE(toasts(notes), QStringList{QStringLiteral("Tesseract has no English data; install the package "
                                                           "tesseract-ocr-eng. [danger]")});
    }

    void the_language_choice_is_stored_and_never_empty() {
        OcrWorld world;
        auto* button = child<RecognitionLanguagesButton>(&world.page, "LibraryRecognitionLanguages");
        QCOMPARE(button->languages(), QStringList{QStringLiteral("eng")});
        QAction* english = button->menu()->actions().at(0);
        QAction* latin = button->menu()->actions().at(1);
        latin->trigger();
        QCOMPARE(RecognitionLanguagesButton::stored_languages(world.fixture.settings),
                 (QStringList{QStringLiteral("eng"), QStringLiteral("lat")}));
        QCOMPARE(button->text(), QStringLiteral("Languages: English + Latin \u25be"));
        english->trigger();
        latin->trigger();  // the last one stays
        QCOMPARE(button->languages(), QStringList{QStringLiteral("lat")});
        QCOMPARE(RecognitionLanguagesButton::stored_languages(world.fixture.settings),
                 QStringList{QStringLiteral("lat")});
        // A stored value that is not a list of offered codes reads as English.
        world.fixture.settings.set(RecognitionLanguagesButton::LANGUAGES_KEY, ordered_json::array({"eng", "xx"}));
        QCOMPARE(RecognitionLanguagesButton::stored_languages(world.fixture.settings),
                 QStringList{QStringLiteral("eng")});
    }

    void the_import_center_recognises_flagged_files_after_a_run() {
        PageFixture fixture;
        ImportCenterPage page(fixture.services().import_jobs(), fixture.services().library(), nullptr, fixture.tasks());
        page.enable_text_recognition(fixture.services().text_recognition(), fixture.settings);
        page.show();
        const QString scan = fixture.library.path("scan.pdf");
        write_fixture_pdf(scan, {{fixture_text(1)}});
        const QString typeset = fixture.library.path("typeset.pdf");
        write_fixture_pdf(typeset, {{fixture_text(0), false}});
        page.queue_paths({scan, typeset});
        auto* option = child<QCheckBox>(&page, "ImportRecogniseFlagged");
        QVERIFY(option->isVisible());
        option->setChecked(true);
        QSignalSpy notes(&page, &Page::notify);
        QSignalSpy changed(&page, &ImportCenterPage::library_changed);
        page.start();
        QTRY_VERIFY_WITH_TIMEOUT(!page.running(), RECOGNITION_TIMEOUT_MS);
        QCOMPARE(toasts(notes).last(), QStringLiteral("Recognised the text of 1 document(s). [success]"));
        QCOMPARE(changed.size(), 2);
        for (const Row& document : fixture.services().library().document_summaries()) {
            QVERIFY(!document.truth("ocr_suspected"));
            QCOMPARE(TextRecognitionService::has_recognised_tag(document.text("tags")),
                     document.text("title") == QStringLiteral("scan"));
        }
    }
};

QTEST_MAIN(LibraryOcrTest)
#include "library_ocr_test.moc"
