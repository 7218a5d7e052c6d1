// SPDX-License-Identifier: MIT
#include "core/kana_table.h"

#include <string_view>

namespace torakuni {
namespace {

// Code points of the small ya, yu and yo in hiragana; combination columns
// 5, 6 and 7 join the row's i-column kana with one of them.
constexpr std::array<int, 3> kSmallY = {12419, 12421, 12423};
// Katakana code points are the hiragana ones raised by this much.
constexpr int kKatakanaOffset = 96;
// Columns below this index RowData::vowels directly; from here on, the column less this value
// indexes kSmallY.
constexpr int kFirstCombinationCol = 5;
// The vowel column whose kana begins every combination.
constexpr int kICol = 1;

// One row of the grid: the roumaji of the eight columns (empty: no kana) and
// the hiragana code points of the five vowel columns (0: no kana).
struct RowData {
  std::array<std::string_view, kCols> roumaji;
  std::array<int, 5> vowels;
};

// Indexed by grid row, then column. The order matters beyond this table, since SelectionCaption
// names rows 9 and 13 by number. No two cells share a roumaji (row 12 has "ji" and "zu", row 13
// "di" and "du"), so CellOfRoumaji has one answer at most.
constexpr std::array<RowData, kRows> kRowData = {{
    {{"a", "i", "u", "e", "o", "", "", ""}, {12354, 12356, 12358, 12360, 12362}},
    {{"ka", "ki", "ku", "ke", "ko", "kya", "kyu", "kyo"}, {12363, 12365, 12367, 12369, 12371}},
    {{"sa", "shi", "su", "se", "so", "sha", "shu", "sho"}, {12373, 12375, 12377, 12379, 12381}},
    {{"ta", "chi", "tsu", "te", "to", "cha", "chu", "cho"}, {12383, 12385, 12388, 12390, 12392}},
    {{"na", "ni", "nu", "ne", "no", "nya", "nyu", "nyo"}, {12394, 12395, 12396, 12397, 12398}},
    {{"ha", "hi", "fu", "he", "ho", "hya", "hyu", "hyo"}, {12399, 12402, 12405, 12408, 12411}},
    {{"ma", "mi", "mu", "me", "mo", "mya", "myu", "myo"}, {12414, 12415, 12416, 12417, 12418}},
    {{"ya", "", "yu", "", "yo", "", "", ""}, {12420, 0, 12422, 0, 12424}},
    {{"ra", "ri", "ru", "re", "ro", "rya", "ryu", "ryo"}, {12425, 12426, 12427, 12428, 12429}},
    {{"wa", "", "", "", "wo", "", "", ""}, {12431, 0, 0, 0, 12434}},
    {{"n", "", "", "", "", "", "", ""}, {12435, 0, 0, 0, 0}},
    {{"ga", "gi", "gu", "ge", "go", "gya", "gyu", "gyo"}, {12364, 12366, 12368, 12370, 12372}},
    {{"za", "ji", "zu", "ze", "zo", "ja", "ju", "jo"}, {12374, 12376, 12378, 12380, 12382}},
    {{"da", "di", "du", "de", "do", "", "", ""}, {12384, 12386, 12389, 12391, 12393}},
    {{"ba", "bi", "bu", "be", "bo", "bya", "byu", "byo"}, {12400, 12403, 12406, 12409, 12412}},
    {{"pa", "pi", "pu", "pe", "po", "pya", "pyu", "pyo"}, {12401, 12404, 12407, 12410, 12413}},
}};

std::string Escape(int codePoint) { return "\\u" + std::to_string(codePoint); }

// The kana text of a cell, `offset` added to every code point.
std::string KanaText(const RowData& row, int col, int offset) {
  // A vowel column gives one escape, a combination two with an apostrophe between. "kyu" (row 1,
  // column 6) joins 12365 and 12421 in hiragana; with the offset of 96 they become 12461 and
  // 12517.
  if (col < kFirstCombinationCol) return Escape(row.vowels[static_cast<std::size_t>(col)] + offset);
  return Escape(row.vowels[kICol] + offset) + "'" +
         Escape(kSmallY[static_cast<std::size_t>(col - kFirstCombinationCol)] + offset);
}

}  // namespace

// Writes the three texts of each cell and leaves its selection as it was.
void FillKanaTexts(KanaGrid& grid) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      KanaCell& cell = CellAt(grid, r, c);
      const RowData& row = kRowData[static_cast<std::size_t>(r)];
      cell.roumaji = std::string(row.roumaji[static_cast<std::size_t>(c)]);
      // An empty roumaji marks a hole in the grid. Its kana texts are cleared so that no earlier
      // text remains, and KanaText is not called, as it would build an escape even from code point
      // 0.
      if (cell.roumaji.empty()) {
        cell.hiragana.clear();
        cell.katakana.clear();
        continue;
      }
      cell.hiragana = KanaText(row, c, 0);
      cell.katakana = KanaText(row, c, kKatakanaOffset);
    }
  }
}

