// SPDX-License-Identifier: MIT
// Build-time tool: renders the SVG icon into square PNG files, one per size.
//   torakuni_render_icon <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/torakuni.png, the hicolor layout.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

bool Render(QSvgRenderer& svg, const QString& folder, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
  // Quality 0 is the strongest compression; no text or time chunks, so the
  // same bytes on every build.
  return QDir().mkpath(dir) && image.save(dir + QStringLiteral("/torakuni.png"), "PNG", 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s icon.svg output-folder size...\n", argv[0]);
    return EXIT_FAILURE;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return EXIT_FAILURE;
  }
  const QString folder = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || !Render(svg, folder, size)) {
      std::fprintf(stderr, "%s: cannot write the %s px icon into %s\n", argv[0], argv[i], argv[2]);
      return EXIT_FAILURE;
    }
  }
  return EXIT_SUCCESS;
}
