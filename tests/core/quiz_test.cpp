// SPDX-License-Identifier: MIT
#include "core/quiz.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/quiz_settings.h"
#include "tests/support/kana.h"
#include "tests/support/scripted_random.h"

namespace torakuni {
namespace {

using testing::FullGrid;
using testing::GridWith;
using testing::ScriptedRandom;
using Pair = std::array<std::uint8_t, 2>;

// Checks how quizzes are drawn, how long a question lasts and which text an answer shows, on grids
// built in memory. Scripted drawing tests feed DrawQuiz known numbers and check that the script is
// used up exactly, so they fix the order of its random calls. Seeded ones check rules that hold
// whatever numbers come. DrawQuiz leaves its result in two places, the returned items and the
// drawn flags in the grid, and several tests compare both. Adding, dropping or moving a random
// call breaks the scripted tests even if the resulting quiz is still valid.
QuizSettings Settings(std::int32_t alphabet, std::int32_t sens, std::int32_t nbKanas) {
  QuizSettings s;
  s.Alphabet = alphabet;
  s.Sens = sens;
  s.Aff = 1;
  s.NbKanas = nbKanas;
  return s;
}

// Gathers the flagged cells as a set of (row, column), so a comparison ignores the order of the
// questions and also catches a flag that should not be there.
std::set<std::pair<int, int>> DrawnCells(const KanaGrid& grid) {
  std::set<std::pair<int, int>> drawn;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (CellAt(grid, r, c).drawn != 0) drawn.insert({r, c});
  return drawn;
}

TEST(ItemSecondsFor, ByLevelAndDirection) {
  struct Case {
    std::int32_t sens, niveau, seconds;
  };
  // The last three cases fix the fallbacks: directions 0 and 12 take the kana-to-roumaji times,
  // and levels 0 and 99 take the hard time. So 12 with level 0 gives 6, and roumaji-to-kana with
  // level 99 gives 3.
  for (const Case& c : {Case{kKanaToRoumaji, kEasy, 7}, Case{kKanaToRoumaji, kHard, 6},
                        Case{kRoumajiToKana, kEasy, 4}, Case{kRoumajiToKana, kHard, 3},
                        Case{0, kEasy, 7}, Case{12, 0, 6}, Case{kRoumajiToKana, 99, 3}}) {
    QuizSettings s;
    s.Sens = c.sens;
    s.Niveau = c.niveau;
    EXPECT_EQ(ItemSecondsFor(s), c.seconds) << "Sens " << c.sens << " Niveau " << c.niveau;
  }
}

// Rejections (unselected, selected without kana, already drawn) draw again,
// row first; with both alphabets one Below(2) follows each accepted pair.
TEST(DrawQuiz, KanaToRoumajiBothAlphabetsFollowsTheScript) {
  KanaGrid grid = GridWith({{0, 0}, {0, 1}, {1, 0}, {7, 1}});
  // This cell is not selected, so it cannot be drawn here. Its flag can only vanish if DrawQuiz
  // clears the whole grid first, which the final DrawnCells check relies on.
  grid[15][7].drawn = 1;  // left over from an earlier quiz
  ScriptedRandom random({0, 2,  // u: not selected
                         7, 1,  // selected but no kana
                         1, 0,  // ka
                         1,     // hiragana
                         1, 0,  // ka again: already drawn
                         0, 1,  // i
                         0});   // katakana
  const auto items = DrawQuiz(grid, Settings(kBothAlphabets, kKanaToRoumaji, 2), random);
  EXPECT_TRUE(random.Finished());
  // Five pairs are drawn and two accepted, the third and the fifth, so a 2 follows only those. A
  // rejected pair must not use up an alphabet number, or the later script values would shift.
  EXPECT_EQ(random.Bounds(), (std::vector<std::int32_t>{16, 8, 16, 8, 16, 8, 2, 16, 8, 16, 8, 2}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].row, 1);
  EXPECT_EQ(items[0].col, 0);
  EXPECT_EQ(items[0].alphabet, kHiragana);
  EXPECT_EQ(items[1].row, 0);
  EXPECT_EQ(items[1].col, 1);
  EXPECT_EQ(items[1].alphabet, kKatakana);
  // In this direction no choices are offered, so the items keep the default ones.
  for (const QuizItem& item : items) EXPECT_EQ(item.choices, QuizItem{}.choices);
  EXPECT_EQ(DrawnCells(grid), (std::set<std::pair<int, int>>{{1, 0}, {0, 1}}));
}

// The right slot first, then the other slots in ascending order, each drawn
// until selected, with a kana, not the question's own and not used already.
TEST(DrawQuiz, RoumajiToKanaDrawsTheRightSlotThenTheWrongChoices) {
  KanaGrid grid = GridWith({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {7, 1}});
  ScriptedRandom random({1, 1,                    // ki
                         2,                       // right slot 2
                         1, 1, 0, 3, 7, 1, 0, 0,  // slot 0: own, unselected, no kana, then a
                         0, 0, 1, 2,              // slot 1: a already used, then ku
                         0, 1});                  // slot 3: i
  const auto items = DrawQuiz(grid, Settings(kHiragana, kRoumajiToKana, 1), random);
  EXPECT_TRUE(random.Finished());
  // One pair for the question, the bound 4 for the right slot, then seven pairs for the wrong
  // choices: four for slot 0, two for slot 1 and one for slot 3. That makes 17 calls, with no
  // bound of 2 because the alphabet is fixed.
  EXPECT_EQ(random.Bounds(), (std::vector<std::int32_t>{16, 8, 4, 16, 8, 16, 8, 16, 8, 16, 8,
                                                        16, 8, 16, 8, 16, 8}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].alphabet, kHiragana);
  // By slot: a, ku, ki, i. The question's own ki sits in slot 2, which the filling of the other
  // slots skipped.
  EXPECT_EQ(items[0].choices, (std::array<Pair, 4>{Pair{0, 0}, Pair{1, 2}, Pair{1, 1}, Pair{0, 1}}));
}

// With both alphabets and choices: pair, Below(2), Below(4), wrong choices.
// A cell drawn as a question may be a wrong choice of a later one.
TEST(DrawQuiz, RoumajiToKanaBothAlphabetsOrderAndDrawnCellsAsChoices) {
  KanaGrid grid = GridWith({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  ScriptedRandom random({0, 0, 1, 0, 0, 1, 1, 0, 1, 1,   // a, hiragana, slot 0; i, ka, ki
                         0, 1, 0, 3, 0, 0, 1, 0, 1, 1}); // i, katakana, slot 3; a, ka, ki
  const auto items = DrawQuiz(grid, Settings(kBothAlphabets, kRoumajiToKana, 2), random);
  EXPECT_TRUE(random.Finished());
  EXPECT_EQ(random.Bounds(), (std::vector<std::int32_t>{16, 8, 2, 4, 16, 8, 16, 8, 16, 8,
                                                        16, 8, 2, 4, 16, 8, 16, 8, 16, 8}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].alphabet, kHiragana);
  EXPECT_EQ(items[0].choices, (std::array<Pair, 4>{Pair{0, 0}, Pair{0, 1}, Pair{1, 0}, Pair{1, 1}}));
  EXPECT_EQ(items[1].alphabet, kKatakana);
  // Slot 0 holds a, which was the first question and is already flagged as drawn. The drawn flag
  // bars a cell only from being asked again, not from being offered.
  EXPECT_EQ(items[1].choices, (std::array<Pair, 4>{Pair{0, 0}, Pair{1, 0}, Pair{1, 1}, Pair{0, 1}}));
}

TEST(DrawQuiz, OneSelectedKanaIsTheOnlyQuestion) {
  KanaGrid grid = GridWith({{5, 2}});
  // The pair (3, 3) is not selected and is rejected, then (5, 2) is accepted. No alphabet number
  // is scripted, since a single alphabet needs none.
  ScriptedRandom random({3, 3, 5, 2});
  const auto items = DrawQuiz(grid, Settings(kKatakana, kKanaToRoumaji, 1), random);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].row, 5);
  EXPECT_EQ(items[0].col, 2);
  EXPECT_EQ(items[0].alphabet, kKatakana);
  EXPECT_TRUE(random.Finished());
}

// Settings that cannot be drawn (only a hand-edited file gives them) must not
// draw for ever: the count is limited to the eligible cells, and no wrong
// choices are drawn when fewer than four cells exist.
TEST(DrawQuiz, ImpossibleSettingsDoNotHang) {
  // A real generator is needed here: a script would run out and then return 0 on every call, so a
  // loop waiting for another cell could not end.
  SeededRandom random;
  random.Seed(3);
  KanaGrid grid = GridWith({{0, 0}, {0, 1}, {0, 2}});
  EXPECT_EQ(DrawQuiz(grid, Settings(kHiragana, kKanaToRoumaji, 50), random).size(), 3u);
  // Each question has only two other cells to offer, one short of the three wrong choices. The
  // questions themselves must still all come.
  EXPECT_EQ(DrawQuiz(grid, Settings(kHiragana, kRoumajiToKana, 3), random).size(), 3u);
  // A negative count gives an empty quiz, as does a grid with nothing selected below.
  EXPECT_TRUE(DrawQuiz(grid, Settings(kHiragana, kKanaToRoumaji, -4), random).empty());
  KanaGrid none = GridWith({});
  EXPECT_TRUE(DrawQuiz(none, Settings(kHiragana, kKanaToRoumaji, 1), random).empty());
  EXPECT_TRUE(DrawnCells(none).empty());
}

// Checks the rules of a finished draw without knowing the numbers behind it. It fits only quizzes
// that ask for at least as many kanas as are eligible, because the end requires every eligible
// cell to have been asked. A failed ASSERT leaves this helper only, and the calling test goes on.
void ExpectValidDraw(const KanaGrid& grid, const std::vector<QuizItem>& items,
                     const QuizSettings& settings) {
  std::set<std::pair<int, int>> asked;
  for (const QuizItem& item : items) {
    // The range checks are fatal because the coordinates index the grid right after.
    ASSERT_LT(item.row, kRows);
    ASSERT_LT(item.col, kCols);
    EXPECT_TRUE(CellAt(grid, item.row, item.col).HasKana());
    EXPECT_TRUE(asked.insert({item.row, item.col}).second) << "asked twice";
    if (settings.Alphabet == kBothAlphabets) {
      EXPECT_TRUE(item.alphabet == kHiragana || item.alphabet == kKatakana);
    } else {
      EXPECT_EQ(item.alphabet, settings.Alphabet);
    }
    // Only roumaji-to-kana questions carry choices, so the rest of the loop does not apply to the
    // other direction.
    if (settings.Sens != kRoumajiToKana) continue;
    std::set<std::pair<int, int>> offered;
    int own = 0;
    for (const Pair& p : item.choices) {
      ASSERT_LT(p[0], kRows);
      ASSERT_LT(p[1], kCols);
      EXPECT_TRUE(grid[p[0]][p[1]].HasKana() && grid[p[0]][p[1]].selected);
      offered.insert({p[0], p[1]});
      if (p[0] == item.row && p[1] == item.col) ++own;
    }
    // Four different cells among four slots means no choice is repeated, and exactly one of them
    // is the question's own. A duplicate would leave at most three in the set.
    EXPECT_EQ(offered.size(), 4u);
    EXPECT_EQ(own, 1);
  }
  EXPECT_EQ(static_cast<std::int32_t>(asked.size()), CountEligible(grid));
  // The flags must match the questions exactly: no cell flagged only because it was offered as a
  // wrong choice, and none left from an earlier quiz.
  EXPECT_EQ(DrawnCells(grid), asked);
}

TEST(DrawQuiz, FullRandomDrawsAskEveryKanaOnce) {
  for (std::int32_t sens : {kKanaToRoumaji, kRoumajiToKana}) {
    for (std::int32_t alphabet : {kHiragana, kKatakana, kBothAlphabets}) {
      for (std::uint32_t seed : {1u, 77u, 2026u}) {
        // Eighteen combinations run through the same helper, so the trace tells which one a
        // failure belongs to.
        SCOPED_TRACE(::testing::Message() << "Sens " << sens << " Alphabet " << alphabet
                                        << " seed " << seed);
        KanaGrid grid = FullGrid();
        SeededRandom random;
        random.Seed(seed);
        // Asking for every kana is the hardest case for drawing by rejection: for the last
        // question a single undrawn cell is left to hit.
        const QuizSettings settings = Settings(alphabet, sens, kKanaCount);
        const auto items = DrawQuiz(grid, settings, random);
        ASSERT_EQ(items.size(), static_cast<std::size_t>(kKanaCount));
        ExpectValidDraw(grid, items, settings);
      }
    }
  }
}

TEST(DrawQuiz, BothAlphabetsMixesCodesAndANewQuizClearsDrawnFlags) {
  KanaGrid grid = FullGrid();
  SeededRandom random;
  random.Seed(9);
  const QuizSettings settings = Settings(kBothAlphabets, kKanaToRoumaji, kKanaCount);
  auto first = DrawQuiz(grid, settings, random);
  std::set<int> codes;
  for (const QuizItem& item : first) codes.insert(item.alphabet);
  // The seed is fixed, so the draw is the same on each run, and with this many questions both
  // alphabet codes must turn up.
  EXPECT_EQ(codes, (std::set<int>{kHiragana, kKatakana}));
  // A second quiz over a subset: the flags of the first are cleared.
  for (auto& row : grid)
    for (KanaCell& cell : row) cell.selected = 0;
  // Four cells are the fewest that allow choices: each question must offer the other three. All
  // four were flagged by the first quiz, so if the flags stayed, no question could be drawn.
  grid[2][2].selected = 1;
  grid[3][3].selected = 1;
  grid[4][4].selected = 1;
  grid[5][5].selected = 1;
  const QuizSettings small = Settings(kHiragana, kRoumajiToKana, 4);
  const auto second = DrawQuiz(grid, small, random);
  ASSERT_EQ(second.size(), 4u);
  ExpectValidDraw(grid, second, small);
}

TEST(AnswerText, SidesByDirectionAndAlphabet) {
  const KanaGrid grid = GridWith({});
  // The texts are filled in for unselected cells too, so an empty selection is enough to test
  // them.
  const KanaCell& kya = grid[1][5];
  QuizItem item;
  item.row = 1;
  item.col = 5;
  struct Case {
    std::int32_t sens, alphabet;
    std::uint8_t code, selector;
    std::string expected;
  };
  // Selector 0 asks for the question's side and any other value, such as 1, 7 or 200, for the
  // answer's side. With both alphabets set, the item's own code decides which kana is shown.
  const Case cases[] = {
      {kKanaToRoumaji, kHiragana, kHiragana, 0, kya.hiragana},
      {kKanaToRoumaji, kKatakana, kKatakana, 0, kya.katakana},
      {kKanaToRoumaji, kBothAlphabets, kHiragana, 0, kya.hiragana},
      {kKanaToRoumaji, kBothAlphabets, kKatakana, 0, kya.katakana},
      {kKanaToRoumaji, kHiragana, kHiragana, 1, "kya"},
      {kKanaToRoumaji, kHiragana, kHiragana, 200, "kya"},
      {kRoumajiToKana, kHiragana, kHiragana, 0, "kya"},
      {kRoumajiToKana, kKatakana, kKatakana, 1, kya.katakana},
      {kRoumajiToKana, kBothAlphabets, kHiragana, 1, kya.hiragana},
      {kRoumajiToKana, kBothAlphabets, kKatakana, 7, kya.katakana},
      {kRoumajiToKana, 0, kHiragana, 1, ""},   // unknown alphabet: no kana
      {kKanaToRoumaji, 80, kHiragana, 0, ""},
      {0, kHiragana, kHiragana, 0, ""},       // unknown direction: nothing
      {12, kHiragana, kHiragana, 1, ""},
  };
  for (const Case& c : cases) {
    QuizSettings s = Settings(c.alphabet, c.sens, 1);
    item.alphabet = c.code;
    EXPECT_EQ(AnswerText(grid, s, item, c.selector), c.expected)
        << "Sens " << c.sens << " Alphabet " << c.alphabet << " selector " << int(c.selector);
  }
  // The table compares kana only with the grid's own text, so this line fixes that text itself. It
  // is stored as an escape with literal backslashes, not as kana characters.
  EXPECT_EQ(kya.hiragana, "\\u12365'\\u12419");
}

TEST(ChoiceText, KanaOfTheSlotInTheItemsAlphabet) {
  const KanaGrid grid = GridWith({});
  QuizItem item;
  // Each slot names a cell by row and column, and the last pair is the grid's last corner.
  item.choices = {Pair{0, 0}, Pair{1, 0}, Pair{2, 5}, Pair{15, 7}};
  item.alphabet = kHiragana;
  EXPECT_EQ(ChoiceText(grid, item, 0), grid[0][0].hiragana);
  EXPECT_EQ(ChoiceText(grid, item, 2), grid[2][5].hiragana);
  item.alphabet = kKatakana;
  EXPECT_EQ(ChoiceText(grid, item, 1), grid[1][0].katakana);
  EXPECT_EQ(ChoiceText(grid, item, 3), grid[15][7].katakana);
  // Slots run from 0 to 3. An index just past either end gives an empty text instead of reading
  // outside the array.
  EXPECT_EQ(ChoiceText(grid, item, 4), "");
  EXPECT_EQ(ChoiceText(grid, item, -1), "");
}

}  // namespace
}  // namespace torakuni
