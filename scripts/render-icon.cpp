// Renders an SVG icon into a square PNG with Qt's SVG renderer (used for the 256 px
// icon in data/icons, which the desktop shows where it does not scale SVG icons):
//   g++ -std=c++20 -fPIC scripts/render-icon.cpp -o /tmp/render-icon \
//       $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
//   QT_QPA_PLATFORM=offscreen /tmp/render-icon src/app/resources/icons/app.svg \
//       data/icons/kq-workshop-256.png 256
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render-icon IN.svg OUT.png SIZE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const int size = std::atoi(argv[3]);
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid() || size < 1)
    return 1;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
