// SPDX-License-Identifier: MIT
#include "core/kana_writing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace torakuni {
namespace {

// Stroke counts of the 104 cells, row by row as in the grid, hiragana then
// katakana, counted on the numbered strokes of the KanjiStrokeOrders font
// 4.003 (a combined kana adds its small kana's: ゃ 3, ゅ 2, ょ 2, ャ 2, ュ 2,
// ョ 3; ゛ adds 2, ゜ 1). 0: no kana.
constexpr std::array<std::array<std::array<int, 2>, kCols>, kRows> kStrokeCounts = {{
    {{{3, 2}, {2, 2}, {2, 3}, {2, 3}, {3, 3}, {0, 0}, {0, 0}, {0, 0}}},  // あ い う え お / ア イ ウ エ オ
    {{{3, 2}, {4, 3}, {1, 2}, {3, 3}, {2, 2}, {7, 5}, {6, 5}, {6, 6}}},  // か き く け こ きゃ きゅ きょ / カ キ ク ケ コ キャ キュ キョ
    {{{3, 3}, {1, 3}, {2, 2}, {3, 2}, {1, 2}, {4, 5}, {3, 5}, {3, 6}}},  // さ し す せ そ しゃ しゅ しょ / サ シ ス セ ソ シャ シュ ショ
    {{{4, 3}, {2, 3}, {1, 3}, {1, 3}, {2, 2}, {5, 5}, {4, 5}, {4, 6}}},  // た ち つ て と ちゃ ちゅ ちょ / タ チ ツ テ ト チャ チュ チョ
    {{{4, 2}, {3, 2}, {2, 2}, {2, 4}, {1, 1}, {6, 4}, {5, 4}, {5, 5}}},  // な に ぬ ね の にゃ にゅ にょ / ナ ニ ヌ ネ ノ ニャ ニュ ニョ
    {{{3, 2}, {1, 2}, {4, 1}, {1, 1}, {4, 4}, {4, 4}, {3, 4}, {3, 5}}},  // は ひ ふ へ ほ ひゃ ひゅ ひょ / ハ ヒ フ ヘ ホ ヒャ ヒュ ヒョ
    {{{3, 2}, {2, 3}, {3, 2}, {2, 2}, {3, 3}, {5, 5}, {4, 5}, {4, 6}}},  // ま み む め も みゃ みゅ みょ / マ ミ ム メ モ ミャ ミュ ミョ
    {{{3, 2}, {0, 0}, {2, 2}, {0, 0}, {2, 3}, {0, 0}, {0, 0}, {0, 0}}},  // や ゆ よ / ヤ ユ ヨ
    {{{2, 2}, {2, 2}, {1, 2}, {2, 1}, {1, 3}, {5, 4}, {4, 4}, {4, 5}}},  // ら り る れ ろ りゃ りゅ りょ / ラ リ ル レ ロ リャ リュ リョ
    {{{2, 2}, {0, 0}, {0, 0}, {0, 0}, {3, 3}, {0, 0}, {0, 0}, {0, 0}}},  // わ を / ワ ヲ
    {{{1, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // ん / ン
    {{{5, 4}, {6, 5}, {3, 4}, {5, 5}, {4, 4}, {9, 7}, {8, 7}, {8, 8}}},  // が ぎ ぐ げ ご ぎゃ ぎゅ ぎょ / ガ ギ グ ゲ ゴ ギャ ギュ ギョ
    {{{5, 5}, {3, 5}, {4, 4}, {5, 4}, {3, 4}, {6, 7}, {5, 7}, {5, 8}}},  // ざ じ ず ぜ ぞ じゃ じゅ じょ / ザ ジ ズ ゼ ゾ ジャ ジュ ジョ
    {{{6, 5}, {4, 5}, {3, 5}, {3, 5}, {4, 4}, {0, 0}, {0, 0}, {0, 0}}},  // だ ぢ づ で ど / ダ ヂ ヅ デ ド
    {{{5, 4}, {3, 4}, {6, 3}, {3, 3}, {6, 6}, {6, 6}, {5, 6}, {5, 7}}},  // ば び ぶ べ ぼ びゃ びゅ びょ / バ ビ ブ ベ ボ ビャ ビュ ビョ
    {{{4, 3}, {2, 3}, {5, 2}, {2, 2}, {5, 5}, {5, 5}, {4, 5}, {4, 6}}},  // ぱ ぴ ぷ ぺ ぽ ぴゃ ぴゅ ぴょ / パ ピ プ ペ ポ ピャ ピュ ピョ
}};

// The centre lines of the plain kana, authored on a 100 x 100 square after
// the font's numbered strokes: strokes split by '|', points "x,y" by spaces.
struct Shape {
  char32_t kana;
  std::string_view strokes;
};
constexpr std::array<Shape, 92> kShapes = {{
    {U'あ', "20,30 75,27|45,12 48,50 55,88|60,42 45,70 28,80 20,68 35,52 60,48 80,58 82,75 62,88"},
    {U'い', "25,25 22,55 28,78 35,72|70,35 80,55"},
    {U'う', "38,12 60,18|28,40 55,35 70,48 62,72 40,90"},
    {U'え', "40,12 60,20|28,40 68,38 30,85 45,65 60,85 80,82"},
    {U'お', "20,30 70,28|42,10 42,80 30,82 22,72 40,58 62,56 80,66 78,82 60,88|72,22 84,35"},
    {U'か', "18,40 60,35 62,55 55,85 45,80|38,15 35,50 22,85|74,28 86,55"},
    {U'き', "28,25 68,20|25,45 75,38|40,10 68,65|38,68 30,78 45,86 72,86"},
    {U'く', "65,10 30,50 65,90"},
    {U'け', "22,15 20,60 25,85|45,35 85,32|68,12 70,60 60,90"},
    {U'こ', "30,30 70,28 65,35|25,70 35,80 75,78"},
    {U'さ', "25,35 75,28|40,12 70,60|35,68 30,78 45,86 70,86"},
    {U'し', "35,10 32,65 45,85 75,75"},
    {U'す', "12,32 88,28|55,8 55,45 45,55 38,48 45,38 56,42 58,58 52,75 45,90"},
    {U'せ', "15,40 85,35|65,15 65,60 58,58|35,15 33,75 45,85 80,85"},
    {U'そ', "35,15 65,12 30,45 80,42 50,55 45,72 60,88"},
    {U'た', "15,30 50,28|35,12 20,85|55,50 80,47|55,70 60,82 85,82"},
    {U'ち', "20,30 75,25|45,12 32,60 55,50 75,60 70,80 45,90"},
    {U'つ', "15,40 55,30 80,40 75,65 45,80"},
    {U'て', "15,30 80,25 50,45 42,65 50,82 65,88"},
    {U'と', "35,15 42,45|70,35 35,60 32,78 50,86 80,85"},
    {U'な', "15,30 50,27|35,12 20,70|65,35 80,45|62,50 62,85 45,88 40,78 55,72 78,82 85,90"},
    {U'に', "22,15 20,60 25,85|50,30 78,28|48,62 55,78 82,80"},
    {U'ぬ', "20,30 35,75|65,20 45,80 25,72 30,50 60,35 82,50 80,75 70,88 60,80 75,72 90,85"},
    {U'ね', "30,10 30,90|15,35 45,30 20,80 50,45 75,45 82,65 75,85 62,82 68,72 90,88"},
    {U'の', "52,30 40,70 25,78 18,60 35,35 65,28 82,45 80,70 60,85"},
    {U'は', "22,15 20,60 25,85|45,32 85,30|65,12 65,75 55,88 45,80 55,72 75,78 88,88"},
    {U'ひ', "15,30 40,28 25,55 30,80 50,85 70,70 72,30 80,55 90,65"},
    {U'ふ', "45,15 55,25|55,35 45,60 55,78 45,85|25,60 15,80|75,55 88,78"},
    {U'へ', "12,60 35,35 88,75"},
    {U'ほ', "22,15 20,60 25,85|45,20 85,18|45,45 85,43|65,18 65,75 55,88 45,80 55,72 75,78 88,88"},
    {U'ま', "25,25 75,22|25,48 75,45|50,10 50,75 40,88 30,78 45,72 65,78 82,88"},
    {U'み', "25,20 55,20 35,70 25,80 18,70 40,55 70,62 85,78|70,40 60,90"},
    {U'む', "15,35 50,32|32,10 32,60 24,66 20,58 30,54 34,62 34,80 44,88 70,86 80,72 78,62|72,20 84,32"},
    {U'め', "25,30 40,75|65,20 45,80 25,72 30,50 60,35 82,50 80,75 60,88"},
    {U'も', "48,8 38,40 35,65 42,82 58,88 74,78 76,60|20,35 72,32|18,56 70,52"},
    {U'や', "20,45 60,30 85,40 80,55 60,60|45,15 55,28|30,15 58,90"},
    {U'ゆ', "22,25 20,70 28,50 50,35 72,38 82,55 72,72 55,70|52,12 54,60 42,90"},
    {U'よ', "50,35 80,32|45,10 45,70 30,80 22,72 35,65 60,72 80,88"},
    {U'ら', "38,10 52,22|30,30 25,62 45,48 68,52 72,70 40,90"},
    {U'り', "30,20 25,50 35,65|65,15 70,50 60,75 45,90"},
    {U'る', "25,15 70,15 25,65 60,50 80,65 70,85 48,88 40,78 52,72 60,84"},
    {U'れ', "30,8 30,92|12,36 42,30 16,80 42,50 62,38 66,55 66,80 76,88 90,82"},
    {U'ろ', "25,15 70,15 25,65 60,50 80,65 70,85 45,88"},
    {U'わ', "30,10 30,90|15,35 45,30 20,80 50,45 75,45 82,65 70,85 55,85"},
    {U'を', "20,22 65,20|42,10 25,50 50,40 55,50|75,38 40,60 45,82 80,88"},
    {U'ん', "50,10 20,85 35,58 50,55 55,80 68,82 85,65"},
    {U'ア', "20,22 80,20 60,45|48,35 45,60 25,88"},
    {U'イ', "70,12 20,55|45,38 45,90"},
    {U'ウ', "50,8 50,22|20,25 20,45|20,28 80,28 75,55 45,88"},
    {U'エ', "25,25 75,25|50,25 50,78|15,80 85,80"},
    {U'オ', "15,35 85,35|60,10 60,88 50,82|58,38 20,78"},
    {U'カ', "20,35 75,32 72,75 60,85|45,12 40,55 20,85"},
    {U'キ', "20,32 80,28|15,58 85,52|45,10 55,90"},
    {U'ク', "40,12 20,45|40,25 75,25 60,60 25,90"},
    {U'ケ', "35,12 15,45|28,32 85,32|60,32 55,65 30,90"},
    {U'コ', "20,25 78,25 78,78|20,78 80,78"},
    {U'サ', "12,38 88,38|32,15 32,62|68,12 65,62 40,90"},
    {U'シ', "20,20 35,30|15,45 32,55|20,85 50,70 82,25"},
    {U'ス', "20,20 75,20 55,55 20,88|52,55 85,85"},
    {U'セ', "12,45 85,35 65,55|35,12 35,80 45,88 80,85"},
    {U'ソ', "25,25 38,50|78,20 65,60 30,90"},
    {U'タ', "40,12 18,45|40,25 75,25 60,60 25,90|30,45 70,62"},
    {U'チ', "75,10 25,25|12,45 88,45|50,22 50,65 35,90"},
    {U'ツ', "15,25 25,45|42,20 50,40|82,20 70,60 35,88"},
    {U'テ', "25,18 75,18|12,42 88,42|50,42 48,65 30,88"},
    {U'ト', "35,10 35,90|38,40 72,58"},
    {U'ナ', "12,40 88,40|55,10 55,55 30,90"},
    {U'ニ', "25,30 75,30|12,75 88,75"},
    {U'ヌ', "20,20 75,20 60,55 20,88|35,45 80,80"},
    {U'ネ', "48,8 52,22|20,30 75,30 20,78|50,50 50,92|60,55 85,72"},
    {U'ノ', "75,12 60,55 20,88"},
    {U'ハ', "35,30 12,75|62,25 88,75"},
    {U'ヒ', "25,48 80,30|25,12 25,80 40,88 85,85"},
    {U'フ', "15,20 80,20 70,55 30,88"},
    {U'ヘ', "12,60 35,35 88,75"},
    {U'ホ', "15,35 85,35|50,10 50,80 42,75|30,50 15,75|70,50 85,75"},
    {U'マ', "15,25 85,25 45,70|38,52 70,88"},
    {U'ミ', "30,15 70,28|32,40 68,52|25,65 75,85"},
    {U'ム', "45,12 20,78 80,70|65,55 82,88"},
    {U'メ', "75,12 60,55 20,88|32,35 82,80"},
    {U'モ', "20,22 80,22|12,48 88,48|45,22 45,78 55,88 85,85"},
    {U'ヤ', "15,40 85,32 70,55|35,12 55,90"},
    {U'ユ', "22,30 72,30 70,82|12,82 88,82"},
    {U'ヨ', "20,20 78,20 78,85|25,52 78,52|20,85 78,85"},
    {U'ラ', "25,15 75,15|18,38 80,38 65,65 30,90"},
    {U'リ', "30,15 30,60|72,12 72,55 40,90"},
    {U'ル', "35,15 33,55 15,88|60,12 60,82 85,60"},
    {U'レ', "25,12 25,85 85,55"},
    {U'ロ', "20,20 20,85|20,20 80,20 80,85|20,85 80,85"},
    {U'ワ', "20,20 20,45|20,20 80,20 70,55 35,88"},
    {U'ヲ', "20,20 80,20|22,48 75,48|80,20 70,60 35,90"},
    {U'ン', "20,25 35,38|20,85 55,70 85,30"},
}};

// The marks of the voiced kana, in the top right corner.
constexpr std::string_view kDakuten = "78,6 84,20|88,4 94,18";
constexpr std::string_view kHandakuten = "86,6 80,10 80,18 86,22 92,18 92,10 86,6";

constexpr char32_t kKatakanaShift = U'ア' - U'あ';

InkDrawing ParseStrokes(std::string_view text) {
  InkDrawing drawing(1);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '|') {
      drawing.emplace_back();
      ++i;
      continue;
    }
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    InkPoint point;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    point.x = value;
    ++i;  // ','
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    point.y = value;
    drawing.back().push_back(point);
  }
  return drawing;
}

// The one code point of a UTF-8 text of three bytes (where the kana lie);
// nothing otherwise.
std::optional<char32_t> OneKana(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  const auto b2 = static_cast<unsigned char>(text[2]);
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return std::nullopt;
  return static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

std::string Utf8(char32_t c) {
  std::string text;
  text += static_cast<char>(0xE0 | (c >> 12));
  text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (c & 0x3F));
  return text;
}

// How a kana of the grid (or a small ゃゅょ) is made: a plain shape, and
// the marks added to it.
struct Make {
  char32_t plain = 0;
  int marks = 0;  // 0, 2 (゛) or 1 (゜)
};

const std::map<char32_t, Make>& Makes() {
  static const std::map<char32_t, Make> makes = [] {
    std::map<char32_t, Make> result;
    for (const Shape& shape : kShapes) result[shape.kana] = {shape.kana, 0};
    // The voiced rows after the plain rows they come from.
    constexpr std::array<std::pair<int, int>, 5> kVoiced = {{{11, 1}, {12, 2}, {13, 3}, {14, 5}, {15, 5}}};
    for (const auto& [row, plainRow] : kVoiced) {
      for (int col = 0; col < 5; ++col) {
        for (bool katakana : {false, true}) {
          const auto voiced = OneKana(KanaUtf8(row, col, katakana));
          const auto plain = OneKana(KanaUtf8(plainRow, col, katakana));
          if (voiced && plain) result[*voiced] = {*plain, row == 15 ? 1 : 2};
        }
      }
    }
    // The small ya, yu and yo sit one code point below the large ones.
    for (char32_t large : {U'や', U'ゆ', U'よ', U'ヤ', U'ユ', U'ヨ'}) result[large - 1] = {large, 0};
    return result;
  }();
  return makes;
}

std::optional<Make> MakeOf(std::string_view kana) {
  const auto c = OneKana(kana);
  if (!c) return std::nullopt;
  const auto& makes = Makes();
  const auto it = makes.find(*c);
  if (it == makes.end()) return std::nullopt;
  return it->second;
}

std::string_view ShapeOf(char32_t plain) {
  for (const Shape& shape : kShapes)
    if (shape.kana == plain) return shape.strokes;
  return {};
}

// The large kana for a small one; the kana itself otherwise.
char32_t Large(char32_t c) {
  for (char32_t large : {U'や', U'ゆ', U'よ', U'ヤ', U'ユ', U'ヨ'})
    if (c == large - 1) return large;
  return c;
}

}  // namespace

std::optional<InkDrawing> KanaTemplate(std::string_view kana) {
  const auto make = MakeOf(kana);
  if (!make) return std::nullopt;
  InkDrawing drawing = ParseStrokes(ShapeOf(make->plain));
  if (make->marks == 2) {
    for (InkStroke& stroke : ParseStrokes(kDakuten)) drawing.push_back(std::move(stroke));
  } else if (make->marks == 1) {
    drawing.push_back(ParseStrokes(kHandakuten).front());
  }
  return drawing;
}

int StrokeCount(GridCell cell, bool katakana) {
  if (cell.row < 0 || cell.row >= kRows || cell.col < 0 || cell.col >= kCols) return 0;
  return kStrokeCounts[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.col)][katakana ? 1 : 0];
}

