#include "services/project_service.h"
#include "support/page_fixture.h"
#include "support/qt_printers.h"
#include "ui/components/badge_delegate.h"
#include "ui/components/empty_state.h"
#include "ui/pages/research/project_dialog.h"
#include "ui/pages/research/projects_page.h"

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

ProjectDialog* open_dialog(ProjectsPage& page) {
    page.new_project();
    auto* dialog = page.findChild<ProjectDialog*>();
    if (dialog == nullptr || !dialog->isVisible()) {
        QTest::qFail("the project dialog did not open", __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

void press_save(QDialog* dialog) { child<QDialogButtonBox>(dialog, {})->button(QDialogButtonBox::Save)->click(); }

}  // namespace

class ProjectsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void empty_library_shows_only_the_empty_state() {
        PageFixture f;
        ProjectsPage page(f.services().projects());
        QVERIFY(page.findChild<EmptyState*>() != nullptr);
        QVERIFY(!page.findChild<EmptyState*>()->isHidden());
        QVERIFY(child<QTableWidget>(&page, QStringLiteral("ProjectsTable"))->isHidden());
        QVERIFY(!page.emit_context());
    }

    void the_dialog_creates_a_project_on_top() {
        PageFixture f;
        f.services().projects().create(QStringLiteral("Older"));
        f.db().execute(QStringLiteral("UPDATE projects SET modified_at = '2001-01-01 00:00:00'"));
        ProjectsPage page(f.services().projects());
        QSignalSpy notify(&page, &Page::notify);
        page.show();

        ProjectDialog* dialog = open_dialog(page);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New research project"));
        auto* status = child<QComboBox>(dialog, QStringLiteral("ProjectDialogStatus"));
        QCOMPARE(status->count(), ProjectService::STATUSES.size());
        QCOMPARE(status->currentText(), QStringLiteral("Idea"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("ProjectDialogTitle"))->accessibleName(),
                 QStringLiteral("Project title"));
        child<QLineEdit>(dialog, QStringLiteral("ProjectDialogTitle"))->setText(QStringLiteral("  Cappadocians  "));
        child<QPlainTextEdit>(dialog, QStringLiteral("ProjectDialogDescription"))
            ->setPlainText(QStringLiteral("Three friends"));
        status->setCurrentText(QStringLiteral("Drafting"));
        child<QLineEdit>(dialog, QStringLiteral("ProjectDialogTags"))->setText(QStringLiteral("trinity, east"));
        press_save(dialog);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("Research project created."));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("success"));
        auto* table = child<QTableWidget>(&page, QStringLiteral("ProjectsTable"));
        QVERIFY(!table->isHidden());
        QVERIFY(page.findChild<EmptyState*>()->isHidden());
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Cappadocians"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Drafting"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("trinity, east"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Older"));
        QVERIFY(qobject_cast<BadgeDelegate*>(table->itemDelegateForColumn(1)) != nullptr);

        QSignalSpy context(&page, &Page::context_changed);
        table->selectRow(0);
        const ContextPayload payload = context.last().at(0).value<ContextPayload>();
        QCOMPARE(payload.title.toString(), QStringLiteral("Cappadocians"));
        QCOMPARE(payload.subtitle, QStringLiteral("Research project"));
        QCOMPARE(payload.badges.at(0).text, QStringLiteral("Drafting"));
        QCOMPARE(payload.badges.at(0).tone, QStringLiteral("info"));
        QCOMPARE(payload.facts.at(0).value.toString(), QStringLiteral("trinity, east"));
        QCOMPARE(payload.body, QStringLiteral("Three friends"));
    }

    void a_refused_project_keeps_the_dialog_and_its_values() {
        PageFixture f;
        ProjectsPage page(f.services().projects());
        QSignalSpy notify(&page, &Page::notify);
        page.show();
        ProjectDialog* dialog = open_dialog(page);
        QVERIFY(dialog != nullptr);
        child<QLineEdit>(dialog, QStringLiteral("ProjectDialogTitle"))->setText(QStringLiteral("   "));
        child<QPlainTextEdit>(dialog, QStringLiteral("ProjectDialogDescription"))->setPlainText(QStringLiteral("kept"));
        press_save(dialog);

        QCOMPARE(notify.last().at(0).toString(), QStringLiteral("A project title is required."));
        QCOMPARE(notify.last().at(1).toString(), QStringLiteral("danger"));
        QVERIFY(dialog->isVisible());
        auto* error = child<QLabel>(dialog, QStringLiteral("EntryDialogError"));
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("A project title is required."));
        QCOMPARE(dialog->values().value(QStringLiteral("description")).toString(), QStringLiteral("kept"));
        QVERIFY(f.services().projects().list().isEmpty());
        QVERIFY(child<QTableWidget>(&page, QStringLiteral("ProjectsTable"))->isHidden());

        // Mended and saved again from the same dialog.
        child<QLineEdit>(dialog, QStringLiteral("ProjectDialogTitle"))->setText(QStringLiteral("Mended"));
        press_save(dialog);
        QCOMPARE(f.services().projects().list().size(), 1);
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(ProjectsPageTest)
#include "projects_test.moc"
