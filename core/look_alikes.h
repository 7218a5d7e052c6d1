// SPDX-License-Identifier: MIT
#pragma once
// The kana that look alike: groups within one alphabet (シ and ツ) and the
// kana written almost the same in both (へ and ヘ). A learner drills them
// together, and a wrong answer that names another kana of the group is a
// confusion between them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/kana_table.h"

namespace torakuni {

struct LookAlikeGroup {
  // kHiragana or kKatakana; kBothAlphabets for a kana whose two forms look alike.
  std::int32_t alphabet = 0;
  std::vector<GridCell> cells;
  std::string_view why;  // what makes them alike, and who confuses them
};

// Every group, hiragana first, then katakana, then across the alphabets.
const std::vector<LookAlikeGroup>& LookAlikeGroups();

// The cells of every group, each once, row by row.
std::vector<GridCell> LookAlikeCells();

// Two different cells of one group of `alphabet` (kHiragana or kKatakana).
bool AreLookAlikes(std::int32_t alphabet, GridCell a, GridCell b);

// What the learner's record says of one kana in one alphabet, as the
// look-alike drill weighs it.
struct LookAlikeStanding {
  std::int64_t slips = 0;    // wrong answers that named a look-alike
  std::int64_t answers = 0;  // answers in all
};
using LookAlikeStandingOf = std::function<LookAlikeStanding(GridCell, std::int32_t alphabet)>;

// The share of a roumaji to kana quiz's questions, from 0 to 1, whose three
// wrong choices hold a look-alike of the kana asked, when the selection is
// `cells` and the quiz asks in `alphabet` (kBothAlphabets: each question in
// either alphabet, as likely). The wrong choices are three cells drawn from
// the rest of the selection, each set as likely as any other; nothing (0)
// for fewer than four cells, which no such quiz can have.
double LookAlikeShare(const std::vector<GridCell>& cells, std::int32_t alphabet);

// The fewest and the most cells a look-alike drill ticks: four for the four
// choices; a larger selection sets a kana beside its look-alike less often.
inline constexpr std::size_t kLookAlikeDrillLeast = 4;
inline constexpr std::size_t kLookAlikeDrillCells = 6;

// The cells the look-alike drill ticks, row by row, for a quiz in `alphabet`
// (kHiragana, kKatakana, or kBothAlphabets for both): whole groups of that
// alphabet (both: of either). The group the learner confused most comes
// first (then the least practised, then the first listed); then, while the
// selection has fewer than kLookAlikeDrillLeast cells or another group keeps
// LookAlikeShare from falling, the group that adds the fewest cells (a group
// sharing a kana with those taken), the best ranked first, up to
// kLookAlikeDrillCells. The kana written alike in both alphabets (へ ヘ) share
// one cell and one reading, so no quiz can set them side by side: they are
// not drilled.
std::vector<GridCell> LookAlikeDrill(std::int32_t alphabet, const LookAlikeStandingOf& standing);

}  // namespace torakuni
