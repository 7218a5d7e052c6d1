// SPDX-License-Identifier: MIT
// The record read per kana and alphabet: an answer about ツ says nothing of つ.
#include "core/alphabet_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/quiz_settings.h"
#include "core/record_fold.h"

namespace torakuni {
namespace {

RecordedAnswer Answer(GridCell cell, std::int32_t alphabet, bool right, std::int64_t time) {
  RecordedAnswer answer;
  answer.timeUtc = time;
  answer.row = static_cast<std::uint8_t>(cell.row);
  answer.col = static_cast<std::uint8_t>(cell.col);
  answer.alphabet = alphabet;
  answer.sens = kKanaToRoumaji;
  answer.mode = kFreeMode;
  answer.given = right ? "tsu" : "shi";
  answer.right = right;
  return answer;
}

TEST(AlphabetView, EachAlphabetsKanaIsReadOnItsOwn) {
  const GridCell tsu{3, 2};
  const std::int64_t day = 86'400;
  // つ right on five days in a row; ツ wrong once, today.
  std::vector<RecordedAnswer> answers;
  for (int d = 0; d < 5; ++d) answers.push_back(Answer(tsu, kHiragana, true, 1'000 * day + d * day));
  answers.push_back(Answer(tsu, kKatakana, false, 1'005 * day));
  const AlphabetHistories histories = Fold(RecordFold{}, answers).byAlphabet;
  // Two days after the miss.
  const LocalDayNumber today = LocalDay(1'007 * day + 3600);

  struct Case {
    std::int32_t alphabet;
    bool weak;
    std::optional<double> accuracy;
  } cases[] = {
      {kHiragana, false, 1.0},
      {kKatakana, true, 0.0},
      {kBothAlphabets, true, 0.0},  // the weaker of the two
  };
  for (const Case& c : cases) {
    const std::vector<GridCell> weak = WeakCellsFor(histories, c.alphabet);
    EXPECT_EQ(!weak.empty() && weak.front() == tsu, c.weak) << c.alphabet;
    EXPECT_EQ(RecentAccuracyFor(histories, c.alphabet, tsu), c.accuracy) << c.alphabet;
  }
  // The katakana's miss makes it due within days; the hiragana's run keeps it for later.
  EXPECT_EQ(DueCellsFor(histories, kKatakana, today), std::vector<GridCell>{tsu});
  EXPECT_TRUE(DueCellsFor(histories, kHiragana, today).empty());
  EXPECT_EQ(DueCellsFor(histories, kBothAlphabets, today), std::vector<GridCell>{tsu});
  ASSERT_TRUE(NextDueDayFor(histories, kHiragana));
  EXPECT_GT(*NextDueDayFor(histories, kHiragana), today);
  EXPECT_EQ(HistoryOf(histories, kHiragana, tsu).answers, 5);
  EXPECT_EQ(HistoryOf(histories, kKatakana, tsu).answers, 1);
}

}  // namespace
}  // namespace torakuni
