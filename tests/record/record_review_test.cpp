// SPDX-License-Identifier: MIT
// What the review needs from the record: each kana's days answered and its
// confusions with look-alikes, read back from a real SQLite file as the
// answers folded in memory give them.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/memory_model.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/core/temp_folder.h"

namespace torakuni {
namespace {

class RecordReviewTest : public testing::TempFolderTest {
 protected:
  std::string RecordPath() const { return Path("torakuni.sqlite"); }
};

// Answers over 40 days, several a day, some naming look-alikes.
std::vector<RecordedAnswer> AnswersOverDays() {
  std::mt19937 engine(11);
  const std::vector<std::string> givens{"shi", "tsu", "so", "n", "no", "sa", ""};
  std::vector<RecordedAnswer> answers;
  for (int day = 0; day < 40; ++day) {
    for (int i = 0; i < 30; ++i) {
      RecordedAnswer a;
      a.timeUtc = 1'765'000'000 + day * 86'400 + i * 1'000;
      a.row = static_cast<std::uint8_t>(engine() % 16);
      a.col = static_cast<std::uint8_t>(engine() % 8);
      a.alphabet = engine() % 2 == 0 ? kHiragana : kKatakana;
      a.given = givens[engine() % givens.size()];
      a.right = engine() % 4 != 0;
      answers.push_back(a);
    }
  }
  // And one sure confusion: ツ answered "shi".
  RecordedAnswer slip;
  slip.timeUtc = 1'765'000'000 + 41 * 86'400;
  slip.row = 3;
  slip.col = 2;
  slip.alphabet = kKatakana;
  slip.given = "shi";
  answers.push_back(slip);
  return answers;
}

TEST_F(RecordReviewTest, DaysAndSlipsReadBackAsFolded) {
  const std::vector<RecordedAnswer> answers = AnswersOverDays();
  {
    RecordStore store(RecordPath());
    store.Append(std::vector<RecordedAnswer>(answers.begin(), answers.begin() + 500));
    store.Append(std::vector<RecordedAnswer>(answers.begin() + 500, answers.end()));
  }
  RecordStore store(RecordPath());
  const HistoryGrid read = store.LoadHistory();
  EXPECT_EQ(read, FoldAnswers(answers));
  const KanaHistory& tsu = read[3][2];
  EXPECT_GE(tsu.slips, 1);
  EXPECT_EQ(tsu.lastSlip, (LookAlikeSlip{{2, 1}, kKatakana}));
  EXPECT_GT(tsu.days.size(), 5u);
  // And the recorder gives the same grid, with answers waiting in memory folded after.
  AnswerRecorder recorder(RecordPath());
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.History(), read);
}

// Answers stamped by a clock set wrong, read back by the program: one two
// years ahead counts as given now and the wrong answers after it still make
// the kana due; stamps at the ends of the range show sane dates and counts.
TEST_F(RecordReviewTest, AClockSetWrongNeitherSuspendsAReviewNorShowsAbsurdDates) {
  const std::int64_t now = NowUtc();
  constexpr std::int64_t kDay = 86'400;
  const auto answer = [](int row, std::int64_t time, bool right) {
    RecordedAnswer a;
    a.timeUtc = time;
    a.row = static_cast<std::uint8_t>(row);
    a.col = 1;
    a.alphabet = kHiragana;
    a.given = right ? "ki" : "ka";
    a.right = right;
    return a;
  };
  RecordStore(RecordPath())
      .Append({answer(1, now - 4 * kDay, true), answer(1, now - 3 * kDay, true),
               answer(1, now - 2 * kDay, true), answer(1, now + 730 * kDay, true),
               answer(1, now - kDay, false), answer(1, now - 60, false),
               answer(2, std::numeric_limits<std::int64_t>::max(), true),
               answer(3, std::numeric_limits<std::int64_t>::min(), false)});
  AnswerRecorder recorder(RecordPath());
  ASSERT_TRUE(recorder.Settle());
  const HistoryGrid grid = recorder.History();
  const std::int64_t later = NowUtc();
  const LocalDayNumber today = LocalDay(later);
  for (int row : {1, 2, 3}) {
    SCOPED_TRACE(row);
    const KanaHistory& kana = grid[static_cast<std::size_t>(row)][1];
    EXPECT_EQ(kana.answers, row == 1 ? 6 : 1);
    EXPECT_GE(kana.lastTimeUtc, 0);
    EXPECT_LE(kana.lastTimeUtc, later);
    const std::optional<LocalDayNumber> due = DueDay(MemoryOf(kana.days));
    ASSERT_TRUE(due.has_value());
    EXPECT_LE(*due, today + 10) << DueText(MemoryOf(kana.days), today);
  }
}

}  // namespace
}  // namespace torakuni
