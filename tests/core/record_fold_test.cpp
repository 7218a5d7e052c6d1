// SPDX-License-Identifier: MIT
#include "core/record_fold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/quiz_settings.h"

namespace torakuni {
namespace {

// Checks that folding recorded answers into a compact RecordFold loses nothing the progress
// figures need. Answers are made by hand or as a forty-day pattern, folded at once or in parts,
// and the result is compared with values worked out directly from the full list. Fold takes an
// earlier fold and further answers, FoldAnswer adds a single one, and ProgressOf reads the figures
// for a given moment. The order of the list matters, since the newest answer is taken to be the
// last.
constexpr std::int64_t kStart = 1'760'000'000;
constexpr std::int64_t kHour = 3600;

// Builds one answer with fields in the order the tests vary them. Quiz 0 stands for an answer
// given outside a quiz. The casts to a byte still let 16 and 8 through, which the test of cells
// outside the grid needs.
RecordedAnswer On(int row, int col, bool right, std::int64_t time,
                  std::int32_t alphabet = kHiragana, std::int64_t quiz = 0) {
  return RecordedAnswer{.timeUtc = time,
                        .row = static_cast<std::uint8_t>(row),
                        .col = static_cast<std::uint8_t>(col),
                        .alphabet = alphabet,
                        .given = right ? "ok" : "x",
                        .right = right,
                        .quiz = quiz};
}

// Forty days of answers on ka and ki, a few a day, right and wrong in a
// pattern that changes over time, in both alphabets, some in quizzes.
std::vector<RecordedAnswer> FortyDays() {
  std::vector<RecordedAnswer> answers;
  for (int day = 0; day < 40; ++day) {
    for (int k = 0; k < 3 + day % 4; ++k) {
      // Answers lie two hours apart and a day has at most six, so the last comes ten hours in and
      // the list stays in time order across days.
      const std::int64_t time = kStart + day * 24 * kHour + k * 2 * kHour;
      // Even k is ka and odd k is ki. On day 1 the sum runs 7, 8, 9, 10, so only the fourth answer
      // is wrong. The quiz id is day + 1 because day 0 would otherwise give 0, which means no
      // quiz.
      answers.push_back(On(1, k % 2, (day * 7 + k) % 5 != 0, time,
                           k % 3 == 0 ? kKatakana : kHiragana, day % 3 == 0 ? day + 1 : 0));
    }
  }
  return answers;
}

// A kana's latest answers given at or before `time`, newest first, as many
// as the tint counts: read straight from every answer.
std::vector<bool> LatestUpTo(const std::vector<RecordedAnswer>& answers, std::int32_t alphabet,
                             int row, int col, std::int64_t time) {
  std::vector<bool> latest;
  // Walks backwards and stops once the window is full, so the result is newest first and may be
  // shorter than the window.
  for (auto a = answers.rbegin(); a != answers.rend() && latest.size() < kTintWindow; ++a)
    if (a->alphabet == alphabet && a->row == row && a->col == col && a->timeUtc <= time)
      latest.push_back(a->right);
  return latest;
}

TEST(RecordFoldTest, FoldedInPartsItIsTheSameAsFoldedAtOnce) {
  const std::vector<RecordedAnswer> all = FortyDays();
  // The cuts at 0 and at the full size leave one part empty, so folding nothing must change
  // nothing. The others split the list after its first answer and a third of the way in.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, all.size() / 3, all.size()}) {
    SCOPED_TRACE(cut);
    const RecordFold first = Fold({}, {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut)});
    const RecordFold then = Fold(first, {all.begin() + static_cast<std::ptrdiff_t>(cut), all.end()});
    EXPECT_EQ(then, Fold({}, all));
  }
}

TEST(RecordFoldTest, TheGridIsTheFoldOfTheHistoriesPerKanaAndPerAlphabet) {
  const std::vector<RecordedAnswer> all = FortyDays();
  const RecordFold fold = Fold({}, all);
  EXPECT_EQ(fold.kana, FoldAnswers(all));
  std::vector<RecordedAnswer> hiragana;
  std::vector<RecordedAnswer> katakana;
  for (const RecordedAnswer& a : all) (a.alphabet == kHiragana ? hiragana : katakana).push_back(a);
  // Both lists must hold answers, or the comparisons below could pass on two empty grids.
  ASSERT_FALSE(hiragana.empty());
  ASSERT_FALSE(katakana.empty());
  EXPECT_EQ(fold.byAlphabet[0], FoldAnswers(hiragana));
  EXPECT_EQ(fold.byAlphabet[1], FoldAnswers(katakana));
  // The two grids must differ, otherwise swapped alphabet indexes would go unnoticed.
  EXPECT_NE(fold.byAlphabet[0], fold.byAlphabet[1]);
}

// The accuracy two weeks ago is told for any moment from the latest answer
// on, though the fold keeps only what that needs.
TEST(RecordFoldTest, TheLatestAnswersTwoWeeksAgoAreThoseOfEveryAnswer) {
  const std::vector<RecordedAnswer> all = FortyDays();
  const RecordFold fold = Fold({}, all);
  EXPECT_LT(fold.latest[0][1][0].size(), all.size() / 2) << "not every answer is kept";
  const std::int64_t latest = all.back().timeUtc;
  // The moments start at the latest answer, where the cutoff still lies among the answers. At 20
  // and 400 days later it lies past all of them, so the newest answers count.
  for (std::int64_t now : {latest, latest + 5 * kHour, latest + 3 * 24 * kHour,
                           latest + 20 * 24 * kHour, latest + 400 * 24 * kHour}) {
    SCOPED_TRACE(now - latest);
    const ProgressRecord record = ProgressOf(fold, {}, now);
    for (const std::int32_t alphabet : {kHiragana, kKatakana})
      for (int col = 0; col < 2; ++col)
        EXPECT_EQ(record.kanaBefore[AlphabetIndex(alphabet)][1][static_cast<std::size_t>(col)],
                  LatestUpTo(all, alphabet, 1, col, now - kChangeSpanSeconds));
  }
}

