// SPDX-License-Identifier: MIT
#include "core/look_alikes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/quiz_settings.h"

namespace torakuni {
namespace {

// A group as its kana, in its own alphabet ("シツ").
std::string Shapes(const LookAlikeGroup& group) {
  std::string text;
  for (const GridCell& cell : group.cells) {
    // A group across both alphabets writes each cell twice, the hiragana here and the katakana on
    // the next line, so the cell of he gives "へヘ". For the other groups only the next line runs,
    // and it writes katakana unless the group is in hiragana.
    if (group.alphabet == kBothAlphabets) text += KanaUtf8(cell.row, cell.col, false);
    text += KanaUtf8(cell.row, cell.col, group.alphabet != kHiragana);
  }
  return text;
}

TEST(LookAlikes, GroupsHoldKanaOfOneAlphabet) {
  std::set<std::string> shapes;
  for (const LookAlikeGroup& group : LookAlikeGroups()) {
    EXPECT_TRUE(group.alphabet == kHiragana || group.alphabet == kKatakana ||
                group.alphabet == kBothAlphabets);
    // A group in one alphabet pairs at least two kana; across the alphabets, one kana's two forms.
    EXPECT_EQ(group.cells.size() >= 2, group.alphabet != kBothAlphabets) << Shapes(group);
    EXPECT_FALSE(group.why.empty()) << Shapes(group);
    for (const GridCell& cell : group.cells)
      EXPECT_FALSE(KanaUtf8(cell.row, cell.col, false).empty()) << cell.row << "," << cell.col;
    // insert() reports false when the text is already in the set. Kana are joined in the group's
    // own order, so the same kana listed in another order would pass as a different text.
    EXPECT_TRUE(shapes.insert(Shapes(group)).second) << "twice: " << Shapes(group);
  }
  // The groups learners are drilled on elsewhere, and those the learners ask about.
  for (const char* expected : {"シツ", "ソンノ", "タテ", "セヤ", "へヘ", "ぬめ", "ねれわ"})
    EXPECT_EQ(shapes.count(expected), 1u) << expected;
}

// Every group as the learner meets it, kana by kana: one wrong cell ticks the
// wrong kana in "&Sosies" and changes which wrong answers count as slips.
TEST(LookAlikes, EveryGroupHoldsExactlyTheKanaThatLookAlike) {
  const std::set<std::string> expected = {
      // Hiragana.
      "ぬめ", "ねれわ", "るろ", "はほ", "さき", "さち", "いり", "あお",
      // Katakana.
      "シツ", "ソンノ", "タテ", "セヤ", "クタ", "ウワフ", "コユ", "スヌ", "ルレ", "ナメ",
      // The same kana in both alphabets.
      "へヘ"};
  std::set<std::string> groups;
  for (const LookAlikeGroup& group : LookAlikeGroups()) groups.insert(Shapes(group));
  const auto listed = [](const std::set<std::string>& shapes) {
    std::string text;
    for (const std::string& shape : shapes) text += shape + " ";
    return text;
  };
  EXPECT_EQ(groups, expected) << "groups: " << listed(groups) << "\nexpected: " << listed(expected);
  // The set above merges groups with the same text, so a group listed twice would still equal the
  // expected set. Comparing the raw number of groups with the 19 expected texts catches that.
  EXPECT_EQ(LookAlikeGroups().size(), expected.size());
}

TEST(LookAlikes, CellsAreEachGroupsKanaOnce) {
  const std::vector<GridCell> cells = LookAlikeCells();
  // The two searches below rely on this order: in an unsorted list adjacent_find could miss a
  // repeat, and binary_search could miss a cell that is there.
  EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end()));
  EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end());
  for (const LookAlikeGroup& group : LookAlikeGroups())
    for (const GridCell& cell : group.cells)
      EXPECT_TRUE(std::binary_search(cells.begin(), cells.end(), cell));
  // The hiragana groups hold 16 different cells and the katakana groups 21, of which wa, nu, ru,
  // re and me are already counted; he adds the last one: 16 + 16 + 1 = 33. A kana added to a group
  // changes this number only if its cell is in no other group.
  EXPECT_EQ(cells.size(), 33u);
}

TEST(LookAlikes, PairsWithinOneAlphabet) {
  struct Pair {
    std::int32_t alphabet;
    const char* a;
    const char* b;
    bool alike;
  };
  // Likeness holds in either order and depends on the alphabet asked. A kana is not its own
  // look-alike, not even he across both alphabets, although "へヘ" is a group. shi and so each
  // belong to a katakana group, but not to the same one, so they do not match.
  for (const Pair& p : {Pair{kKatakana, "shi", "tsu", true}, Pair{kKatakana, "tsu", "shi", true},
                        Pair{kHiragana, "shi", "tsu", false}, Pair{kKatakana, "so", "no", true},
                        Pair{kKatakana, "n", "so", true}, Pair{kHiragana, "ne", "wa", true},
                        Pair{kKatakana, "ne", "wa", false}, Pair{kKatakana, "shi", "shi", false},
                        Pair{kKatakana, "shi", "so", false}, Pair{kBothAlphabets, "he", "he", false},
                        Pair{kHiragana, "nu", "me", true}, Pair{kKatakana, "na", "me", true}}) {
    // The cells are optionals dereferenced without a check, so a new row must use names that
    // CellOfRoumaji knows.
    EXPECT_EQ(AreLookAlikes(p.alphabet, *CellOfRoumaji(p.a), *CellOfRoumaji(p.b)), p.alike)
        << p.alphabet << " " << p.a << " " << p.b;
  }
}

