// SPDX-License-Identifier: MIT
#pragma once
// The kana that look alike: groups within one alphabet (シ and ツ) and the
// kana written almost the same in both (へ and ヘ). A learner drills them
// together, and a wrong answer that names another kana of the group is a
// confusion between them.

#include <cstdint>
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

}  // namespace torakuni
