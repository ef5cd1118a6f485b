#pragma once

#include "ui/components/kit.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace quorel {

// An upper-case section caption with an optional link action on the right.
class SectionHeading : public QWidget {
    Q_OBJECT

public:
    explicit SectionHeading(const QString& text, std::optional<Action> action = std::nullopt,
                            QWidget* parent = nullptr);
};

}  // namespace quorel
