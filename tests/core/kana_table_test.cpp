// SPDX-License-Identifier: MIT
#include "core/kana_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace torakuni {
namespace {

// Checks the table of kana texts that FillKanaTexts writes into a grid of 16 rows by 8 columns.
// The list below spells out the expected texts cell by cell, and two tests use it: one compares
// the filled cells, the other takes every position not listed as one that must be empty. Further
// tests check rules that hold across the table, such as the fixed distance between the two
// alphabets and the absence of duplicates, and then the captions and the counts of selected cells.
// Most tests start from FilledGrid, which returns a new grid each time, so flags set by one test
// do not reach another.
struct ExpectedCell {
  int row;
  int col;
  const char* roumaji;
  // Held as plain characters, not as a kana: a backslash, a "u" and the code point in decimal. A
  // combined kana is two such escapes with an apostrophe between them. The raw literals keep the
  // compiler from reading the backslash as an escape.
  const char* hiragana;
  const char* katakana;
};

// The 104 filled cells, row-major.
const std::vector<ExpectedCell> kExpected = {
    {0, 0, "a", R"(\u12354)", R"(\u12450)"},
    {0, 1, "i", R"(\u12356)", R"(\u12452)"},
    {0, 2, "u", R"(\u12358)", R"(\u12454)"},
    {0, 3, "e", R"(\u12360)", R"(\u12456)"},
    {0, 4, "o", R"(\u12362)", R"(\u12458)"},
    {1, 0, "ka", R"(\u12363)", R"(\u12459)"},
    {1, 1, "ki", R"(\u12365)", R"(\u12461)"},
    {1, 2, "ku", R"(\u12367)", R"(\u12463)"},
    {1, 3, "ke", R"(\u12369)", R"(\u12465)"},
    {1, 4, "ko", R"(\u12371)", R"(\u12467)"},
    {1, 5, "kya", R"(\u12365'\u12419)", R"(\u12461'\u12515)"},
    {1, 6, "kyu", R"(\u12365'\u12421)", R"(\u12461'\u12517)"},
    {1, 7, "kyo", R"(\u12365'\u12423)", R"(\u12461'\u12519)"},
    {2, 0, "sa", R"(\u12373)", R"(\u12469)"},
    {2, 1, "shi", R"(\u12375)", R"(\u12471)"},
    {2, 2, "su", R"(\u12377)", R"(\u12473)"},
    {2, 3, "se", R"(\u12379)", R"(\u12475)"},
    {2, 4, "so", R"(\u12381)", R"(\u12477)"},
    {2, 5, "sha", R"(\u12375'\u12419)", R"(\u12471'\u12515)"},
    {2, 6, "shu", R"(\u12375'\u12421)", R"(\u12471'\u12517)"},
    {2, 7, "sho", R"(\u12375'\u12423)", R"(\u12471'\u12519)"},
    {3, 0, "ta", R"(\u12383)", R"(\u12479)"},
    {3, 1, "chi", R"(\u12385)", R"(\u12481)"},
    {3, 2, "tsu", R"(\u12388)", R"(\u12484)"},
    {3, 3, "te", R"(\u12390)", R"(\u12486)"},
    {3, 4, "to", R"(\u12392)", R"(\u12488)"},
    {3, 5, "cha", R"(\u12385'\u12419)", R"(\u12481'\u12515)"},
    {3, 6, "chu", R"(\u12385'\u12421)", R"(\u12481'\u12517)"},
    {3, 7, "cho", R"(\u12385'\u12423)", R"(\u12481'\u12519)"},
    {4, 0, "na", R"(\u12394)", R"(\u12490)"},
    {4, 1, "ni", R"(\u12395)", R"(\u12491)"},
    {4, 2, "nu", R"(\u12396)", R"(\u12492)"},
    {4, 3, "ne", R"(\u12397)", R"(\u12493)"},
    {4, 4, "no", R"(\u12398)", R"(\u12494)"},
    {4, 5, "nya", R"(\u12395'\u12419)", R"(\u12491'\u12515)"},
    {4, 6, "nyu", R"(\u12395'\u12421)", R"(\u12491'\u12517)"},
    {4, 7, "nyo", R"(\u12395'\u12423)", R"(\u12491'\u12519)"},
    {5, 0, "ha", R"(\u12399)", R"(\u12495)"},
    {5, 1, "hi", R"(\u12402)", R"(\u12498)"},
    {5, 2, "fu", R"(\u12405)", R"(\u12501)"},
    {5, 3, "he", R"(\u12408)", R"(\u12504)"},
    {5, 4, "ho", R"(\u12411)", R"(\u12507)"},
    {5, 5, "hya", R"(\u12402'\u12419)", R"(\u12498'\u12515)"},
    {5, 6, "hyu", R"(\u12402'\u12421)", R"(\u12498'\u12517)"},
    {5, 7, "hyo", R"(\u12402'\u12423)", R"(\u12498'\u12519)"},
    {6, 0, "ma", R"(\u12414)", R"(\u12510)"},
    {6, 1, "mi", R"(\u12415)", R"(\u12511)"},
    {6, 2, "mu", R"(\u12416)", R"(\u12512)"},
    {6, 3, "me", R"(\u12417)", R"(\u12513)"},
    {6, 4, "mo", R"(\u12418)", R"(\u12514)"},
    {6, 5, "mya", R"(\u12415'\u12419)", R"(\u12511'\u12515)"},
    {6, 6, "myu", R"(\u12415'\u12421)", R"(\u12511'\u12517)"},
    {6, 7, "myo", R"(\u12415'\u12423)", R"(\u12511'\u12519)"},
    {7, 0, "ya", R"(\u12420)", R"(\u12516)"},
    {7, 2, "yu", R"(\u12422)", R"(\u12518)"},
    {7, 4, "yo", R"(\u12424)", R"(\u12520)"},
    {8, 0, "ra", R"(\u12425)", R"(\u12521)"},
    {8, 1, "ri", R"(\u12426)", R"(\u12522)"},
    {8, 2, "ru", R"(\u12427)", R"(\u12523)"},
    {8, 3, "re", R"(\u12428)", R"(\u12524)"},
    {8, 4, "ro", R"(\u12429)", R"(\u12525)"},
    {8, 5, "rya", R"(\u12426'\u12419)", R"(\u12522'\u12515)"},
    {8, 6, "ryu", R"(\u12426'\u12421)", R"(\u12522'\u12517)"},
    {8, 7, "ryo", R"(\u12426'\u12423)", R"(\u12522'\u12519)"},
    {9, 0, "wa", R"(\u12431)", R"(\u12527)"},
    {9, 4, "wo", R"(\u12434)", R"(\u12530)"},
    {10, 0, "n", R"(\u12435)", R"(\u12531)"},
    {11, 0, "ga", R"(\u12364)", R"(\u12460)"},
    {11, 1, "gi", R"(\u12366)", R"(\u12462)"},
    {11, 2, "gu", R"(\u12368)", R"(\u12464)"},
    {11, 3, "ge", R"(\u12370)", R"(\u12466)"},
    {11, 4, "go", R"(\u12372)", R"(\u12468)"},
    {11, 5, "gya", R"(\u12366'\u12419)", R"(\u12462'\u12515)"},
    {11, 6, "gyu", R"(\u12366'\u12421)", R"(\u12462'\u12517)"},
    {11, 7, "gyo", R"(\u12366'\u12423)", R"(\u12462'\u12519)"},
    {12, 0, "za", R"(\u12374)", R"(\u12470)"},
    {12, 1, "ji", R"(\u12376)", R"(\u12472)"},
    {12, 2, "zu", R"(\u12378)", R"(\u12474)"},
    {12, 3, "ze", R"(\u12380)", R"(\u12476)"},
    {12, 4, "zo", R"(\u12382)", R"(\u12478)"},
    {12, 5, "ja", R"(\u12376'\u12419)", R"(\u12472'\u12515)"},
    {12, 6, "ju", R"(\u12376'\u12421)", R"(\u12472'\u12517)"},
    {12, 7, "jo", R"(\u12376'\u12423)", R"(\u12472'\u12519)"},
    {13, 0, "da", R"(\u12384)", R"(\u12480)"},
    {13, 1, "di", R"(\u12386)", R"(\u12482)"},
    {13, 2, "du", R"(\u12389)", R"(\u12485)"},
    {13, 3, "de", R"(\u12391)", R"(\u12487)"},
    {13, 4, "do", R"(\u12393)", R"(\u12489)"},
    {14, 0, "ba", R"(\u12400)", R"(\u12496)"},
    {14, 1, "bi", R"(\u12403)", R"(\u12499)"},
    {14, 2, "bu", R"(\u12406)", R"(\u12502)"},
    {14, 3, "be", R"(\u12409)", R"(\u12505)"},
    {14, 4, "bo", R"(\u12412)", R"(\u12508)"},
    {14, 5, "bya", R"(\u12403'\u12419)", R"(\u12499'\u12515)"},
    {14, 6, "byu", R"(\u12403'\u12421)", R"(\u12499'\u12517)"},
    {14, 7, "byo", R"(\u12403'\u12423)", R"(\u12499'\u12519)"},
    {15, 0, "pa", R"(\u12401)", R"(\u12497)"},
    {15, 1, "pi", R"(\u12404)", R"(\u12500)"},
    {15, 2, "pu", R"(\u12407)", R"(\u12503)"},
    {15, 3, "pe", R"(\u12410)", R"(\u12506)"},
    {15, 4, "po", R"(\u12413)", R"(\u12509)"},
    {15, 5, "pya", R"(\u12404'\u12419)", R"(\u12500'\u12515)"},
    {15, 6, "pyu", R"(\u12404'\u12421)", R"(\u12500'\u12517)"},
    {15, 7, "pyo", R"(\u12404'\u12423)", R"(\u12500'\u12519)"},
};

KanaGrid FilledGrid() {
  KanaGrid grid;
  // Writes the texts and leaves the selected and drawn flags alone, so a new grid keeps its
  // initial flags.
  FillKanaTexts(grid);
  return grid;
}

// The code points of a kana text; the characters between escapes go to `joiners`.
std::vector<int> CodePoints(const std::string& text, std::string* joiners) {
  std::vector<int> codes;
  std::size_t i = 0;
  while (i < text.size()) {
    // Near the end of the text compare looks at the characters that are left, so a final single
    // character is simply unequal and goes to the joiners.
    if (text.compare(i, 2, "\\u") == 0) {
      std::size_t end = i + 2;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      codes.push_back(std::stoi(text.substr(i + 2, end - i - 2)));
      i = end;
    } else {
      // Characters are appended and nothing is cleared, so the caller must pass an empty string,
      // and never a null pointer.
      joiners->push_back(text[i]);
      ++i;
    }
  }
  return codes;
}

TEST(KanaTable, FilledCellsHoldTheirThreeTexts) {
  const KanaGrid grid = FilledGrid();
  // Ties the list to kKanaCount. A kana added to one and not to the other stops the test here.
  ASSERT_EQ(kExpected.size(), static_cast<std::size_t>(kKanaCount));
  for (const ExpectedCell& e : kExpected) {
    SCOPED_TRACE(testing::Message() << "row " << e.row << " col " << e.col);
    const KanaCell& cell = CellAt(grid, e.row, e.col);
    EXPECT_EQ(cell.roumaji, e.roumaji);
    EXPECT_EQ(cell.hiragana, e.hiragana);
    EXPECT_EQ(cell.katakana, e.katakana);
    EXPECT_TRUE(cell.HasKana());
  }
}

// The grid has 16 x 8 = 128 cells, and 128 - 104 leaves 24.
TEST(KanaTable, TheOther24CellsAreEmpty) {
  const KanaGrid grid = FilledGrid();
  std::set<std::pair<int, int>> filled;
  // The set holds positions alone, so a position listed twice would count once.
  for (const ExpectedCell& e : kExpected) filled.insert({e.row, e.col});
  int empty = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (filled.count({r, c}) != 0) continue;
      SCOPED_TRACE(testing::Message() << "row " << r << " col " << c);
      ++empty;
      EXPECT_FALSE(CellAt(grid, r, c).HasKana());
      EXPECT_EQ(CellAt(grid, r, c).hiragana, "");
      EXPECT_EQ(CellAt(grid, r, c).katakana, "");
    }
  }
  // Also guards the list itself: if one position were listed twice, 103 would be filled and 25
  // cells would be counted here.
  EXPECT_EQ(empty, 24);
}

