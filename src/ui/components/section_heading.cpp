#include "ui/components/section_heading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorel {

SectionHeading::SectionHeading(const QString& text, std::optional<Action> action, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label(text, QStringLiteral("SectionTitle")));
    layout->addStretch();
    if (action) {
        auto* link = new QPushButton(action->first);
        link->setObjectName(QStringLiteral("LinkButton"));
        link->setCursor(Qt::PointingHandCursor);
        auto callback = action->second;
        connect(link, &QPushButton::clicked, this, [callback] {
            if (callback) {
                callback();
            }
        });
        layout->addWidget(link);
    }
}

}  // namespace quorel
