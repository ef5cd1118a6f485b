#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>

namespace quorel {

// What a page shows in the context panel about its current selection. Every part is optional; the panel
// renders them in declaration order.
struct ContextPayload {
    struct Badge {
        QString text;
        QString tone = QStringLiteral("neutral");
    };
    struct Fact {
        QString label;
        QVariant value;  // an invalid or empty-text value is skipped; 0 is shown
    };
    struct Action {
        QString label;
        QString icon;
        std::function<void()> callback;
    };
    struct Link {
        QString label;
        std::function<void()> callback;
    };

    QVariant title;  // shown as text; an invalid value counts as absent
    QString subtitle;
    QList<Badge> badges;
    QList<Fact> facts;
    QString body;
    QList<Action> actions;
    QList<Link> related;

    // True when nothing at all was given: the panel then shows its empty state.
    bool is_empty() const {
        return !title.isValid() && subtitle.isEmpty() && badges.isEmpty() && facts.isEmpty() && body.isEmpty() &&
               actions.isEmpty() && related.isEmpty();
    }
};

}  // namespace quorel

Q_DECLARE_METATYPE(quorel::ContextPayload)
