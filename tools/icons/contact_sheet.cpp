// Renders every icon at 16, 18 and 34 pixels (and a large proof) in both themes into one PNG, for review.
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QApplication>
#include <QPainter>

using namespace quorel;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("contact_sheet.png");
    const int big = argc > 2 ? atoi(argv[2]) : 64;
    const int cols = 6, cell_w = 90 + big + 60, cell_h = std::max(big, 34) + 26;
    const int rows = (int(icons::STROKE_ICONS.size()) + cols - 1) / cols;
    QImage sheet(cols * cell_w * 2, rows * cell_h, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (int t = 0; t < 2; ++t) {
        const Palette& p = t == 0 ? DARK : LIGHT;
        painter.fillRect(QRect(t * cols * cell_w, 0, cols * cell_w, rows * cell_h), QColor(p.canvas));
        for (int i = 0; i < int(icons::STROKE_ICONS.size()); ++i) {
            const QString name =
                QString::fromUtf8(icons::STROKE_ICONS[i].name.data(), icons::STROKE_ICONS[i].name.size());
            const int x = t * cols * cell_w + (i % cols) * cell_w + 6, y = (i / cols) * cell_h + 4;
            painter.drawPixmap(x, y, icons::pixmap(name, p.muted, 16));
            painter.drawPixmap(x + 22, y, icons::pixmap(name, p.text, 18));
            painter.drawPixmap(x + 46, y, icons::pixmap(name, p.faint, 34));
            painter.drawPixmap(x + 86, y, icons::pixmap(name, p.accent, big));
            painter.setPen(QColor(p.muted));
            QFont f = painter.font();
            f.setPixelSize(11);
            painter.setFont(f);
            painter.drawText(x, y + cell_h - 8, name);
        }
    }
    painter.end();
    return sheet.save(out) ? 0 : 1;
}
