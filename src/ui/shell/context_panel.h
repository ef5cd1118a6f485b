#pragma once

#include "ui/components/context_payload.h"

#include <QFrame>

class QVBoxLayout;
class QLayout;

namespace quorel {

// The right-hand panel: details, badges, facts, quick actions and related links of the current page's
// selection.
class ContextPanel : public QFrame {
    Q_OBJECT

public:
    explicit ContextPanel(QWidget* parent = nullptr);

    // Renders the payload in order; an empty payload shows the empty state, like clear().
    void set_context(const quorel::ContextPayload& payload);
    void clear();

    QWidget* body_widget() const { return body_widget_; }

private:
    void reset();

    QWidget* body_widget_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

}  // namespace quorel