// Filling is repeatable on a grid already in use: it must clear the cells without a kana as well
// as write the others, and must not touch the user's selection.
TEST(KanaTable, RefillEmptiesStaleTextsAndKeepsFlags) {
  KanaGrid grid;
  for (auto& row : grid)
    for (KanaCell& cell : row) {
      // Every cell starts with the same wrong text, so one that the fill skips would show it.
      cell.roumaji = cell.hiragana = cell.katakana = "stale";
      // A new grid has no cell selected, so the flag is set to 1 to reveal a fill that resets it.
      cell.selected = 1;
      cell.drawn = 1;
    }
  FillKanaTexts(grid);
  // Row 0, column 5 has no kana. Without an explicit clearing it would still say "stale".
  EXPECT_EQ(grid[0][5].roumaji, "");
  EXPECT_EQ(grid[0][5].hiragana, "");
  EXPECT_EQ(grid[0][5].katakana, "");
  // A filled cell, to show that the old text is replaced. The doubled backslashes give the same
  // characters as the raw literals of the list.
  EXPECT_EQ(grid[1][5].hiragana, "\\u12365'\\u12419");
  for (const auto& row : grid)
    for (const KanaCell& cell : row) {
      EXPECT_EQ(cell.selected, 1);
      EXPECT_EQ(cell.drawn, 1);
    }
}

