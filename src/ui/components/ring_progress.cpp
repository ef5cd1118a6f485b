#include "ui/components/ring_progress.h"

#include "ui/theme/palette.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace quorel {

RingProgress::RingProgress(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
    setMinimumSize(118, 118);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RingProgress::set_progress(int value, int maximum) {
    value_ = std::max(0, value);
    maximum_ = std::max(0, maximum);
    setToolTip(QStringLiteral("%1 of %2").arg(value_).arg(maximum_));
    update();
}

QSize RingProgress::sizeHint() const { return QSize(118, caption_.isEmpty() ? 118 : 136); }

double RingProgress::fraction() const { return maximum_ == 0 ? 0.0 : double(value_) / double(maximum_); }

QString RingProgress::percent_text() const {
    // nearbyint rounds halves to the even neighbour (the default rounding mode), so 12.5 shows as 12.
    return QString::number(static_cast<long long>(std::nearbyint(fraction() * 100.0))) + QLatin1Char('%');
}

void RingProgress::paintEvent(QPaintEvent*) {
    const Palette& p = quorel::palette();
    const double part = fraction();
    const int side = std::min(width(), height());
    const int inset = 9;
    const QRect box((width() - side) / 2 + inset, inset, side - 2 * inset, side - 2 * inset);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(p.raised_alt), 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(box);
    if (part > 0) {
        painter.setPen(QPen(QColor(p.accent), 9, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(box, 1440, -static_cast<int>(5760 * part));
    }

    QFont number(DISPLAY_FONT.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')).trimmed(), 15, QFont::Bold);
    painter.setFont(number);
    painter.setPen(QColor(p.text));
    painter.drawText(box, Qt::AlignCenter, percent_text());

    if (!caption_.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(8);
        painter.setFont(small);
        painter.setPen(QColor(p.muted));
        painter.drawText(QRect(0, height() - 16, width(), 14), Qt::AlignCenter, caption_);
    }
}

}  // namespace quorel
