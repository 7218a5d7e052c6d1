// SPDX-License-Identifier: MIT
#include "core/kana_writing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace torakuni {
namespace {

// Every cell's kana, in both alphabets.
template <typename Visit>
void ForEachKana(Visit visit) {
  // Goes row by row and, within a cell, hiragana before katakana. Cells without a kana have an
  // empty text and are skipped, which leaves 2 x 104 = 208 visits.
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      for (bool katakana : {false, true})
        if (!KanaUtf8(row, col, katakana).empty()) visit(GridCell{row, col}, katakana);
}

TEST(KanaWriting, StrokeTableAgreesWithTheTemplatesOfAll104KanaInBothAlphabets) {
  int cells = 0;
  ForEachKana([&](GridCell cell, bool katakana) {
    ++cells;
    // A combined kana comes back as two separate kana, each with its own template.
    const auto kana = KanaToWrite(cell, katakana);
    ASSERT_TRUE(kana.size() == 1 || kana.size() == 2);
    int sum = 0;
    for (const std::string& one : kana) {
      const auto shape = KanaTemplate(one);
      // A failed ASSERT returns from this lambda alone, so the remaining kana are still visited.
      ASSERT_TRUE(shape.has_value()) << one;
      for (const InkStroke& stroke : *shape) {
        // A stroke needs two points to have a direction.
        EXPECT_GE(stroke.size(), 2u) << one;
        for (const InkPoint& p : stroke) {
          EXPECT_TRUE(p.x >= 0 && p.x <= kTemplateSide && p.y >= 0 && p.y <= kTemplateSide) << one;
        }
      }
      sum += static_cast<int>(shape->size());
    }
    // The count of a combined kana is the sum of its parts: 4 for き and 3 for ゃ make 7.
    EXPECT_EQ(StrokeCount(cell, katakana), sum) << KanaUtf8(cell.row, cell.col, katakana);
  });
  // Without this total, a loop that visited nothing would pass.
  EXPECT_EQ(cells, 2 * kKanaCount);
  // A cell without a kana and a position outside the grid both count 0 strokes.
  EXPECT_EQ(StrokeCount({0, 5}, false), 0);
  EXPECT_EQ(StrokeCount({-1, 0}, true), 0);
}

TEST(KanaWriting, KnownStrokeCounts) {
  // A table of counts as the font numbers them, the voiced marks included.
  const std::vector<std::pair<std::string, int>> cases = {
      {"あ", 3}, {"く", 1}, {"き", 4}, {"ふ", 4}, {"を", 3}, {"ん", 1}, {"ぎ", 6}, {"ぽ", 5},
      {"ア", 2}, {"シ", 3}, {"ツ", 3}, {"ネ", 4}, {"ノ", 1}, {"ボ", 6}, {"ヲ", 3}, {"ン", 2},
      {"ゃ", 3}, {"ョ", 3}, {"漢", 0}, {"a", 0}, {"", 0}, {"がぎ", 0}};
  // A kanji, a Latin letter, an empty text and a pair of kana give 0.
  for (const auto& [kana, count] : cases) EXPECT_EQ(KanaStrokeCount(kana), count) << kana;
  // The second count accepted for a kana that is also written with joined strokes: ぎ has 6
  // strokes, or 5. 0 means there is no second count.
  EXPECT_EQ(OtherStrokeCount("そ"), 2);
  EXPECT_EQ(OtherStrokeCount("ぎ"), 5);
  EXPECT_EQ(OtherStrokeCount("ソ"), 0);
}

TEST(KanaWriting, CombinedKanaAreWrittenInTwoBoxesSplitByHalves) {
  EXPECT_EQ(KanaToWrite({1, 5}, false), (std::vector<std::string>{"き", "ゃ"}));
  EXPECT_EQ(KanaToWrite({2, 1}, true), (std::vector<std::string>{"シ"}));
  EXPECT_TRUE(KanaToWrite({0, 7}, true).empty());
  // The middle is at x = 50. The third stroke starts at 45, but two of its three points, and its
  // mean x of 65, lie to the right.
  const InkDrawing drawing = {{{10, 10}, {40, 10}}, {{60, 10}, {90, 50}}, {{45, 0}, {70, 0}, {80, 0}}};
  const auto halves = SplitInHalves(drawing, 100);
  ASSERT_EQ(halves.size(), 2u);
  ASSERT_EQ(halves[0].size(), 1u);
  ASSERT_EQ(halves[1].size(), 2u);
  EXPECT_EQ(halves[1][1].size(), 3u);  // mostly on the right: the second kana's
}

TEST(KanaWriting, CandidateFilterKeepsTheBestKanaAndDropsKanji) {
  const std::vector<WritingCandidate> recognised = {
      {"二", 0.8}, {"天", -0.7}, {"こ", -0.9}, {"エ", -0.95}, {"ゃ", -0.96}, {"や", -0.97}, {"こ", -0.99}, {"ab", 2}};
  const auto kana = KanaCandidates(recognised);
  // The small ゃ is read as や and keeps its own score of -0.96, so the や that follows is a
  // duplicate and is dropped, as is the second こ. "ab" goes too, in spite of the highest score.
  const std::vector<WritingCandidate> expected = {{"こ", -0.9}, {"エ", -0.95}, {"や", -0.96}};
  EXPECT_EQ(kana, expected);
  EXPECT_TRUE(KanaCandidates({{"口", 1}, {"十", 0.5}}).empty());
}

TEST(KanaWriting, OtherAlphabet) {
  // The two characters look the same on screen but are different code points.
  EXPECT_EQ(OtherAlphabet("へ"), "ヘ");
  EXPECT_EQ(OtherAlphabet("ヘ"), "へ");
  EXPECT_EQ(OtherAlphabet("ぽ"), "ポ");
  // A kanji and the long vowel mark have no counterpart, which gives an empty text.
  EXPECT_EQ(OtherAlphabet("二"), "");
  EXPECT_EQ(OtherAlphabet("ー"), "");
}

// A kana's template, its strokes reordered, reversed or dropped, moved and
// scaled as a hand would place it on a canvas.
InkDrawing Drawn(const std::string& kana, const std::vector<int>& order = {}, int reversed = 0) {
  // The kana must have a template, since the optional is dereferenced unchecked.
  InkDrawing shape = *KanaTemplate(kana);
  InkDrawing drawing;
  std::vector<int> strokes = order;
  // An empty order stands for all the strokes in their normal sequence, numbered from 1.
  if (strokes.empty())
    for (int i = 1; i <= static_cast<int>(shape.size()); ++i) strokes.push_back(i);
  for (int i : strokes) {
    InkStroke stroke = shape[static_cast<std::size_t>(i - 1)];
    // Numbers start at 1, so the default of 0 reverses nothing.
    if (i == reversed) std::reverse(stroke.begin(), stroke.end());
    // Both axes share one scale, so shape and directions are kept: (10, 20) becomes (55, 62).
    for (InkPoint& p : stroke) p = {p.x * 2.5 + 30, p.y * 2.5 + 12};
    drawing.push_back(stroke);
  }
  return drawing;
}

TEST(KanaWriting, StrokeChecks) {
  struct Case {
    std::string kana;
    std::vector<int> order;
    int reversed;
    StrokeVerdict verdict;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"く", {}, 0, StrokeVerdict::kRight, ""},
      {"あ", {}, 0, StrokeVerdict::kRight, ""},
      {"シ", {}, 0, StrokeVerdict::kRight, ""},
      {"ぎ", {}, 0, StrokeVerdict::kRight, ""},
      {"た", {2, 1, 3, 4}, 0, StrokeVerdict::kOrder, "ordre des traits"},
      {"ツ", {3, 1, 2}, 0, StrokeVerdict::kOrder, "ordre des traits"},
      {"エ", {1, 3, 2}, 0, StrokeVerdict::kOrder, "ordre des traits"},
      {"シ", {}, 3, StrokeVerdict::kDirection, "sens du trait 3"},
      {"ニ", {}, 2, StrokeVerdict::kDirection, "sens du trait 2"},
      {"こ", {1, 2, 2}, 0, StrokeVerdict::kCount, "3 traits au lieu de 2"},
      {"き", {1, 2, 3}, 0, StrokeVerdict::kRight, ""},  // the last two joined
      {"ソ", {1}, 0, StrokeVerdict::kCount, "1 trait au lieu de 2"},
  };
  // Each drawing comes from the kana's own template, so the verdict depends on the order,
  // direction or number of strokes and not on the shape.
  for (const Case& c : cases) {
    const StrokeCheck check = CheckStrokes(c.kana, Drawn(c.kana, c.order, c.reversed));
    EXPECT_EQ(check.verdict, c.verdict) << c.kana;
    EXPECT_EQ(StrokeNote(check), c.note) << c.kana;
  }
}

