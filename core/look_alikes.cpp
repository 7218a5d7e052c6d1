// SPDX-License-Identifier: MIT
#include "core/look_alikes.h"

#include <algorithm>

#include "core/quiz_settings.h"

namespace torakuni {

namespace {

// Cells by 0-based row and column.
constexpr GridCell kA{0, 0}, kI{0, 1}, kU{0, 2}, kO{0, 4};
constexpr GridCell kKi{1, 1}, kKu{1, 2}, kKo{1, 4};
constexpr GridCell kSa{2, 0}, kShi{2, 1}, kSu{2, 2}, kSe{2, 3}, kSo{2, 4};
constexpr GridCell kTa{3, 0}, kChi{3, 1}, kTsu{3, 2}, kTe{3, 3};
constexpr GridCell kNa{4, 0}, kNu{4, 2}, kNe{4, 3}, kNo{4, 4};
constexpr GridCell kHa{5, 0}, kFu{5, 2}, kHe{5, 3}, kHo{5, 4};
constexpr GridCell kMe{6, 3};
constexpr GridCell kYa{7, 0}, kYu{7, 2};
constexpr GridCell kRi{8, 1}, kRu{8, 2}, kRe{8, 3}, kRo{8, 4};
constexpr GridCell kWa{9, 0};
constexpr GridCell kN{10, 0};

std::vector<LookAlikeGroup> MakeGroups() {
  return {
      // Hiragana.
      {kHiragana, {kNu, kMe}, "the same crossed loop, nu with a curl at its end"},
      {kHiragana, {kNe, kRe, kWa}, "one left stroke, then the same sweep ending in a curl, a "
                                   "kick or a plain curve"},
      {kHiragana, {kRu, kRo}, "one stroke, ru closed by a loop"},
      {kHiragana, {kHa, kHo}, "ho is ha with a bar across the top"},
      {kHiragana, {kSa, kKi}, "ki is sa with a second bar"},
      {kHiragana, {kSa, kChi}, "mirror images"},
      {kHiragana, {kI, kRi}, "two strokes side by side"},
      {kHiragana, {kA, kO}, "the same cross and loop"},
      // Katakana.
      {kKatakana, {kShi, kTsu}, "two ticks and a sweep, ticks on the side or on top"},
      {kKatakana, {kSo, kN, kNo}, "one tick or none, and a sweep at another angle"},
      {kKatakana, {kTa, kTe}, "a roof over a crossing stroke"},
      {kKatakana, {kSe, kYa}, "a hooked bar crossed by one stroke"},
      {kKatakana, {kKu, kTa}, "ta is ku with a stroke inside"},
      {kKatakana, {kU, kWa, kFu}, "wa is u without its tick, fu is wa without its left side"},
      {kKatakana, {kKo, kYu}, "the same frame, open on another side"},
      {kKatakana, {kSu, kNu}, "nu is su with a stroke across"},
      {kKatakana, {kRu, kRe}, "re is the right stroke of ru alone"},
      {kKatakana, {kNa, kMe}, "two crossing strokes"},
      // Across the alphabets.
      {kBothAlphabets, {kHe}, "the same hook in both alphabets"},
  };
}

}  // namespace

const std::vector<LookAlikeGroup>& LookAlikeGroups() {
  static const std::vector<LookAlikeGroup> groups = MakeGroups();
  return groups;
}

std::vector<GridCell> LookAlikeCells() {
  std::vector<GridCell> cells;
  for (const LookAlikeGroup& group : LookAlikeGroups())
    cells.insert(cells.end(), group.cells.begin(), group.cells.end());
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

bool AreLookAlikes(std::int32_t alphabet, GridCell a, GridCell b) {
  if (a == b) return false;
  return std::any_of(LookAlikeGroups().begin(), LookAlikeGroups().end(),
                     [&](const LookAlikeGroup& group) {
                       const auto has = [&group](GridCell cell) {
                         return std::find(group.cells.begin(), group.cells.end(), cell) !=
                                group.cells.end();
                       };
                       return group.alphabet == alphabet && has(a) && has(b);
                     });
}

}  // namespace torakuni
