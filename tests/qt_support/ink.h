// SPDX-License-Identifier: MIT
#pragma once
// A kana's stroke template as a hand would draw it on the writing window's
// canvas: each stroke as a run of points a few pixels apart, in the canvas's
// own coordinates, the kana in the middle 70 % of the square.

#include <QPointF>
#include <QVector>
#include <string>

#include "core/kana_writing.h"

namespace torakuni::testing {

inline QVector<QVector<QPointF>> CanvasStrokes(const std::string& kana, int side) {
  const double scale = side * 0.7 / kTemplateSide;
  const double offset = side * 0.15;
  auto place = [&](InkPoint p) { return QPointF(p.x * scale + offset, p.y * scale + offset); };
  QVector<QVector<QPointF>> strokes;
  const InkDrawing shape = *KanaTemplate(kana);
  for (const InkStroke& stroke : shape) {
    QVector<QPointF> points{place(stroke.front())};
    for (std::size_t i = 1; i < stroke.size(); ++i)
      for (int step = 1; step <= 8; ++step) {
        const InkPoint a = stroke[i - 1], b = stroke[i];
        points.push_back(place({a.x + (b.x - a.x) * step / 8, a.y + (b.y - a.y) * step / 8}));
      }
    strokes.push_back(points);
  }
  return strokes;
}

}  // namespace torakuni::testing
