#include "ui/components/card.h"

#include "ui/components/kit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorel {

Card::Card(const QString& title, const QString& subtitle, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Card"));
    body = new QVBoxLayout(this);
    body->setContentsMargins(18, 16, 18, 16);
    body->setSpacing(10);
    if (!title.isEmpty()) {
        body->addWidget(label(title, QStringLiteral("CardTitle")));
    }
    if (!subtitle.isEmpty()) {
        body->addWidget(label(subtitle, QStringLiteral("Muted"), true));
    }
}

void Card::add_widget(QWidget* widget, int stretch) { body->addWidget(widget, stretch); }

void Card::add_layout(QLayout* layout) { body->addLayout(layout); }

}  // namespace quorel
