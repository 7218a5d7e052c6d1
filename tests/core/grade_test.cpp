// SPDX-License-Identifier: MIT
#include "core/grade.h"

#include <gtest/gtest.h>

#include <limits>

namespace torakuni {
namespace {

TEST(Percentage, TruncatesTowardZero) {
  struct Case {
    std::int32_t score, nbKanas, percent;
  };
  for (const Case& c :
       {Case{2, 3, 66}, Case{12, 12, 100}, Case{0, 104, 0}, Case{1, 104, 0}, Case{103, 104, 99},
        Case{-1, 3, -33}, Case{5, 0, 0}, Case{5, -2, 0}, Case{2147483647, 1, 2147483647}}) {
    EXPECT_EQ(Percentage(c.score, c.nbKanas), c.percent) << c.score << "/" << c.nbKanas;
  }
}

TEST(ScoreText, PercentageThenCounts) {
  EXPECT_EQ(ScoreText(66, 2, 3), "Score: 66% (2/3)");
  EXPECT_EQ(ScoreText(100, 12, 12), "Score: 100% (12/12)");
}

// Every band from its lower bound: the bound itself gives the band, the value
// just below it the band before. The table is written out here on purpose,
// apart from the one in core, so that a moved bound shows.
TEST(GradeText, EachBandStartsAtItsBoundAndNotOneBelow) {
  struct Band {
    std::int32_t lowest;
    const char* grade;
  };
  const Band bands[] = {
      {7, "14. Epoque Yayoi"},     {14, "13. Epoque Asuka"},    {21, "12. Epoque Hakuhô"},
      {28, "11. Epoque Nara"},     {35, "10. Epoque Heian"},    {42, "9. Epoque Kamakura"},
      {49, "8. Epoque Dynasties"}, {56, "7. Epoque Muromachi"}, {63, "6. Epoque Momoyama"},
      {70, "5. Epoque Edo"},       {77, "4. Epoque Meiji"},     {84, "3. Epoque Taichô"},
      {91, "2. Epoque Shôwa"},     {98, "1. Epoque Heisei"},
  };
  const char* below = "15. Epoque Jômon";
  for (const Band& band : bands) {
    EXPECT_EQ(GradeText(band.lowest - 1), below) << band.lowest - 1;
    EXPECT_EQ(GradeText(band.lowest), band.grade) << band.lowest;
    below = band.grade;
  }

  // The ends, and what lies beyond them.
  struct Case {
    std::int32_t percent;
    const char* grade;
  };
  for (const Case& c : {Case{std::numeric_limits<std::int32_t>::min(), "15. Epoque Jômon"},
                        Case{-5, "15. Epoque Jômon"}, Case{0, "15. Epoque Jômon"},
                        Case{66, "6. Epoque Momoyama"},  // 2 right out of 3
                        Case{99, "1. Epoque Heisei"}, Case{100, "1. Epoque Heisei"},
                        Case{std::numeric_limits<std::int32_t>::max(), "1. Epoque Heisei"}}) {
    EXPECT_EQ(GradeText(c.percent), c.grade) << c.percent;
  }
}

TEST(ResultRow, GivenTextPaddedToFourCharacters) {
  struct Case {
    std::string given, expected, row;
  };
  const Case cases[] = {
      {"ki", "ka", "ki  | ka"},
      {"", "ka", "    | ka"},
      {"shiya", "sha", "shiya| sha"},
      {"chi", "shi", "chi | shi"},
      {"kyoo", "kyo", "kyoo| kyo"},
      {"\xC3\xA9t\xC3\xA9", "te", "\xC3\xA9t\xC3\xA9 | te"},  // three characters, five bytes
      {"\xE3\x81\x8B", "ka", "\xE3\x81\x8B   | ka"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultRow(c.given, c.expected), c.row);
}

}  // namespace
}  // namespace torakuni
