// SPDX-License-Identifier: MIT
#include "core/contrast.h"

#include <gtest/gtest.h>

namespace torakuni {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// The ratio is (lighter + 0.05) / (darker + 0.05), with luminances from 0 to 1. White against
// black gives 1.05 / 0.05 = 21 in either argument order, and a colour against itself gives 1, the
// lowest possible value.
TEST(Contrast, KnownRatios) {
  EXPECT_DOUBLE_EQ(ContrastRatio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(Rgb{53, 53, 53}, Rgb{53, 53, 53}), 1.0);
  EXPECT_NEAR(RelativeLuminance(kScoreGreen), 0.1543, 1e-4);
  // With the luminance checked above, 1.05 / (0.1543 + 0.05) is about 5.14.
  EXPECT_NEAR(ContrastRatio(kScoreGreen, kWhite), 5.14, 0.01);
  // The classic green on a dark grey window is hard to read.
  EXPECT_NEAR(ContrastRatio(kScoreGreen, Rgb{53, 53, 53}), 2.39, 0.01);
  // Green weighs most, blue least.
  EXPECT_GT(RelativeLuminance(Rgb{0, 200, 0}), RelativeLuminance(Rgb{200, 0, 0}));
  EXPECT_GT(RelativeLuminance(Rgb{200, 0, 0}), RelativeLuminance(Rgb{0, 0, 200}));
}

TEST(Contrast, DarkBackgrounds) {
  struct Case {
    Rgb background;
    bool dark;
  };
  // The limit depends on luminance rather than on one channel: grey 110 is dark and grey 128 is
  // not, while a blue of 128 alone is dark because blue weighs so little.
  for (const Case& c :
       {Case{kWhite, false}, Case{Rgb{239, 239, 239}, false}, Case{Rgb{128, 128, 128}, false},
        Case{Rgb{255, 255, 0}, false}, Case{kBlack, true}, Case{Rgb{53, 53, 53}, true},
        Case{Rgb{32, 35, 38}, true}, Case{Rgb{0, 0, 128}, true}, Case{Rgb{110, 110, 110}, true}}) {
    EXPECT_EQ(IsDarkBackground(c.background), c.dark)
        << int{c.background.r} << "," << int{c.background.g} << "," << int{c.background.b};
  }
}

TEST(ScoreGreen, ClassicGreenOnLightBackgrounds) {
  for (const Rgb background :
       {kWhite, Rgb{239, 239, 239}, Rgb{212, 208, 200}, Rgb{128, 128, 128}, Rgb{255, 255, 220}}) {
    // On a background that does not count as dark the classic green comes back unchanged, whatever
    // its contrast there.
    EXPECT_EQ(ScoreGreenOn(background), kScoreGreen);
  }
}

// Every dark background, grey or tinted, gets a green that reads, and no
// lighter than it needs to be.
TEST(ScoreGreen, ReadableGreenOnEveryDarkBackground) {
  int dark = 0;
  for (int grey = 0; grey <= 255; ++grey) {
    for (const int tint : {0, 1, 2, 3}) {
      const auto v = static_cast<std::uint8_t>(grey);
      const auto half = static_cast<std::uint8_t>(grey / 2);
      // Halving two or three of the roles tints the grey: 100 gives {100, 100, 100}, {50, 50,
      // 100}, {100, 50, 50} and {50, 100, 50}.
      const Rgb backgrounds[] = {{v, v, v}, {half, half, v}, {v, half, half}, {half, v, half}};
      const Rgb background = backgrounds[tint];
      if (!IsDarkBackground(background)) continue;
      ++dark;
      const Rgb green = ScoreGreenOn(background);
      SCOPED_TRACE(::testing::Message()
                   << int{background.r} << "," << int{background.g} << "," << int{background.b});
      EXPECT_GE(ContrastRatio(green, background), kReadableContrast);
      // The green is lightened in two stages. The green channel rises first, and only once it is
      // at 255 do red and blue rise, together, so they must stay equal.
      EXPECT_EQ(green.r, green.b);
      EXPECT_GE(green.g, kScoreGreen.g);
      EXPECT_GE(green.g, green.r);
      // One step darker would not read.
      if (green.r > 0) {
        // Here the second stage was reached, so one step darker means lowering red and blue
        // together: {199, 255, 199} is compared with {198, 255, 198}.
        const auto less = static_cast<std::uint8_t>(green.r - 1);
        EXPECT_LT(ContrastRatio(Rgb{less, 255, less}, background), kReadableContrast);
      } else if (green.g > kScoreGreen.g) {
        // Here only the green channel has moved, so {0, 183, 0} is compared with {0, 182, 0}. An
        // unchanged classic green enters neither branch, as it is the darkest one allowed.
        const auto less = static_cast<std::uint8_t>(green.g - 1);
        EXPECT_LT(ContrastRatio(Rgb{0, less, 0}, background), kReadableContrast);
      }
    }
  }
  // Light backgrounds are skipped, so without this count the test would pass even if no background
  // were ever judged dark.
  EXPECT_GT(dark, 200);
}

TEST(ScoreGreen, TypicalDarkWindows) {
  struct Case {
    Rgb background, green;
  };
  // The first three need only a higher green channel; on black, 136 gives a ratio of about 4.52.
  // Grey 110 is too light for pure green to suffice, so red and blue rise to 199 as well.
  for (const Case& c :
       {Case{Rgb{53, 53, 53}, Rgb{0, 183, 0}}, Case{Rgb{32, 35, 38}, Rgb{0, 160, 0}},
        Case{kBlack, Rgb{0, 136, 0}}, Case{Rgb{110, 110, 110}, Rgb{199, 255, 199}}}) {
    EXPECT_EQ(ScoreGreenOn(c.background), c.green);
  }
}

TEST(ContrastTest, ContrastingColoursReachTheirRatioWithTheLeastChange) {
  const struct {
    Rgb colour, background;
    double ratio;
  } cases[] = {
      {Rgb{255, 140, 0}, Rgb{255, 255, 255}, kGraphicContrast},  // orange on white: darkened
      {Rgb{255, 140, 0}, Rgb{255, 255, 255}, kReadableContrast},
      {Rgb{0, 0, 160}, Rgb{30, 30, 30}, kGraphicContrast},       // dark blue on dark: lightened
      {Rgb{0, 0, 0}, Rgb{255, 255, 255}, kReadableContrast},     // already enough: kept
      {Rgb{128, 128, 128}, Rgb{128, 128, 128}, kReadableContrast},
  };
  for (const auto& c : cases) {
    const Rgb result = ContrastingOn(c.colour, c.background, c.ratio);
    EXPECT_GE(ContrastRatio(result, c.background), c.ratio);
    // A colour that already reaches the ratio must come back untouched, as black on white does at
    // 21.
    if (ContrastRatio(c.colour, c.background) >= c.ratio) {
      EXPECT_EQ(result, c.colour);
    } else {
      // One step less would not do: the change is the least that reaches it.
      const int target = IsDarkBackground(c.background) ? 255 : 0;
      // Moves a channel four values back towards the original colour: with now 100, an original of
      // 140 gives 104 and one of 60 gives 96. A channel that never changed stays put.
      const auto back = [&](std::uint8_t now, std::uint8_t from) {
        return static_cast<std::uint8_t>(now + (from > now ? 4 : from < now ? -4 : 0));
      };
      const Rgb lessChanged{back(result.r, c.colour.r), back(result.g, c.colour.g),
                            back(result.b, c.colour.b)};
      // The target is printed on failure only, to show whether the colour was being lightened
      // towards 255 or darkened towards 0.
      EXPECT_LT(ContrastRatio(lessChanged, c.background), c.ratio) << target;
    }
  }
}

}  // namespace
}  // namespace torakuni
