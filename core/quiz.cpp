// SPDX-License-Identifier: MIT
#include "core/quiz.h"

#include <algorithm>

#include "core/random.h"

namespace torakuni {
namespace {

// Draws the questions of a quiz from the kana grid and later turns each drawn item back into text.
// DrawQuiz clears the grid's drawn marks, picks a cell per question by drawing random pairs until
// one fits, marks it, and fills the four choices when the direction calls for them. Items hold
// coordinates and an alphabet code but no text, so AnswerText and ChoiceText must be given a grid
// with the same cells.
constexpr std::int32_t kEasySeconds = 7;
constexpr std::int32_t kHardSeconds = 6;
constexpr std::int32_t kChoiceDirectionDiscount = 3;
constexpr int kChoiceSlots = 4;

bool InGrid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// One (row 16, column 8) pair from the source; a source that breaks its range
// gives a pair outside the grid, which the caller rejects.
struct Cell {
  int row;
  int col;
};
Cell DrawCell(RandomSource& random) {
  const int row = random.Below(kRows);
  const int col = random.Below(kCols);
  return {row, col};
}

bool Eligible(const KanaCell& cell) { return cell.selected != 0 && cell.HasKana(); }

// Draws pairs until one is accepted.
template <typename Accept>
Cell DrawAccepted(RandomSource& random, Accept accept) {
  // Ends only once a cell passes, so a caller must make sure that at least one cell can be
  // accepted.
  for (;;) {
    const Cell c = DrawCell(random);
    if (InGrid(c.row, c.col) && accept(c)) return c;
  }
}

void DrawChoices(const KanaGrid& grid, QuizItem& item, RandomSource& random) {
  // The clamp keeps the right answer in a real slot even if the source breaks its range.
  const int rightSlot = std::clamp(random.Below(kChoiceSlots), 0, kChoiceSlots - 1);
  std::array<std::array<bool, kCols>, kRows> used{};
  auto usedAt = [&used](Cell c) -> bool& {
    return used[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)];
  };
  usedAt({item.row, item.col}) = true;
  for (int slot = 0; slot < kChoiceSlots; ++slot) {
    if (slot == rightSlot) {
      item.choices[static_cast<std::size_t>(slot)] = {item.row, item.col};
      continue;
    }
    // The drawn mark is not tested, so a cell already asked can still serve as a wrong choice;
    // `used` only prevents repeats within this question.
    const Cell c = DrawAccepted(random, [&](Cell t) {
      const bool own = t.row == item.row && t.col == item.col;
      return Eligible(CellAt(grid, t.row, t.col)) && !own && !usedAt(t);
    });
    usedAt(c) = true;
    item.choices[static_cast<std::size_t>(slot)] = {static_cast<std::uint8_t>(c.row), static_cast<std::uint8_t>(c.col)};
  }
}

}  // namespace

// An easy quiz from roumaji to kana gives 7 - 3 = 4 seconds, a hard one 3; from kana to roumaji
// they give 7 and 6.
std::int32_t ItemSecondsFor(const QuizSettings& settings) {
  std::int32_t seconds = settings.Niveau == kEasy ? kEasySeconds : kHardSeconds;
  if (settings.Sens == kRoumajiToKana) seconds -= kChoiceDirectionDiscount;
  return seconds;
}

std::vector<QuizItem> DrawQuiz(KanaGrid& grid, const QuizSettings& settings,
                               RandomSource& random) {
  for (auto& row : grid) {
    for (KanaCell& cell : row) cell.drawn = 0;
  }
  // Never ask for more questions than there are cells to draw, nor wrong
  // choices that do not exist: either would draw for ever.
  const std::int32_t eligible = CountEligible(grid);
  // With 12 eligible cells, a request for 50 gives 12 questions; a negative one gives none.
  const std::int32_t count = std::clamp(settings.NbKanas, 0, eligible);
  // One right and three wrong choices need four different cells. With fewer, the items keep their
  // zeroed choices.
  const bool withChoices = settings.Sens == kRoumajiToKana && eligible >= kChoiceSlots;

  std::vector<QuizItem> items(static_cast<std::size_t>(count));
  for (QuizItem& item : items) {
    const Cell c = DrawAccepted(random, [&](Cell t) {
      const KanaCell& cell = CellAt(grid, t.row, t.col);
      return cell.selected != 0 && cell.drawn == 0 && cell.HasKana();
    });
    item.row = static_cast<std::uint8_t>(c.row);
    item.col = static_cast<std::uint8_t>(c.col);
    item.alphabet = static_cast<std::uint8_t>(settings.Alphabet);
    if (settings.Alphabet == kBothAlphabets) {
      item.alphabet = static_cast<std::uint8_t>(random.Below(2) != 0 ? kHiragana : kKatakana);
    }
    // Marked before the next question is drawn, so that no cell is asked twice.
    CellAt(grid, c.row, c.col).drawn = 1;
    if (withChoices) DrawChoices(grid, item, random);
  }
  return items;
}

std::string AnswerText(const KanaGrid& grid, const QuizSettings& settings,
                       const QuizItem& item, std::uint8_t selector) {
  if (!InGrid(item.row, item.col)) return {};
  const KanaCell& cell = CellAt(grid, item.row, item.col);
  const bool expectedSide = selector != 0;
  const bool kanaSide = (settings.Sens == kRoumajiToKana && expectedSide) ||
                        (settings.Sens == kKanaToRoumaji && !expectedSide);
  const bool roumajiSide = (settings.Sens == kKanaToRoumaji && expectedSide) ||
                           (settings.Sens == kRoumajiToKana && !expectedSide);
  if (roumajiSide) return cell.roumaji;
  if (!kanaSide) return {};
  switch (settings.Alphabet) {
    case kHiragana:
      return cell.hiragana;
    case kKatakana:
      return cell.katakana;
    case kBothAlphabets:
      // With both alphabets in play, the one drawn for this item decides, so question, answer and
      // choices agree.
      return item.alphabet == kHiragana ? cell.hiragana : cell.katakana;
    default:
      return {};
  }
}

std::string ChoiceText(const KanaGrid& grid, const QuizItem& item, int slot) {
  if (slot < 0 || slot >= kChoiceSlots) return {};
  const auto [row, col] = item.choices[static_cast<std::size_t>(slot)];
  if (!InGrid(row, col)) return {};
  const KanaCell& cell = CellAt(grid, row, col);
  return item.alphabet == kHiragana ? cell.hiragana : cell.katakana;
}

}  // namespace torakuni