std::string SelectionCaption(int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return {};
  // These three cells show a caption other than their roumaji in the table, which stays "wo", "di"
  // and "du" for lookups.
  if (row == 9 && col == 4) return "(w)o";
  if (row == 13 && col == 1) return "di/ji";
  if (row == 13 && col == 2) return "du/zu";
  return std::string(kRowData[static_cast<std::size_t>(row)].roumaji[static_cast<std::size_t>(col)]);
}

namespace {

void AppendUtf8(std::string& text, int codePoint) {
  // Kana lie in the three-byte range of UTF-8.
  text += static_cast<char>(0xE0 | (codePoint >> 12));
  // The middle and last bytes carry six bits each: 12354 (0x3042) becomes E3 81 82.
  text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (codePoint & 0x3F));
}

}  // namespace

std::string KanaUtf8(int row, int col, bool katakana) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return {};
  const RowData& data = kRowData[static_cast<std::size_t>(row)];
  // Without this test, column 5 of row 0 would join the i kana with a small ya, and a hole among
  // the vowels would encode code point 0.
  if (data.roumaji[static_cast<std::size_t>(col)].empty()) return {};
  const int offset = katakana ? kKatakanaOffset : 0;
  std::string text;
  if (col < kFirstCombinationCol) {
    AppendUtf8(text, data.vowels[static_cast<std::size_t>(col)] + offset);
  } else {
    AppendUtf8(text, data.vowels[kICol] + offset);
    AppendUtf8(text, kSmallY[static_cast<std::size_t>(col - kFirstCombinationCol)] + offset);
  }
  return text;
}

std::optional<GridCell> CellOfRoumaji(std::string_view roumaji) {
  // Holes have an empty roumaji, so an empty text would otherwise match row 0, column 5. The
  // comparison is exact, letter case included.
  if (roumaji.empty()) return std::nullopt;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (kRowData[static_cast<std::size_t>(r)].roumaji[static_cast<std::size_t>(c)] == roumaji)
        return GridCell{r, c};
  return std::nullopt;
}

// Encodes each cell in the chosen script and compares whole texts, so a combination matches only
// with both of its characters, and hiragana is not found when katakana is asked for.
std::optional<GridCell> CellOfKana(std::string_view kana, bool katakana) {
  // KanaUtf8 gives an empty text for holes, which an empty argument would match.
  if (kana.empty()) return std::nullopt;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (KanaUtf8(r, c, katakana) == kana) return GridCell{r, c};
  return std::nullopt;
}

// Counts marks alone, so a marked cell without a kana is included here but not in CountEligible.
std::int32_t CountSelected(const KanaGrid& grid) {
  std::int32_t count = 0;
  for (const auto& row : grid)
    for (const KanaCell& cell : row)
      if (cell.selected != 0) ++count;
  return count;
}

std::int32_t CountEligible(const KanaGrid& grid) {
  std::int32_t count = 0;
  for (const auto& row : grid)
    for (const KanaCell& cell : row)
      if (cell.selected != 0 && cell.HasKana()) ++count;
  return count;
}

}  // namespace torakuni