int KanaStrokeCount(std::string_view kana) {
  const auto drawing = KanaTemplate(kana);
  return drawing ? static_cast<int>(drawing->size()) : 0;
}

int OtherStrokeCount(std::string_view kana) {
  const auto c = OneKana(kana);
  if (!c) return 0;
  // The voiced forms keep their plain kana's other count, plus their marks.
  const auto make = MakeOf(kana);
  if (!make) return 0;
  int plain = 0;
  switch (make->plain) {
    case U'そ': plain = 2; break;
    case U'き': plain = 3; break;
    case U'さ': plain = 2; break;
    case U'り': plain = 1; break;
    default: return 0;
  }
  return plain + make->marks;
}

std::vector<std::string> KanaToWrite(GridCell cell, bool katakana) {
  const std::string text = KanaUtf8(cell.row, cell.col, katakana);
  std::vector<std::string> kana;
  for (std::size_t i = 0; i + 3 <= text.size(); i += 3) kana.push_back(text.substr(i, 3));
  return kana;
}

std::vector<InkDrawing> SplitInHalves(const InkDrawing& drawing, double width) {
  std::vector<InkDrawing> halves(2);
  for (const InkStroke& stroke : drawing) {
    if (stroke.empty()) continue;
    std::size_t left = 0;
    for (const InkPoint& point : stroke)
      if (point.x < width / 2) ++left;
    halves[2 * left >= stroke.size() ? 0 : 1].push_back(stroke);
  }
  return halves;
}

