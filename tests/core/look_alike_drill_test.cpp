// SPDX-License-Identifier: MIT
// The look-alike drill: which kana "Sosies" ticks, and how often the quiz's
// random choices then set a kana beside its look-alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/look_alikes.h"
#include "core/quiz_settings.h"

namespace torakuni {
namespace {

GridCell Cell(const char* roumaji) { return *CellOfRoumaji(roumaji); }

std::vector<GridCell> Cells(std::initializer_list<const char*> roumaji) {
  std::vector<GridCell> cells;
  for (const char* r : roumaji) cells.push_back(Cell(r));
  std::sort(cells.begin(), cells.end());
  return cells;
}

// The roumaji of cells, for messages.
std::string Roumaji(const std::vector<GridCell>& cells) {
  std::string text;
  for (const GridCell& cell : cells) text += SelectionCaption(cell.row, cell.col) + " ";
  return text;
}

TEST(LookAlikeShare, CountsTheWaysThreeChoicesCanMissEveryLookAlike) {
  struct Case {
    std::vector<GridCell> cells;
    std::int32_t alphabet;
    double share;
  } cases[] = {
      // Four cells: every question shows the three others.
      {Cells({"shi", "tsu", "ta", "te"}), kKatakana, 1.0},
      // The same kana asked in hiragana: none of them look alike there.
      {Cells({"shi", "tsu", "ta", "te"}), kHiragana, 0.0},
      // Both alphabets: each question is as likely in either.
      {Cells({"shi", "tsu", "ta", "te"}), kBothAlphabets, 0.5},
      // Five cells, two pairs and one alone: a pair's kana misses its
      // look-alike when the three choices are the other three, 1 way in 4.
      {Cells({"shi", "tsu", "ta", "te", "a"}), kKatakana, (4 * 0.75 + 0) / 5},
      // Three cells cannot make a quiz of four choices.
      {Cells({"shi", "tsu", "ta"}), kKatakana, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(LookAlikeShare(c.cells, c.alphabet), c.share, 1e-12)
        << Roumaji(c.cells) << c.alphabet;
}

TEST(LookAlikeDrill, TicksFewGroupsOfTheAlphabetAskedAndSetsALookAlikeBesideMostKana) {
  const LookAlikeStandingOf newLearner = [](GridCell, std::int32_t) { return LookAlikeStanding{}; };
  for (const std::int32_t alphabet : {kHiragana, kKatakana, kBothAlphabets}) {
    const std::vector<GridCell> drill = LookAlikeDrill(alphabet, newLearner);
    EXPECT_GE(drill.size(), kLookAlikeDrillLeast) << alphabet;
    EXPECT_LE(drill.size(), kLookAlikeDrillCells) << alphabet;
    EXPECT_TRUE(std::is_sorted(drill.begin(), drill.end()));
    EXPECT_GE(LookAlikeShare(drill, alphabet), 0.5) << Roumaji(drill) << alphabet;
    // Every kana ticked belongs to a group of the alphabet asked (both: of either).
    for (const GridCell& cell : drill) {
      const bool inGroup = std::any_of(
          LookAlikeGroups().begin(), LookAlikeGroups().end(), [&](const LookAlikeGroup& group) {
            return group.alphabet != kBothAlphabets &&
                   (alphabet == kBothAlphabets || group.alphabet == alphabet) &&
                   std::find(group.cells.begin(), group.cells.end(), cell) != group.cells.end();
          });
      EXPECT_TRUE(inGroup) << SelectionCaption(cell.row, cell.col) << " in " << alphabet;
    }
  }
  // With both alphabets, kana that have look-alikes in both come together:
  // ぬ beside め, ヌ beside ス, メ beside ナ.
  EXPECT_EQ(LookAlikeDrill(kBothAlphabets, newLearner), Cells({"na", "nu", "me", "su"}))
      << Roumaji(LookAlikeDrill(kBothAlphabets, newLearner));
}

TEST(LookAlikeDrill, TheLookAlikesConfusedComeFirstThenTheLeastPractised) {
  // ソ answered "n" and ン answered "so", in katakana only.
  const LookAlikeStandingOf confusedSoN = [](GridCell cell, std::int32_t alphabet) {
    LookAlikeStanding standing;
    if (alphabet == kKatakana && (cell == Cell("so") || cell == Cell("n"))) standing.slips = 2;
    return standing;
  };
  const std::vector<GridCell> katakana = LookAlikeDrill(kKatakana, confusedSoN);
  for (const char* kana : {"so", "n", "no"})
    EXPECT_TRUE(std::binary_search(katakana.begin(), katakana.end(), Cell(kana)))
        << kana << " missing from " << Roumaji(katakana);
  // A confusion in katakana says nothing of the hiragana drill.
  const LookAlikeStandingOf newLearner = [](GridCell, std::int32_t) { return LookAlikeStanding{}; };
  EXPECT_EQ(LookAlikeDrill(kHiragana, confusedSoN), LookAlikeDrill(kHiragana, newLearner));

  // A learner who drilled the first groups moves on to others.
  const std::vector<GridCell> first = LookAlikeDrill(kHiragana, newLearner);
  const LookAlikeStandingOf drilledFirst = [&first](GridCell cell, std::int32_t) {
    LookAlikeStanding standing;
    if (std::binary_search(first.begin(), first.end(), cell)) standing.answers = 10;
    return standing;
  };
  const std::vector<GridCell> next = LookAlikeDrill(kHiragana, drilledFirst);
  std::vector<GridCell> again;
  std::set_intersection(first.begin(), first.end(), next.begin(), next.end(), std::back_inserter(again));
  EXPECT_TRUE(again.empty()) << Roumaji(first) << "then " << Roumaji(next);
}

TEST(LookAlikeDrill, NeverTicksTheKanaWrittenAlikeInBothAlphabetsAlone) {
  // へ and ヘ are one cell: no quiz sets them side by side.
  const GridCell he = Cell("he");
  const LookAlikeStandingOf heConfused = [he](GridCell cell, std::int32_t) {
    LookAlikeStanding standing;
    if (cell == he) standing.slips = 50;
    return standing;
  };
  const std::vector<GridCell> drill = LookAlikeDrill(kBothAlphabets, heConfused);
  EXPECT_FALSE(std::binary_search(drill.begin(), drill.end(), he)) << Roumaji(drill);
}

}  // namespace
}  // namespace torakuni
