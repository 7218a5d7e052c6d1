// SPDX-License-Identifier: MIT
// The sheet that checks the stroke templates by eye (tests/data/kana_templates.png):
// for each plain kana, the KanjiStrokeOrders face's picture with its
// numbered strokes, and beside it the template of core/kana_writing.cpp,
// each stroke numbered at its start, a dot where it starts and its width
// thinning towards its end.
//   writing_sheet OUTPUT.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "core/kana_writing.h"

int main(int argc, char** argv) {
  // Fonts and text painting need a QGuiApplication, so it comes first. It also takes Qt's own
  // options, such as -platform, out of argc and argv, which leaves the output path at argv[1].
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: writing_sheet OUTPUT.png\n");
    return 2;
  }
  std::vector<std::string> kana;
  for (bool katakana : {false, true})
    for (int row = 0; row <= 10; ++row)
      for (int col = 0; col < 5; ++col) {
        const std::string one = torakuni::KanaUtf8(row, col, katakana);
        if (!one.empty()) kana.push_back(one);
      }
  constexpr int kCell = 110;
  constexpr int kPerRow = 6;
  // Rounds up, so that a last line that is not full still gets its height: 13 kana need (13 + 5) /
  // 6 = 3 lines.
  const int rows = (static_cast<int>(kana.size()) + kPerRow - 1) / kPerRow;
  QImage sheet(kPerRow * 2 * kCell, rows * kCell, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont face(QStringLiteral("KanjiStrokeOrders"));
  face.setPixelSize(kCell * 85 / 100);
  QFont numbers;
  numbers.setPixelSize(11);
  for (std::size_t i = 0; i < kana.size(); ++i) {
    const int x = static_cast<int>(i % kPerRow) * 2 * kCell;
    const int y = static_cast<int>(i / kPerRow) * kCell;
    painter.setPen(QColor(200, 200, 200));
    painter.drawRect(x, y, 2 * kCell - 1, kCell - 1);
    painter.setFont(face);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, kCell, kCell), Qt::AlignCenter, QString::fromStdString(kana[i]));
    const torakuni::InkDrawing shape = *torakuni::KanaTemplate(kana[i]);
    // The template fills 100 of the cell's 110 pixels; the 5 added in `at` centre it, and kCell
    // moves it into the right-hand cell.
    const double scale = (kCell - 10) / torakuni::kTemplateSide;
    auto at = [&](torakuni::InkPoint p) { return QPointF(x + kCell + 5 + p.x * scale, y + 5 + p.y * scale); };
    for (std::size_t s = 0; s < shape.size(); ++s) {
      const torakuni::InkStroke& stroke = shape[s];
      for (std::size_t k = 1; k < stroke.size(); ++k) {
        // In a stroke of 10 points the width goes from 4.65 at k = 1 down to 1.85 at k = 9. A
        // stroke of one point draws no segment, only its dot.
        const double width = 5.0 - 3.5 * static_cast<double>(k) / static_cast<double>(stroke.size());
        painter.setPen(QPen(QColor(20, 60, 160), width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(stroke[k - 1]), at(stroke[k]));
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(200, 30, 30));
      painter.drawEllipse(at(stroke.front()), 3, 3);
      // Without this reset the red brush would also fill the next kana's frame.
      painter.setBrush(Qt::NoBrush);
      painter.setFont(numbers);
      painter.setPen(QColor(200, 30, 30));
      painter.drawText(at(stroke.front()) + QPointF(-12, -3), QString::number(s + 1));
    }
  }
  painter.end();
  return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
