#include "ui/components/search_field.h"

#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QPainter>

namespace quorel {

SearchField::SearchField(const QString& placeholder, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("GlobalSearch"));
    setPlaceholderText(placeholder);
    setClearButtonEnabled(true);
}

void SearchField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(11, (height() - 15) / 2, icons::pixmap(QStringLiteral("search"), quorel::palette().faint, 15));
}

}  // namespace quorel
