#pragma once

#include "ui/components/kit.h"

#include <QFrame>
#include <QLabel>
#include <QString>

#include <optional>

namespace quorel {

// A card-like placeholder for an empty list: glyph, title, message and an optional primary action.
class EmptyState : public QFrame {
    Q_OBJECT

public:
    EmptyState(const QString& icon_name, const QString& title, const QString& message,
               std::optional<Action> action = std::nullopt, QWidget* parent = nullptr);

    // Draws the glyph again in the active palette (after a theme switch).
    void retint();

private:
    QString icon_name_;
    QLabel* glyph_ = nullptr;
};

}  // namespace quorel
