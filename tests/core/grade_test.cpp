// SPDX-License-Identifier: MIT
#include "core/grade.h"

#include <gtest/gtest.h>

namespace torakuni {
namespace {

TEST(Percentage, TruncatesTowardZero) {
  struct Case {
    std::int32_t score, nbKanas, percent;
  };
  for (const Case& c : {Case{2, 3, 66}, Case{12, 12, 100}, Case{0, 104, 0}, Case{1, 104, 0},
                        Case{103, 104, 99}, Case{-1, 3, -33}, Case{5, 0, 0}, Case{5, -2, 0},
                        Case{2147483647, 1, 2147483647}}) {
    EXPECT_EQ(Percentage(c.score, c.nbKanas), c.percent) << c.score << "/" << c.nbKanas;
  }
}

TEST(ScoreText, PercentageThenCounts) {
  EXPECT_EQ(ScoreText(66, 2, 3), "Score: 66% (2/3)");
  EXPECT_EQ(ScoreText(100, 12, 12), "Score: 100% (12/12)");
}

TEST(GradeText, ThresholdsAreMultiplesOfSeven) {
  struct Case {
    std::int32_t percent;
    const char* grade;
  };
  for (const Case& c : {Case{-5, "15. Epoque Jômon"}, Case{0, "15. Epoque Jômon"},
                        Case{6, "15. Epoque Jômon"}, Case{7, "14. Epoque Yayoi"},
                        Case{14, "13. Epoque Asuka"}, Case{21, "12. Epoque Hakuhô"},
                        Case{28, "11. Epoque Nara"}, Case{35, "10. Epoque Heian"},
                        Case{42, "9. Epoque Kamakura"}, Case{49, "8. Epoque Dynasties"},
                        Case{56, "7. Epoque Muromachi"}, Case{66, "6. Epoque Momoyama"},
                        Case{69, "6. Epoque Momoyama"}, Case{70, "5. Epoque Edo"},
                        Case{77, "4. Epoque Meiji"}, Case{84, "3. Epoque Taichô"},
                        Case{97, "2. Epoque Shôwa"}, Case{98, "1. Epoque Heisei"},
                        Case{100, "1. Epoque Heisei"}}) {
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