bool IsGridKana(std::string_view text) { return MakeOf(text).has_value(); }

std::string OtherAlphabet(std::string_view kana) {
  const auto c = OneKana(kana);
  if (!c || !IsGridKana(kana)) return {};
  return Utf8(*c >= U'ァ' ? *c - kKatakanaShift : *c + kKatakanaShift);
}

bool SameShapeInBothAlphabets(std::string_view kana) {
  const auto c = OneKana(kana);
  if (!c) return false;
  for (char32_t same : {U'へ', U'べ', U'ぺ'})
    if (*c == same || *c == same + kKatakanaShift) return true;
  return false;
}

std::vector<WritingCandidate> KanaCandidates(const std::vector<WritingCandidate>& candidates) {
  std::vector<WritingCandidate> kana;
  for (const WritingCandidate& candidate : candidates) {
    if (!IsGridKana(candidate.text)) continue;
    const std::string text = Utf8(Large(*OneKana(candidate.text)));
    const auto same = std::find_if(kana.begin(), kana.end(),
                                   [&](const WritingCandidate& k) { return k.text == text; });
    if (same == kana.end()) {
      kana.push_back({text, candidate.score});
    } else {
      same->score = std::max(same->score, candidate.score);
    }
  }
  std::stable_sort(kana.begin(), kana.end(), [](const WritingCandidate& a, const WritingCandidate& b) {
    return a.score > b.score;
  });
  return kana;
}

