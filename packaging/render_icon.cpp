// SPDX-License-Identifier: MIT
// Build-time tool: renders the SVG icon into square PNG files, one per size.
//   torakuni_render_icon <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/torakuni.png, the hicolor layout,
// and <output folder>/torakuni.ico holding the sizes up to 256 (what Windows
// shows for the program in its file manager and task bar).

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QSaveFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

// The largest picture an icon file holds (its directory keeps sizes in a byte).
constexpr int kLargestIcoSide = 256;

struct Picture {
  int side = 0;
  QByteArray png;
};

// Renders one size into `png`, and into its file of the hicolor layout.
bool Render(QSvgRenderer& svg, const QString& folder, int size, QByteArray& png) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  // Quality 0 is the strongest compression; no text or time chunks, so the
  // same bytes on every build.
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", 0)) return false;
  const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
  QSaveFile file(dir + QStringLiteral("/torakuni.png"));
  return QDir().mkpath(dir) && file.open(QIODevice::WriteOnly) && file.write(png) == png.size() &&
         file.commit();
}

void AppendLittleEndian(QByteArray& bytes, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// An icon file whose pictures are PNG streams (read by Windows since Vista):
// a header, one directory entry per picture, then the pictures.
bool WriteIco(const QString& path, const QList<Picture>& pictures) {
  QByteArray ico;
  AppendLittleEndian(ico, 0, 2);  // reserved
  AppendLittleEndian(ico, 1, 2);  // an icon, not a cursor
  AppendLittleEndian(ico, static_cast<quint32>(pictures.size()), 2);
  auto offset = static_cast<quint32>(6 + 16 * pictures.size());
  for (const Picture& picture : pictures) {
    const auto side = static_cast<quint32>(picture.side == kLargestIcoSide ? 0 : picture.side);
    AppendLittleEndian(ico, side, 1);  // width, 0 for 256
    AppendLittleEndian(ico, side, 1);  // height
    AppendLittleEndian(ico, 0, 1);     // no palette
    AppendLittleEndian(ico, 0, 1);     // reserved
    AppendLittleEndian(ico, 1, 2);     // planes
    AppendLittleEndian(ico, 32, 2);    // bits per pixel
    AppendLittleEndian(ico, static_cast<quint32>(picture.png.size()), 4);
    AppendLittleEndian(ico, offset, 4);
    offset += static_cast<quint32>(picture.png.size());
  }
  for (const Picture& picture : pictures) ico.append(picture.png);
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size() && file.commit();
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
  QList<Picture> forIco;
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    QByteArray png;
    if (size <= 0 || !Render(svg, folder, size, png)) {
      std::fprintf(stderr, "%s: cannot write the %s px icon into %s\n", argv[0], argv[i], argv[2]);
      return EXIT_FAILURE;
    }
    if (size <= kLargestIcoSide) forIco.append({size, png});
  }
  if (!WriteIco(folder + QStringLiteral("/torakuni.ico"), forIco)) {
    std::fprintf(stderr, "%s: cannot write torakuni.ico into %s\n", argv[0], argv[2]);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
