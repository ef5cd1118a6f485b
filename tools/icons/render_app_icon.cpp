// Renders resources/icons/quorel-library.svg to PNGs of the window-icon sizes; ImageMagick then packs them:
//   render_app_icon resources/icons/quorel-library.svg /tmp/icon && \
//   convert /tmp/icon-{16,20,24,32,40,48,64,128,256}.png resources/icons/QuorelLibrary.ico
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        return 1;
    }
    for (int size : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter);
        painter.end();
        if (!image.save(QStringLiteral("%1-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size))) {
            return 1;
        }
    }
    return 0;
}
