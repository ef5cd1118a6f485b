#include "ui/components/empty_state.h"

#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel {

EmptyState::EmptyState(const QString& icon_name, const QString& title, const QString& message,
                       std::optional<Action> action, QWidget* parent)
    : QFrame(parent), icon_name_(icon_name) {
    setObjectName(QStringLiteral("Card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 30, 26, 30);
    layout->setSpacing(9);

    glyph_ = new QLabel;
    glyph_->setObjectName(QStringLiteral("EmptyIcon"));
    glyph_->setAlignment(Qt::AlignCenter);
    retint();
    layout->addWidget(glyph_);

    QLabel* heading = label(title, QStringLiteral("CardTitle"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    QLabel* text = label(message, QStringLiteral("Muted"), true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);

    if (action) {
        auto* button = new QPushButton(action->first);
        button->setObjectName(QStringLiteral("Primary"));
        button->setCursor(Qt::PointingHandCursor);
        auto callback = action->second;
        connect(button, &QPushButton::clicked, this, [callback] {
            if (callback) {
                callback();
            }
        });
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(button);
        row->addStretch();
        layout->addLayout(row);
    }
}

void EmptyState::retint() { glyph_->setPixmap(icons::pixmap(icon_name_, quorel::palette().faint, 34)); }

}  // namespace quorel