TEST(KanaWriting, MarkingTakesTheExpectedKanaFirstAmongKana) {
  const InkDrawing ko = Drawn("こ");
  // The kanji before it do not count.
  WritingMark mark = MarkBox("こ", {{"二", 0.8}, {"こ", -0.9}, {"た", -0.95}}, ko);
  EXPECT_TRUE(mark.right);
  EXPECT_EQ(mark.recognised, "こ");
  EXPECT_EQ(mark.note, "");
  // Another kana first: wrong, and named.
  mark = MarkBox("シ", {{"ツ", 0.5}, {"シ", 0.45}}, Drawn("ツ"));
  EXPECT_FALSE(mark.right);
  EXPECT_EQ(mark.recognised, "ツ");
  // The same kana of the other alphabet first, within the margin: read as the one asked.
  mark = MarkBox("へ", {{"ヘ", 0.5}, {"へ", 0.5 - kOtherAlphabetMargin}}, Drawn("へ"));
  EXPECT_TRUE(mark.right);
  EXPECT_EQ(mark.recognised, "へ");
  // One shape in both alphabets: whatever the score of the one asked.
  mark = MarkBox("ベ", {{"べ", 0.9}, {"ぺ", -0.5}}, Drawn("ベ"));
  // The kana asked is not even among the candidates here. Its twin in first place is enough.
  EXPECT_TRUE(mark.right);
  EXPECT_EQ(mark.recognised, "ベ");
  EXPECT_FALSE(SameShapeInBothAlphabets("か"));
  // か and カ differ in shape, so the margin applies, and this gap exceeds it by 0.1.
  mark = MarkBox("か", {{"カ", 0.5}, {"か", 0.4 - kOtherAlphabetMargin}}, Drawn("か"));
  EXPECT_FALSE(mark.right);
  EXPECT_EQ(mark.recognised, "カ");
  // Recognised, but not the strokes of the kana.
  mark = MarkBox("こ", {{"こ", 0.5}}, Drawn("こ", {1, 2, 2}));
  // Recognition alone is not enough: the strokes must pass the check as well.
  EXPECT_FALSE(mark.right);
  EXPECT_EQ(mark.recognised, "こ");
  EXPECT_EQ(mark.note, "3 traits au lieu de 2");
  // Nothing recognised, nothing drawn.
  EXPECT_EQ(MarkBox("こ", {{"二", 0.5}}, ko).note, "aucun kana reconnu");
  // An empty drawing has its own note, distinct from ink in which no kana was found.
  EXPECT_EQ(MarkBox("こ", {}, {}).note, "rien n'est dessiné");
}

