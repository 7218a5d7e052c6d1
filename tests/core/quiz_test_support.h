#pragma once
// Shared by the quiz engine's tests: a scripted random source and grids.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/random.h"

namespace torakuni::testing {

// Returns scripted values in order and records the bound of every call.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::int32_t> script) : script_(std::move(script)) {}

  std::int32_t Below(std::int32_t n) override {
    bounds_.push_back(n);
    if (next_ >= script_.size()) {
      ADD_FAILURE() << "script exhausted at call " << bounds_.size() << " (n = " << n << ")";
      exhausted_ = true;
      return 0;
    }
    return script_[next_++];
  }

  const std::vector<std::int32_t>& Bounds() const { return bounds_; }
  bool Finished() const { return next_ == script_.size() && !exhausted_; }

 private:
  std::vector<std::int32_t> script_;
  std::vector<std::int32_t> bounds_;
  std::size_t next_ = 0;
  bool exhausted_ = false;
};

// The program's grid with the given cells selected.
inline KanaGrid GridWith(std::initializer_list<std::pair<int, int>> selected) {
  KanaGrid grid;
  FillKanaTexts(grid);
  for (auto [r, c] : selected) CellAt(grid, r, c).selected = 1;
  return grid;
}

// The program's grid with every cell holding a kana selected.
inline KanaGrid FullGrid() {
  KanaGrid grid;
  FillKanaTexts(grid);
  for (auto& row : grid)
    for (KanaCell& cell : row) cell.selected = cell.HasKana() ? 1 : 0;
  return grid;
}

// Items naming the first `count` filled cells of the grid in reading order.
inline std::vector<QuizItem> ItemsInOrder(const KanaGrid& grid, int count,
                                          std::uint8_t alphabet) {
  std::vector<QuizItem> items;
  for (int r = 0; r < kRows && static_cast<int>(items.size()) < count; ++r)
    for (int c = 0; c < kCols && static_cast<int>(items.size()) < count; ++c)
      if (CellAt(grid, r, c).HasKana()) {
        QuizItem item;
        item.row = static_cast<std::uint8_t>(r);
        item.col = static_cast<std::uint8_t>(c);
        item.alphabet = alphabet;
        items.push_back(item);
      }
  return items;
}

}  // namespace torakuni::testing
