// SPDX-License-Identifier: MIT
#include "bench/handwriting_sim.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace torakuni::bench {

// One seeded generator feeds everything in a fixed order: placement once per drawing, then count,
// speed and wobble per stroke, then jitter per point. Adding or reordering a draw changes every
// later value for the same seed.
InkDrawing Draw(const InkDrawing& shape, const Hand& hand, double side, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // The random term runs from 0 to 1, so a size of 0.15 gives a scale from 0.68 to 0.8 of the
  // canvas side.
  const double scale = (1 - hand.size * (unit(random) + 1) / 2) * 0.8;
  const double cx = 0.5 + hand.shift * unit(random);
  const double cy = 0.5 + hand.shift * unit(random);
  const double slant = hand.slant * unit(random);
  const double turn = hand.turn * unit(random);
  const double c = std::cos(turn), s = std::sin(turn);
  auto place = [&](InkPoint p) {
    double x = (p.x - kTemplateSide / 2) / kTemplateSide;
    double y = (p.y - kTemplateSide / 2) / kTemplateSide;
    // Coordinates are centred on zero here, so the shear and the rotation leave the centre in
    // place.
    x += slant * y;
    const double rx = c * x - s * y, ry = s * x + c * y;
    return InkPoint{(cx + rx * scale) * side, (cy + ry * scale) * side};
  };
  InkDrawing drawing;
  std::uniform_int_distribution<int> points(hand.fewestPoints, hand.mostPoints);
  for (const InkStroke& stroke : shape) {
    // Lengths along the template stroke.
    std::vector<double> along(stroke.size(), 0);
    for (std::size_t i = 1; i < stroke.size(); ++i)
      along[i] = along[i - 1] + std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
    // Needs a stroke of at least one point; a single point gives length 0 and skips the
    // interpolation below.
    const double length = along.back();
    const int count = points(random);
    // Uneven speed: a hand slows at the ends, one more than the other.
    const double ease = 0.35 * unit(random);
    const double phase = std::numbers::pi * unit(random);
    const double wobble = hand.wobble * unit(random);
    InkStroke out;
    std::size_t segment = 1;
    for (int k = 0; k < count; ++k) {
      double t = count > 1 ? static_cast<double>(k) / (count - 1) : 0;
      // Keeps both ends fixed and, with ease within 0.35 of zero, never runs backwards: ease 0.35
      // moves t from 0.5 to 0.5875. The forward-only segment search relies on that.
      t = t + ease * t * (1 - t);
      const double at = t * length;
      while (segment + 1 < stroke.size() && along[segment] < at) ++segment;
      InkPoint p = stroke.front();
      double nx = 0, ny = 0;
      if (stroke.size() > 1 && length > 0) {
        const double span = along[segment] - along[segment - 1];
        const double u = span > 0 ? std::clamp((at - along[segment - 1]) / span, 0.0, 1.0) : 0.0;
        const InkPoint& a = stroke[segment - 1];
        const InkPoint& b = stroke[segment];
        p = {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
        // The floor avoids dividing by zero when two neighbouring template points coincide.
        const double d = std::max(std::hypot(b.x - a.x, b.y - a.y), 1e-9);
        nx = -(b.y - a.y) / d;
        ny = (b.x - a.x) / d;
      }
      const double drift = wobble * std::sin(std::numbers::pi * t * 2 + phase);
      p.x += nx * drift + hand.jitter * unit(random);
      p.y += ny * drift + hand.jitter * unit(random);
      // Drift and jitter are in template units, so they are added before place() scales to the
      // canvas.
      out.push_back(place(p));
    }
    drawing.push_back(std::move(out));
  }
  return drawing;
}

std::vector<std::string> ModelKana() {
  std::set<std::string> seen;
  std::vector<std::string> kana;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      for (bool katakana : {false, true})
        for (const std::string& one : KanaToWrite({row, col}, katakana)) {
          const std::string large = KanaCandidates({{one, 0}}).front().text;
          // ヘ, ベ and ペ are へ, べ and ぺ.
          if (katakana && SameShapeInBothAlphabets(large)) continue;
          // The set drops repeats, while the vector keeps first-seen order: by row, column, then
          // hiragana before katakana.
          if (seen.insert(large).second) kana.push_back(large);
        }
  return kana;
}

}  // namespace torakuni::bench
