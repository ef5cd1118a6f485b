#include "ui/dialogs/notices_dialog.h"

#include "config/resources.h"
#include "ui/components/kit.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <optional>

namespace quorel {

namespace {

std::optional<QString> read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

QWidget* missing_page(const QString& sentence, const QString& name) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 14, 6, 6);
    QLabel* text = label(sentence, QStringLiteral("Muted"), true);
    text->setObjectName(name);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

}  // namespace

QString NoticesDialog::missing_notices_sentence(const QString& path) {
    return QStringLiteral(
               "The third-party notices are missing from this installation (%1 was not found). The same "
               "text is THIRD_PARTY_NOTICES.md in the program's source.")
        .arg(QDir::toNativeSeparators(path));
}

QString NoticesDialog::missing_licence_sentence(const QString& path) {
    return QStringLiteral(
               "The licence text is missing from this installation (%1 was not found). It is the GNU "
               "Affero General Public License, version 3: https://www.gnu.org/licenses/agpl-3.0.html")
        .arg(QDir::toNativeSeparators(path));
}

NoticesDialog::NoticesDialog(const QString& resources_folder, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Licence and notices"));
    resize(760, 620);
    const QDir folder(resources_folder.isEmpty() ? resources_root() : resources_folder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(8);
    auto* tabs = new QTabWidget(this);

    const QString notices_path = folder.filePath(NOTICES_FILE);
    if (const std::optional<QString> notices = read_text(notices_path)) {
        auto* browser = new QTextBrowser();
        browser->setObjectName(QStringLiteral("NoticesText"));
        // Offline and read-only: links are shown, never followed.
        browser->setOpenLinks(false);
        browser->setOpenExternalLinks(false);
        browser->setMarkdown(*notices);
        tabs->addTab(browser, QStringLiteral("Third-party notices"));
    } else {
        tabs->addTab(missing_page(missing_notices_sentence(notices_path), QStringLiteral("NoticesMissing")),
                     QStringLiteral("Third-party notices"));
    }

    const QString licence_path = folder.filePath(LICENCE_FILE);
    if (const std::optional<QString> licence = read_text(licence_path)) {
        auto* text = new QPlainTextEdit();
        text->setObjectName(QStringLiteral("LicenceText"));
        text->setReadOnly(true);
        text->setPlainText(*licence);
        tabs->addTab(text, QStringLiteral("Licence (AGPL-3.0-or-later)"));
    } else {
        tabs->addTab(missing_page(missing_licence_sentence(licence_path), QStringLiteral("LicenceMissing")),
                     QStringLiteral("Licence (AGPL-3.0-or-later)"));
    }
    layout->addWidget(tabs, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The platform style's stock icon is drawn in its own colours, which clash with both themes.
    buttons->button(QDialogButtonBox::Close)->setIcon(QIcon());
    layout->addWidget(buttons);
}

}  // namespace quorel
