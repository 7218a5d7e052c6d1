// SPDX-License-Identifier: MIT
#pragma once
// Colour contrast as screen readers and accessibility checkers measure it:
// relative luminance of sRGB colours and the ratio between two of them.

#include <cstdint>

namespace torakuni {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Relative luminance, 0 (black) to 1 (white).
double RelativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(Rgb a, Rgb b);
// Whether light text reads better than dark text on this background.
bool IsDarkBackground(Rgb background);

// The ratio that normal-sized text needs to stay readable.
inline constexpr double kReadableContrast = 4.5;
// The ratio that lines and marks of a chart need against their background.
inline constexpr double kGraphicContrast = 3.0;

// The colour itself when it reaches `ratio` against the background; else the
// first blend of it towards black (on a light background) or white (on a
// dark one) that does, in steps of 1/64.
Rgb ContrastingOn(Rgb colour, Rgb background, double ratio);

// The page score's classic green.
inline constexpr Rgb kScoreGreen{0, 128, 0};

// The page score's colour on a background: the classic green on a light one;
// on a dark one, the least light green that reaches kReadableContrast.
Rgb ScoreGreenOn(Rgb background);

}  // namespace torakuni
