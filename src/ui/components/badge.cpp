#include "ui/components/badge.h"

#include "ui/components/kit.h"

namespace quorel {

Badge::Badge(const QString& text, const QString& tone, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set_tone(tone);
}

void Badge::set_tone(const QString& tone) {
    tone_ = tone;
    const ToneColors colors = tone_colors(tone);
    setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 9px; "
                                 "padding: 2px 9px; font-size: 8pt; font-weight: 600;")
                      .arg(colors.foreground, colors.background, colors.border));
}

}  // namespace quorel
