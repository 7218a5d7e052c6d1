// SPDX-License-Identifier: MIT
#pragma once
// The fixed 16 x 8 grid of kana: 104 filled cells, 24 empty ones.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torakuni {

inline constexpr int kRows = 16;
inline constexpr int kCols = 8;
inline constexpr int kKanaCount = 104;

// One cell. The kana texts are RTF Unicode escapes ("\u12354"); a combined
// kana is two escapes joined by an apostrophe ("\u12365'\u12419").
struct KanaCell {
  // Declared so that a value-initialised grid (KanaGrid grid{}) also compiles
  // with clang 14, which crashes on the aggregate form.
  KanaCell() = default;

  std::string roumaji;
  std::string hiragana;
  std::string katakana;
  std::uint8_t selected = 0;
  std::uint8_t drawn = 0;

  bool HasKana() const { return !roumaji.empty(); }
};

using KanaGrid = std::array<std::array<KanaCell, kCols>, kRows>;

// The cell at a 0-based row and column, both inside the grid.
inline KanaCell& CellAt(KanaGrid& grid, int row, int col) {
  return grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}
inline const KanaCell& CellAt(const KanaGrid& grid, int row, int col) {
  return grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Empties every text, then gives the 104 filled cells their three texts.
// Flags are not touched.
void FillKanaTexts(KanaGrid& grid);

// Caption of the selection dialog's box for a cell (0-based row and column):
// the roumaji, except "(w)o", "di/ji" and "du/zu"; empty for a cell without kana.
std::string SelectionCaption(int row, int col);

// A cell of the grid by its 0-based row and column.
struct GridCell {
  int row = 0;
  int col = 0;
  friend auto operator<=>(const GridCell&, const GridCell&) = default;
};

// The kana of a cell as UTF-8 text, in hiragana unless `katakana`; empty for
// a cell without kana.
std::string KanaUtf8(int row, int col, bool katakana);

// The cell whose roumaji is exactly `roumaji`; nothing when no cell has it.
std::optional<GridCell> CellOfRoumaji(std::string_view roumaji);

// The cell whose kana, in hiragana unless `katakana`, is exactly the UTF-8
// text `kana`; nothing when no cell has it.
std::optional<GridCell> CellOfKana(std::string_view kana, bool katakana);

// Number of cells (all 128) whose selected flag is set.
std::int32_t CountSelected(const KanaGrid& grid);
// Number of selected cells that hold a kana.
std::int32_t CountEligible(const KanaGrid& grid);

}  // namespace torakuni
