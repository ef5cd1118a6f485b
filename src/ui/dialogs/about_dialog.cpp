#include "ui/dialogs/about_dialog.h"

#include "config/app_info.h"
#include "ui/components/kit.h"
#include "ui/dialogs/notices_dialog.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorel {

namespace {

QPushButton* link_button(const QString& text, const QString& address, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("LinkButton"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, [address] { QDesktopServices::openUrl(QUrl(address)); });
    return button;
}

}  // namespace

AboutDialog::AboutDialog(const QString& version, const QString& data_root, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Quorel Library"));
    setMinimumWidth(430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout();
    auto* mark = new QLabel(this);
    mark->setPixmap(icons::pixmap(QStringLiteral("councils"), quorel::palette().accent, 40));
    top->addWidget(mark, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout();
    names->setSpacing(1);
    names->addWidget(label(QString::fromLatin1(APP_NAME), QStringLiteral("PageTitle")));
    names->addWidget(label(QString::fromLatin1(SUBTITLE), QStringLiteral("Muted")));
    top->addLayout(names, 1);
    layout->addLayout(top);

    layout->addWidget(label(QStringLiteral("Version %1").arg(version), QStringLiteral("Muted"), true));
    layout->addWidget(label(QStringLiteral("Offline-first. No telemetry. Your research remains yours."),
                            QStringLiteral("Muted"), true));
    layout->addWidget(label(QStringLiteral("Data folder: %1").arg(data_root), QStringLiteral("Muted"), true));

    auto* links = new QHBoxLayout();
    links->setSpacing(4);
    const QString website = QString::fromLatin1(WEBSITE_URL);
    links->addWidget(link_button(website, website, this));
    links->addWidget(link_button(QStringLiteral("Support this project \u2665"), QString::fromLatin1(DONATE_URL), this));
    links->addStretch();
    layout->addLayout(links);

    layout->addWidget(label(QString::fromUtf8(LICENCE_STATEMENT), QStringLiteral("Muted"), true));
    auto* notices = new QPushButton(QStringLiteral("Licence and notices"), this);
    notices->setObjectName(QStringLiteral("LinkButton"));
    notices->setCursor(Qt::PointingHandCursor);
    connect(notices, &QPushButton::clicked, this, [this] {
        auto* dialog = new NoticesDialog({}, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    auto* notices_row = new QHBoxLayout();
    notices_row->addWidget(notices);
    notices_row->addStretch();
    layout->addLayout(notices_row);

    layout->addWidget(label(QString::fromUtf8(TEXTS_CREDIT), QStringLiteral("Faint"), true));
    layout->addWidget(label(QString::fromUtf8(LEXICON_CREDIT), QStringLiteral("Faint"), true));
    layout->addWidget(label(QString::fromUtf8(MAP_CREDIT), QStringLiteral("Faint"), true));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The platform style's stock icon is drawn in its own colours, which clash with both themes.
    buttons->button(QDialogButtonBox::Close)->setIcon(QIcon());
    layout->addWidget(buttons);
}

}  // namespace quorel