InkDrawing FittedDrawing(const InkDrawing& drawing, double side) {
  double minX = std::numeric_limits<double>::max(), minY = minX;
  double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
  for (const InkStroke& stroke : drawing)
    for (const InkPoint& p : stroke) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  InkDrawing result = drawing;
  if (minX > maxX) return result;
  const double fill = side * kFittedShare;
  const double scale = fill / std::max({maxX - minX, maxY - minY, 1e-9});
  const double offsetX = (side - (maxX - minX) * scale) / 2;
  const double offsetY = (side - (maxY - minY) * scale) / 2;
  for (InkStroke& stroke : result)
    for (InkPoint& p : stroke) p = {(p.x - minX) * scale + offsetX, (p.y - minY) * scale + offsetY};
  return result;
}

namespace {

constexpr std::size_t kSamples = 8;

InkDrawing Normalised(const InkDrawing& drawing) { return FittedDrawing(drawing, kTemplateSide / kFittedShare); }

// kSamples points spread evenly along the stroke's length.
std::array<InkPoint, kSamples> Resampled(const InkStroke& stroke) {
  std::array<InkPoint, kSamples> samples{};
  if (stroke.empty()) return samples;
  std::vector<double> along(stroke.size(), 0);
  for (std::size_t i = 1; i < stroke.size(); ++i)
    along[i] = along[i - 1] + std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
  const double length = along.back();
  std::size_t segment = 1;
  for (std::size_t s = 0; s < kSamples; ++s) {
    const double at = length * static_cast<double>(s) / (kSamples - 1);
    while (segment + 1 < stroke.size() && along[segment] < at) ++segment;
    if (stroke.size() == 1 || length <= 0) {
      samples[s] = stroke.front();
      continue;
    }
    const double span = along[segment] - along[segment - 1];
    const double t = span > 0 ? std::clamp((at - along[segment - 1]) / span, 0.0, 1.0) : 0.0;
    samples[s] = {stroke[segment - 1].x + t * (stroke[segment].x - stroke[segment - 1].x),
                  stroke[segment - 1].y + t * (stroke[segment].y - stroke[segment - 1].y)};
  }
  return samples;
}

double Distance(const std::array<InkPoint, kSamples>& a, const std::array<InkPoint, kSamples>& b,
                bool reversed) {
  double sum = 0;
  for (std::size_t i = 0; i < kSamples; ++i) {
    const InkPoint& q = b[reversed ? kSamples - 1 - i : i];
    sum += std::hypot(a[i].x - q.x, a[i].y - q.y);
  }
  return sum / kSamples;
}

// How much closer, in template units per stroke, another order must bring
// the strokes to their template before the order drawn is called wrong, and
// a stroke drawn backwards before its direction is: a hand's wobble moves a
// stroke's points by a few units, a stroke in the wrong place by tens.
constexpr double kOrderSlack = 6;
constexpr double kDirectionSlack = 12;

}  // namespace