TEST(KanaWriting, CombinedKanaAreRightWhenBothBoxesAre) {
  const std::vector<std::string> kya = {"き", "ゃ"};
  // Candidates and drawings are matched to the kana by position. や is accepted for the small ゃ,
  // and the answer reports it in full size.
  WritingAnswer answer = MarkWriting(kya, {{{"き", 1}}, {{"や", 1}}}, {Drawn("き"), Drawn("ゃ")});
  EXPECT_TRUE(answer.right);
  EXPECT_EQ(answer.Recognised(), "きや");
  answer = MarkWriting(kya, {{{"き", 1}}, {{"ゆ", 1}}}, {Drawn("き"), Drawn("ゆ")});
  EXPECT_FALSE(answer.right);
  EXPECT_EQ(answer.Recognised(), "きゆ");
  // The second box has neither candidates nor a drawing: it shows as "?" in the recognised text,
  // and its note is joined to that of the first box.
  answer = MarkWriting(kya, {{{"き", 1}}}, {Drawn("き", {2, 1, 3, 4})});
  EXPECT_FALSE(answer.right);
  EXPECT_EQ(answer.Recognised(), "き?");
  EXPECT_EQ(answer.Note(), "ordre des traits, rien n'est dessiné");
  // With no kana asked there is nothing to get right, so the answer is not right.
  EXPECT_FALSE(MarkWriting({}, {}, {}).right);
}

}  // namespace
}  // namespace torakuni