// Unicode lays out the two alphabets in parallel, 96 code points apart: 12354 + 96 = 12450 for
// "a". A mistyped code in either column breaks the relation.
TEST(KanaTable, KatakanaIsHiraganaRaisedBy96) {
  const KanaGrid grid = FilledGrid();
  for (const auto& row : grid)
    for (const KanaCell& cell : row) {
      if (!cell.HasKana()) continue;
      SCOPED_TRACE(cell.roumaji);
      // Declared inside the loop because CodePoints appends: strings kept from cell to cell would
      // pile up apostrophes.
      std::string hiraganaJoin, katakanaJoin;
      const std::vector<int> h = CodePoints(cell.hiragana, &hiraganaJoin);
      const std::vector<int> k = CodePoints(cell.katakana, &katakanaJoin);
      // The loop below indexes k with the positions of h, so a difference in length has to end the
      // test first.
      ASSERT_EQ(h.size(), k.size());
      ASSERT_FALSE(h.empty());
      EXPECT_EQ(hiraganaJoin, katakanaJoin);
      // One code point stands alone, and two are separated by exactly one apostrophe.
      EXPECT_EQ(hiraganaJoin, h.size() == 2 ? "'" : "");
      for (std::size_t i = 0; i < h.size(); ++i) {
        EXPECT_EQ(k[i], h[i] + 96);
        // 12354 is the lowest hiragana code of the table, and 12531 is its highest katakana code,
        // 12435 + 96.
        EXPECT_GE(h[i], 12354);
        EXPECT_LE(k[i], 12531);
      }
    }
}

