// SPDX-License-Identifier: MIT
#pragma once
// Drawings of the kana as hands make them, from the stroke templates: each
// drawing the template moved, scaled, slanted, turned and wobbled, its
// strokes drawn at an uneven speed (so with uneven numbers of points), on a
// square canvas. The writing benchmark reads them, and the kana model is
// trained on others (another seed).

#include <cstdint>
#include <random>
#include <string_view>

#include "core/kana_writing.h"

namespace torakuni::bench {

// How far a drawing strays from its template; 0: the plain template,
// scaled to the canvas.
struct Hand {
  double size = 0.15;      // the drawing's side: 1 - size .. 1 of the canvas's
  double shift = 0.08;     // its centre moved by up to this share of the side
  double slant = 0.15;     // horizontal shear, up to this much
  double turn = 0.07;      // rotation, up to this many radians
  double wobble = 2.5;     // slow sideways drift of a stroke, template units
  double jitter = 0.6;     // noise of each point, template units
  int fewestPoints = 8;    // points per stroke: from this ...
  int mostPoints = 40;     // ... to this
};

inline constexpr Hand kPlainHand{0, 0, 0, 0, 0, 0, 20, 20};

// A drawing of `shape` on a canvas `side` wide.
InkDrawing Draw(const InkDrawing& shape, const Hand& hand, double side, std::mt19937& random);

// The kana the model knows: every kana of the grid written in one box, in
// both alphabets (the voiced ones too; the small ones are the large ones).
std::vector<std::string> ModelKana();

}  // namespace torakuni::bench