TEST(RecordFoldTest, QuartersAndQuizzesLatestAnswersAreSummedFromTheAnswers) {
  const std::vector<RecordedAnswer> answers{
      On(0, 0, true, kStart), On(0, 1, false, kStart + 10, kHiragana, 7),
      On(0, 0, true, kStart + 900, kKatakana, 7), On(0, 0, false, kStart - 900 * 3),  // clock set back
      On(2, 0, true, kStart + 950, kHiragana, 8)};
  const RecordFold fold = Fold({}, answers);
  // The start is 500 seconds into its quarter of an hour, so 10 seconds later is still the same
  // quarter, while 900 and 950 seconds later both fall in the next.
  const std::int64_t slot = kStart / 900;
  // Each entry is the quarter, its answers and how many were right. The answer from three quarters
  // earlier came fourth in the list, yet its quarter must be sorted to the front.
  const std::vector<AnswerSlot> expected{
      {slot - 3, 1, 0}, {slot, 2, 1}, {slot + 1, 2, 2}};
  EXPECT_EQ(fold.quarters, expected);
  std::vector<RecordedQuiz> quizzes(3);
  quizzes[0].id = 7;
  quizzes[1].id = 8;
  quizzes[2].id = 9;  // no answer
  const ProgressRecord record = ProgressOf(fold, quizzes, kStart + 1000);
  EXPECT_EQ(record.quizzes[0].lastAnswerUtc, kStart + 900);
  EXPECT_EQ(record.quizzes[1].lastAnswerUtc, kStart + 950);
  // A quiz without answers reports 0, not a time borrowed from another quiz.
  EXPECT_EQ(record.quizzes[2].lastAnswerUtc, 0);
}

// A drawing is an answer about its kana in its alphabet, which the tint,
// the days and the look-alikes take into account, told apart in its counts.
TEST(RecordFoldTest, ADrawingIsAnAnswerOfItsKanaToldApart) {
  const GridCell shi = *CellOfRoumaji("shi");
  const GridCell tsu = *CellOfRoumaji("tsu");
  const auto drawn = [](GridCell cell, std::int32_t alphabet, const char* read, bool right,
                        std::int64_t time) {
    RecordedAnswer a = On(cell.row, cell.col, right, time, alphabet);
    // This direction is what marks the answer as a drawing. The given text then holds the
    // character that was read from it.
    a.sens = kWritten;
    a.given = read;
    return a;
  };
  std::vector<RecordedAnswer> answers{
      On(shi.row, shi.col, true, kStart, kKatakana),
      On(shi.row, shi.col, true, kStart + kHour, kKatakana),
      drawn(shi, kKatakana, "ツ", false, kStart + 30 * kHour),  // a look-alike drawn
      drawn(shi, kKatakana, "シ", true, kStart + 31 * kHour),
      drawn(shi, kKatakana, "?", false, kStart + 32 * kHour),   // nothing read
      drawn(tsu, kHiragana, "ツ", false, kStart + 33 * kHour),  // the other alphabet's
  };
  const RecordFold fold = Fold({}, answers);
  const auto at = [](const HistoryGrid& grid, GridCell cell) -> const KanaHistory& {
    return grid[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.col)];
  };
  const KanaHistory& katakana = at(fold.byAlphabet[1], shi);
  EXPECT_EQ(katakana.answers, 5);
  EXPECT_EQ(katakana.wrong, 2);
  EXPECT_EQ(katakana.written, 3);
  EXPECT_EQ(katakana.writtenWrong, 2);
  // Newest first: the unread drawing, the right one, the look-alike, then the two right answers
  // that were not drawn. Drawings and other answers share one sequence.
  EXPECT_EQ(katakana.recent, (std::vector<bool>{false, true, false, true, true}));
  EXPECT_EQ(katakana.days.size(), 2u) << "the drawings' day is a day practised";
  // Two drawings were wrong but only one counts as a slip: ツ names another kana of the same
  // alphabet, while the unread one names none.
  EXPECT_EQ(katakana.slips, 1);
  EXPECT_EQ(katakana.lastSlip, (LookAlikeSlip{tsu, kKatakana}));
  EXPECT_FALSE(at(fold.byAlphabet[0], shi).Answered()) << "ツ drawn says nothing of し";
  const KanaHistory& hiraganaTsu = at(fold.byAlphabet[0], tsu);
  EXPECT_EQ(hiraganaTsu.written, 1);
  EXPECT_EQ(hiraganaTsu.slips, 0) << "a katakana drawn is no hiragana look-alike";
  // The grid over both alphabets counts the drawings as well.
  EXPECT_EQ(at(fold.kana, shi).written, 3);
}

TEST(RecordFoldTest, AnAnswerOutsideTheGridChangesNothing) {
  RecordFold fold = Fold({}, {On(1, 0, true, kStart)});
  const RecordFold before = fold;
  // Rows end at 15 and columns at 7, so these are the first values outside on each axis. The whole
  // fold is compared, so such an answer may not even count in the quarters.
  FoldAnswer(fold, On(16, 0, true, kStart + 1));
  FoldAnswer(fold, On(0, 8, false, kStart + 2));
  EXPECT_EQ(fold, before);
}

}  // namespace
}  // namespace torakuni
