// SPDX-License-Identifier: MIT
#include "core/contrast.h"

#include <algorithm>
#include <cmath>

namespace torakuni {

namespace {

// Undoes the sRGB transfer curve. Channels 0 to 10 take the straight part (10 / 255 is about
// 0.039) and the others the power curve, where 128 gives about 0.216.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  return 0.2126 * Linear(colour.r) + 0.7152 * Linear(colour.g) + 0.0722 * Linear(colour.b);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  // Taking the larger and the smaller luminance makes the order of the arguments irrelevant, and
  // the added 0.05 keeps the divisor above zero on black.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkBackground(Rgb background) {
  // The two ratios cross at a luminance of about 0.179. Mid grey 128 has about 0.216 and so counts
  // as light.
  return ContrastRatio(background, Rgb{255, 255, 255}) > ContrastRatio(background, Rgb{0, 0, 0});
}

Rgb ScoreGreenOn(Rgb background) {
  if (!IsDarkBackground(background)) return kScoreGreen;
  // Lighter and lighter greens: the green channel up to full, then the other
  // two towards white. White itself reads on any dark background.
  for (int green = kScoreGreen.g; green <= 255; ++green) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop. On black, green 128 gives about 4.09 and 136 is the first to pass, with about 4.52.
    const Rgb candidate{0, static_cast<std::uint8_t>(green), 0};
    if (ContrastRatio(candidate, background) >= kReadableContrast) return candidate;
  }
  // Needed when the background's luminance is above about 0.12, where even full green stays under
  // 4.5. The last candidate is white, which reaches at least about 4.58 on a dark background.
  for (int other = 1; other <= 255; ++other) {
    const auto value = static_cast<std::uint8_t>(other);
    const Rgb candidate{value, 255, value};
    if (ContrastRatio(candidate, background) >= kReadableContrast) return candidate;
  }
  return Rgb{255, 255, 255};
}

Rgb ContrastingOn(Rgb colour, Rgb background, double ratio) {
  const int target = IsDarkBackground(background) ? 255 : 0;
  constexpr int kSteps = 64;
  for (int step = 0; step <= kSteps; ++step) {
    const auto mix = [&](std::uint8_t channel) {
      // Multiplied before dividing, as step / kSteps alone would be 0 until the last step. Channel
      // 100 towards 255 at step 32 gives 100 + 4960 / 64 = 177.
      return static_cast<std::uint8_t>(channel + (target - channel) * step / kSteps);
    };
    const Rgb candidate{mix(colour.r), mix(colour.g), mix(colour.b)};
    if (ContrastRatio(candidate, background) >= ratio) return candidate;
  }
  // Arrived at when even pure black or white misses the ratio, so a caller asking for a very high
  // one may get less than it asked for.
  return Rgb{static_cast<std::uint8_t>(target), static_cast<std::uint8_t>(target),
             static_cast<std::uint8_t>(target)};
}

}  // namespace torakuni