// A set drops duplicates, so its size reaches 104 when all the texts differ. Kana that sound alike
// stay apart by their spelling: "ji" and "di", "zu" and "du".
TEST(KanaTable, RoumajiAndHiraganaAreDistinct) {
  const KanaGrid grid = FilledGrid();
  std::set<std::string> roumaji, hiragana;
  for (const auto& row : grid)
    for (const KanaCell& cell : row)
      if (cell.HasKana()) {
        roumaji.insert(cell.roumaji);
        hiragana.insert(cell.hiragana);
      }
  EXPECT_EQ(roumaji.size(), static_cast<std::size_t>(kKanaCount));
  EXPECT_EQ(hiragana.size(), static_cast<std::size_t>(kKanaCount));
}

TEST(KanaTable, SelectionCaptions) {
  const KanaGrid grid = FilledGrid();
  struct Case {
    int row, col;
    const char* caption;
    const char* roumaji;  // nullptr: outside the grid
  };
  // The caption departs from the roumaji for three cells: "wo", "di" and "du". Cells without a
  // kana and positions just outside the grid both give an empty caption.
  const Case cases[] = {
      {9, 4, "(w)o", "wo"},  {13, 1, "di/ji", "di"}, {13, 2, "du/zu", "du"},
      {12, 1, "ji", "ji"},   {12, 2, "zu", "zu"},    {0, 0, "a", "a"},
      {15, 7, "pyo", "pyo"}, {0, 5, "", ""},         {10, 7, "", ""},
      {-1, 0, "", nullptr},  {16, 0, "", nullptr},   {0, 8, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    EXPECT_EQ(SelectionCaption(c.row, c.col), c.caption);
    // Positions outside the grid are tried on SelectionCaption alone, and CellAt is not called for
    // them.
    if (c.roumaji != nullptr) {
      EXPECT_EQ(CellAt(grid, c.row, c.col).roumaji, c.roumaji);
    }
  }
}

// CountSelected counts the flags wherever they are set, while CountEligible also requires a kana
// in the cell.
TEST(KanaTable, CountsSelectedAndEligibleCells) {
  KanaGrid grid = FilledGrid();
  EXPECT_EQ(CountSelected(grid), 0);
  EXPECT_EQ(CountEligible(grid), 0);
  grid[0][0].selected = 1;
  grid[15][7].selected = 1;
  grid[0][5].selected = 1;   // empty cell
  grid[10][7].selected = 1;  // empty cell
  // Four flags are set, two of them on cells without a kana, hence 4 and 2.
  EXPECT_EQ(CountSelected(grid), 4);
  EXPECT_EQ(CountEligible(grid), 2);
  for (auto& row : grid)
    for (KanaCell& cell : row) cell.selected = 1;
  // With every flag set, the first count is the whole grid, 16 x 8, and the second is the 104
  // kana.
  EXPECT_EQ(CountSelected(grid), 128);
  EXPECT_EQ(CountEligible(grid), kKanaCount);
}

}  // namespace
}  // namespace torakuni
