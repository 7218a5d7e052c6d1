// SPDX-License-Identifier: MIT
// What the review needs from the record: each kana's days answered and its
// confusions with look-alikes, read back from a real SQLite file as the
// answers folded in memory give them.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace torakuni
