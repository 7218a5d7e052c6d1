// SPDX-License-Identifier: MIT
#pragma once
// Shared by the tests of the core and of the windows: the program's grid with
// chosen cells selected, the first kana of the table, and questions built by
// hand. No Qt here.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"

namespace torakuni::testing {

using Cell = std::pair<int, int>;  // row, column (0-based)

// The program's grid with the given cells selected.
inline KanaGrid GridWith(std::initializer_list<Cell> selected) {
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

// The first n cells that hold a kana, row by row ("a", "i", "u", ...).
inline std::vector<Cell> FirstKanaCells(int n) {
  KanaGrid grid;
  FillKanaTexts(grid);
  std::vector<Cell> cells;
  for (int r = 0; r < kRows && static_cast<int>(cells.size()) < n; ++r) {
    for (int c = 0; c < kCols && static_cast<int>(cells.size()) < n; ++c) {
      if (CellAt(grid, r, c).HasKana()) cells.emplace_back(r, c);
    }
  }
  return cells;
}

// Row and column of the cell whose roumaji is `roumaji`.
inline Cell CellOf(const KanaGrid& grid, std::string_view roumaji) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (CellAt(grid, r, c).roumaji == roumaji) return {r, c};
  throw std::invalid_argument("no cell for " + std::string(roumaji));
}

// A question on a cell, asked in `alphabet` (72 or 75).
inline QuizItem ItemAt(Cell cell, std::uint8_t alphabet) {
  QuizItem item;
  item.row = static_cast<std::uint8_t>(cell.first);
  item.col = static_cast<std::uint8_t>(cell.second);
  item.alphabet = alphabet;
  return item;
}

// A question on the cell of `roumaji`, asked in `alphabet` (72 or 75).
inline QuizItem ItemFor(const KanaGrid& grid, std::string_view roumaji, std::uint8_t alphabet) {
  return ItemAt(CellOf(grid, roumaji), alphabet);
}

// Questions on the first `count` cells that hold a kana, in reading order.
inline std::vector<QuizItem> ItemsInOrder(int count, std::uint8_t alphabet) {
  std::vector<QuizItem> items;
  for (const Cell& cell : FirstKanaCells(count)) items.push_back(ItemAt(cell, alphabet));
  return items;
}

}  // namespace torakuni::testing