StrokeCheck CheckStrokes(std::string_view kana, const InkDrawing& drawing) {
  StrokeCheck check;
  check.drawn = static_cast<int>(drawing.size());
  const auto shape = KanaTemplate(kana);
  check.expected = shape ? static_cast<int>(shape->size()) : 0;
  if (!shape) return check;
  if (check.drawn != check.expected) {
    check.verdict = check.drawn == OtherStrokeCount(kana) ? StrokeVerdict::kRight : StrokeVerdict::kCount;
    return check;
  }
  const InkDrawing drawn = Normalised(drawing);
  const InkDrawing model = Normalised(*shape);
  const std::size_t n = drawn.size();
  std::vector<std::array<InkPoint, kSamples>> a, b;
  for (const InkStroke& stroke : drawn) a.push_back(Resampled(stroke));
  for (const InkStroke& stroke : model) b.push_back(Resampled(stroke));
  // cost[i][j]: drawn stroke i against template stroke j, either way round.
  std::vector<std::vector<double>> cost(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) cost[i][j] = std::min(Distance(a[i], b[j], false), Distance(a[i], b[j], true));
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  auto total = [&](const std::vector<std::size_t>& o) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += cost[i][o[i]];
    return sum;
  };
  const double asDrawn = total(order);
  double best = asDrawn;
  std::vector<std::size_t> permutation = order;
  while (std::next_permutation(permutation.begin(), permutation.end())) best = std::min(best, total(permutation));
  if (asDrawn - best > kOrderSlack * static_cast<double>(n) / 2) {
    check.verdict = StrokeVerdict::kOrder;
    return check;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (Distance(a[i], b[i], false) > Distance(a[i], b[i], true) + kDirectionSlack) {
      check.verdict = StrokeVerdict::kDirection;
      check.stroke = static_cast<int>(i) + 1;
      return check;
    }
  }
  return check;
}

