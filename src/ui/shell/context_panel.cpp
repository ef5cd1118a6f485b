#include "ui/shell/context_panel.h"

#include "ui/components/badge.h"
#include "ui/components/kit.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorel {

namespace {

// Detaches and deletes every item of the layout; nested layouts are emptied the same way and deleted.
void empty_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* nested = item->layout()) {
            empty_layout(nested);
        }
        delete item;
    }
}

bool shows_fact(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    return !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

}  // namespace

ContextPanel::ContextPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ContextPanel"));
    setMinimumWidth(210);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* heading = new QHBoxLayout();
    heading->setContentsMargins(16, 15, 12, 12);
    heading->addWidget(label(QStringLiteral("Context"), QStringLiteral("SectionTitle")));
    heading->addStretch();
    layout->addLayout(heading);
    layout->addWidget(divider());

    body_widget_ = new QWidget();
    body_widget_->setObjectName(QStringLiteral("ContextBody"));
    body_ = new QVBoxLayout(body_widget_);
    body_->setContentsMargins(16, 14, 14, 16);
    body_->setSpacing(10);
    layout->addWidget(scrollable(body_widget_), 1);
    clear();
}

void ContextPanel::reset() { empty_layout(body_); }

void ContextPanel::clear() {
    reset();
    auto* glyph = new QLabel();
    glyph->setObjectName(QStringLiteral("ContextEmptyGlyph"));
    glyph->setPixmap(icons::pixmap(QStringLiteral("compass"), quorel::palette().faint, 28));
    body_->addWidget(glyph);
    body_->addWidget(label(QStringLiteral("Select a document, reading, note, or record and its details, sources, and "
                                          "quick actions appear here."),
                           QStringLiteral("Muted"), true));
    body_->addStretch();
}

void ContextPanel::set_context(const ContextPayload& payload) {
    if (payload.is_empty()) {
        clear();
        return;
    }
    reset();
    body_->addWidget(label(payload.title.toString(), QStringLiteral("CardTitle"), true));
    if (!payload.subtitle.isEmpty()) {
        body_->addWidget(label(payload.subtitle, QStringLiteral("Muted"), true));
    }

    QList<QWidget*> badges;
    for (const ContextPayload::Badge& badge : payload.badges) {
        if (!badge.text.isEmpty()) {
            badges.append(new Badge(badge.text, badge.tone));
        }
    }
    if (!badges.isEmpty()) {
        QHBoxLayout* row = h_layout(badges, 6);
        row->addStretch();
        body_->addLayout(row);
    }

    if (!payload.facts.isEmpty()) {
        body_->addWidget(divider());
        for (const ContextPayload::Fact& fact : payload.facts) {
            if (!shows_fact(fact.value)) {
                continue;
            }
            body_->addWidget(label(fact.label.toUpper(), QStringLiteral("Faint")));
            QLabel* value = label(fact.value.toString(), {}, true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            body_->addWidget(value);
        }
    }

    if (!payload.body.isEmpty()) {
        body_->addWidget(divider());
        body_->addWidget(label(payload.body, QStringLiteral("Muted"), true));
    }

    if (!payload.actions.isEmpty()) {
        body_->addWidget(divider());
        for (const ContextPayload::Action& action : payload.actions) {
            auto* button = new QPushButton(QStringLiteral("  ") + action.label);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setIcon(icons::icon(action.icon, quorel::palette().muted, 16));
            button->setIconSize(icons::icon_size(16));
            button->setProperty("iconName", action.icon);
            button->setCursor(Qt::PointingHandCursor);
            const std::function<void()> callback = action.callback;
            connect(button, &QPushButton::clicked, button, [callback] {
                if (callback) {
                    callback();
                }
            });
            body_->addWidget(button);
        }
    }

    if (!payload.related.isEmpty()) {
        body_->addWidget(divider());
        body_->addWidget(label(QStringLiteral("Related"), QStringLiteral("SectionTitle")));
        for (const ContextPayload::Link& link : payload.related) {
            auto* button = new QPushButton(link.label);
            button->setObjectName(QStringLiteral("LinkButton"));
            button->setCursor(Qt::PointingHandCursor);
            const std::function<void()> callback = link.callback;
            connect(button, &QPushButton::clicked, button, [callback] {
                if (callback) {
                    callback();
                }
            });
            body_->addWidget(button);
        }
    }
    body_->addStretch();
}

}  // namespace quorel
