#include "ui/components/stat_card.h"

#include "ui/components/kit.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorel {

StatCard::StatCard(const QString& caption, const QString& value_text, const QString& detail_text,
                   const QString& icon_name, QWidget* parent)
    : QFrame(parent), icon_name_(icon_name) {
    setObjectName(QStringLiteral("StatCard"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(3);

    auto* top = new QHBoxLayout;
    top->setSpacing(7);
    top->addWidget(label(caption, QStringLiteral("StatLabel")));
    top->addStretch();
    if (!icon_name.isEmpty()) {
        glyph_ = new QLabel;
        glyph_->setObjectName(QStringLiteral("StatIcon"));
        retint();
        top->addWidget(glyph_);
    }
    layout->addLayout(top);

    value = label(value_text, QStringLiteral("StatValue"));
    detail = label(detail_text, QStringLiteral("Faint"), true);
    layout->addWidget(value);
    layout->addWidget(detail);
}

void StatCard::set_value(const QString& value_text, const QString& detail_text) {
    value->setText(value_text);
    if (!detail_text.isEmpty()) {
        detail->setText(detail_text);
    }
}

void StatCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT clicked();
    }
    QFrame::mouseReleaseEvent(event);
}

void StatCard::retint() {
    if (glyph_ != nullptr) {
        glyph_->setPixmap(icons::pixmap(icon_name_, quorel::palette().accent, 16));
    }
}

}  // namespace quorel