std::string StrokeNote(const StrokeCheck& check) {
  switch (check.verdict) {
    case StrokeVerdict::kRight: return {};
    case StrokeVerdict::kCount:
      return std::to_string(check.drawn) + (check.drawn > 1 ? " traits" : " trait") + " au lieu de " +
             std::to_string(check.expected);
    case StrokeVerdict::kOrder: return "ordre des traits";
    case StrokeVerdict::kDirection: return "sens du trait " + std::to_string(check.stroke);
  }
  return {};
}

WritingMark MarkBox(std::string_view expected, const std::vector<WritingCandidate>& candidates,
                    const InkDrawing& drawing) {
  WritingMark mark;
  const auto kana = KanaCandidates(candidates);
  // A small kana is written, and read, as the large one.
  const auto c = OneKana(expected);
  const std::string wanted = c ? Utf8(Large(*c)) : std::string(expected);
  if (kana.empty()) {
    mark.note = drawing.empty() ? "rien n'est dessiné" : "aucun kana reconnu";
    return mark;
  }
  mark.recognised = kana.front().text;
  bool read = mark.recognised == wanted;
  if (!read && mark.recognised == OtherAlphabet(wanted)) {
    const auto it = std::find_if(kana.begin(), kana.end(),
                                 [&](const WritingCandidate& k) { return k.text == wanted; });
    read = SameShapeInBothAlphabets(wanted) ||
           (it != kana.end() && kana.front().score - it->score <= kOtherAlphabetMargin);
    if (read) mark.recognised = wanted;
  }
  if (!read) return mark;
  mark.strokes = CheckStrokes(wanted, drawing);
  mark.note = StrokeNote(mark.strokes);
  mark.right = mark.strokes.verdict == StrokeVerdict::kRight;
  return mark;
}