TEST(KanaText, Utf8AndRoumajiLookup) {
  EXPECT_EQ(KanaUtf8(1, 0, false), "か");
  EXPECT_EQ(KanaUtf8(1, 0, true), "カ");
  // Columns from 5 on hold the contracted sounds: column 5 of the ka row is ki with a small ya,
  // and column 7 below ends in a small yo.
  EXPECT_EQ(KanaUtf8(1, 5, false), "きゃ");
  EXPECT_EQ(KanaUtf8(15, 7, true), "ピョ");
  EXPECT_EQ(KanaUtf8(10, 0, true), "ン");
  EXPECT_EQ(KanaUtf8(0, 5, false), "");
  EXPECT_EQ(KanaUtf8(16, 0, false), "");
  EXPECT_EQ(CellOfRoumaji("tsu"), (GridCell{3, 2}));
  EXPECT_EQ(CellOfRoumaji("di"), (GridCell{13, 1}));
  EXPECT_EQ(CellOfRoumaji(""), std::nullopt);
  // An unknown name gives no cell at all, which a caller can tell apart from the valid cell {0,
  // 0}.
  EXPECT_EQ(CellOfRoumaji("zz"), std::nullopt);
}

// Wrong answers naming a look-alike of the kana asked are counted, the latest kept.
TEST(LookAlikes, SlipsFoldFromTheAnswers) {
  struct Given {
    int row, col;
    std::int32_t alphabet;
    const char* given;
    bool right;
  };
  auto fold = [](const std::vector<Given>& given) {
    std::vector<RecordedAnswer> answers;
    std::int64_t time = 1'700'000'000;
    for (const Given& g : given) {
      RecordedAnswer a;
      // Each answer comes one second after the one before it, so the order of the list is also the
      // order in time, which decides which slip is the latest.
      a.timeUtc = time++;
      a.row = static_cast<std::uint8_t>(g.row);
      a.col = static_cast<std::uint8_t>(g.col);
      a.alphabet = g.alphabet;
      a.given = g.given;
      a.right = g.right;
      answers.push_back(a);
    }
    return FoldAnswers(answers);
  };
  const GridCell tsu{3, 2};
  struct SlipCase {
    const char* what;
    std::vector<Given> given;  // on tsu
    std::int64_t slips;
    std::optional<LookAlikeSlip> last;
  };
  // The vector type is spelled out because nested braces alone give the loop no type to deduce. A
  // last value of {} is an empty optional: no slip expected.
  for (const SlipCase& c : std::vector<SlipCase>{
           {"ツ answered shi", {{3, 2, kKatakana, "shi", false}}, 1,
            LookAlikeSlip{{2, 1}, kKatakana}},
           {"つ answered shi: not alike in hiragana", {{3, 2, kHiragana, "shi", false}}, 0, {}},
           {"ツ answered sa: not a look-alike", {{3, 2, kKatakana, "sa", false}}, 0, {}},
           {"ツ answered nothing", {{3, 2, kKatakana, "", false}}, 0, {}},
           {"ツ right", {{3, 2, kKatakana, "tsu", true}}, 0, {}},
           {"the latest slip is kept",
            {{3, 2, kKatakana, "shi", false}, {3, 2, kKatakana, "sa", false},
             {3, 2, kKatakana, "shi", false}},
            2, LookAlikeSlip{{2, 1}, kKatakana}},
       }) {
    const HistoryGrid grid = fold(c.given);
    const KanaHistory& history =
        grid[static_cast<std::size_t>(tsu.row)][static_cast<std::size_t>(tsu.col)];
    // In the last case three answers are wrong, but sa is no look-alike of tsu, so two slips
    // count.
    EXPECT_EQ(history.slips, c.slips) << c.what;
    EXPECT_EQ(history.lastSlip, c.last) << c.what;
  }
  // A slip from the other side: ソ answered "n", then ン answered "so".
  const HistoryGrid grid = fold({{2, 4, kKatakana, "n", false}, {10, 0, kKatakana, "so", false}});
  // A slip is filed under the kana asked and names the kana given: the cell of so, {2, 4}, holds
  // {10, 0} for n, and the cell of n holds so.
  EXPECT_EQ(grid[2][4].lastSlip, (LookAlikeSlip{{10, 0}, kKatakana}));
  EXPECT_EQ(grid[10][0].lastSlip, (LookAlikeSlip{{2, 4}, kKatakana}));
}

}  // namespace
}  // namespace torakuni