RecordedAnswer WrittenAnswer(GridCell cell, bool katakana, const WritingAnswer& answer,
                             std::int64_t timeUtc) {
  RecordedAnswer written;
  written.timeUtc = timeUtc;
  written.row = static_cast<std::uint8_t>(cell.row);
  written.col = static_cast<std::uint8_t>(cell.col);
  written.alphabet = katakana ? kKatakana : kHiragana;
  written.sens = kWritten;
  written.mode = kFreeMode;
  written.given = answer.Recognised();
  written.right = answer.right;
  return written;
}

std::string WritingAnswer::Recognised() const {
  std::string text;
  for (const WritingMark& box : boxes) text += box.recognised.empty() ? "?" : box.recognised;
  return text;
}

std::string WritingAnswer::Note() const {
  std::string text;
  for (const WritingMark& box : boxes) {
    if (box.note.empty()) continue;
    if (!text.empty()) text += ", ";
    text += box.note;
  }
  return text;
}

WritingAnswer MarkWriting(const std::vector<std::string>& expected,
                          const std::vector<std::vector<WritingCandidate>>& candidates,
                          const std::vector<InkDrawing>& drawings) {
  WritingAnswer answer;
  answer.right = !expected.empty();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    static const std::vector<WritingCandidate> kNone;
    static const InkDrawing kEmpty;
    answer.boxes.push_back(MarkBox(expected[i], i < candidates.size() ? candidates[i] : kNone,
                                   i < drawings.size() ? drawings[i] : kEmpty));
    answer.right = answer.right && answer.boxes.back().right;
  }
  return answer;
}

}  // namespace torakuni
