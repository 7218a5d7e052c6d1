// SPDX-License-Identifier: MIT
#pragma once
// Writing the kana by hand: the strokes of each kana (how many, in which
// order, which way), what a recogniser's candidates are worth, and how a
// drawing is marked.
//
// The stroke counts and the stroke order are those of the numbered strokes
// of the KanjiStrokeOrders font (version 4.003, Debian's
// fonts-kanjistrokeorders), which the writing window shows beside the
// learner's drawing; they agree with the order taught in Japanese schools.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"

namespace torakuni {

// A point of a drawing; any unit, y growing downwards.
struct InkPoint {
  double x = 0;
  double y = 0;
};
using InkStroke = std::vector<InkPoint>;
using InkDrawing = std::vector<InkStroke>;

// The side of the square in which the stroke templates are drawn.
inline constexpr double kTemplateSide = 100;

// The centre lines of one kana's strokes, in order and in the direction they
// are drawn, in a kTemplateSide square: a single kana of either alphabet
// (UTF-8), its voiced forms and the small ゃゅょャュョ included (a small kana
// has the shape of the large one). Nothing for a text that is not one kana
// of the grid.
std::optional<InkDrawing> KanaTemplate(std::string_view kana);

// The number of strokes of the kana of a cell (a combined kana: both of its
// kana's), as the font numbers them; 0 for a cell without kana.
int StrokeCount(GridCell cell, bool katakana);

// The number of strokes of one kana (UTF-8); 0 for a text that is not one.
int KanaStrokeCount(std::string_view kana);

// Another count of strokes that a careful hand also uses for this kana (そ
// in two strokes, き and さ with their last two joined, り in one, ...); 0
// when there is none.
int OtherStrokeCount(std::string_view kana);

// The kana a cell asks to write, one text per box: one for a plain kana,
// two for a combined one (the second is the small kana, written in a box
// of its own).
std::vector<std::string> KanaToWrite(GridCell cell, bool katakana);

// Splits a drawing of a combined kana, drawn in a canvas `width` wide with
// the first kana on the left half, into the two kana's drawings: each stroke
// goes to the half in which most of it lies, in the order drawn.
std::vector<InkDrawing> SplitInHalves(const InkDrawing& drawing, double width);

// The drawing moved and scaled, its proportions kept, so that its bounding
// box fills kFittedShare of a square `side` wide and sits in its middle: how
// drawings reach the recogniser, wherever and however large they were drawn.
inline constexpr double kFittedShare = 0.8;
InkDrawing FittedDrawing(const InkDrawing& drawing, double side);

// One answer of a recogniser: a text and its score, higher is likelier.
struct WritingCandidate {
  std::string text;
  double score = 0;
  friend bool operator==(const WritingCandidate&, const WritingCandidate&) = default;
};

// True when `text` is one kana of the grid, of either alphabet (voiced and
// small kana included).
bool IsGridKana(std::string_view text);

// The candidates that are kana, best first: a recogniser that also knows the
// kanji gives 二 before こ and 口 before ロ; those are dropped. Small kana
// count as the large one (a box has no size to tell them apart). Each kana
// is kept once, with its best score.
std::vector<WritingCandidate> KanaCandidates(const std::vector<WritingCandidate>& candidates);

// The same kana in the other alphabet (か for カ, カ for か); empty for a
// text that is not one kana.
std::string OtherAlphabet(std::string_view kana);

// True for the kana written exactly alike in both alphabets (へ and ヘ, with
// their voiced forms): no recogniser can tell them apart, so a recogniser
// knows one of each pair and either is read as the kana asked.
bool SameShapeInBothAlphabets(std::string_view kana);

// How far below the best kana the expected one may score and still be taken
// as recognised, when the best is the very same kana in the other alphabet:
// り/リ, か/カ, き/キ, も/モ, せ/セ, や/ヤ are drawn almost alike, and a
// hand's り may well score a little below its リ. The recogniser's scores
// are SVM margins, a true kana well drawn scoring about 1 above the rest;
// a third of that leaves a confusion of two different kana wrong (the
// writing benchmark counts the cases left: り read as リ beyond it).
inline constexpr double kOtherAlphabetMargin = 0.35;

// What the strokes of a drawing say, against the kana's template.
enum class StrokeVerdict : std::uint8_t {
  kRight,         // as many strokes, in order, each drawn the right way
  kCount,         // another number of strokes
  kOrder,         // the strokes, but in another order
  kDirection,     // in order, but a stroke drawn backwards
};

struct StrokeCheck {
  StrokeVerdict verdict = StrokeVerdict::kRight;
  int drawn = 0;     // strokes drawn
  int expected = 0;  // strokes of the kana
  int stroke = 0;    // kDirection: the first stroke drawn backwards (1-based)
};

// Compares the strokes of `drawing` with those of `kana`'s template: the
// count (OtherStrokeCount is accepted too, and then the order is not
// judged), then the order by matching each drawn stroke with the template's
// stroke it is closest to, then each stroke's direction.
StrokeCheck CheckStrokes(std::string_view kana, const InkDrawing& drawing);

// The mark of one box of a drawing.
struct WritingMark {
  bool right = false;
  std::string recognised;  // the best kana among the candidates; empty: none
  StrokeCheck strokes;
  std::string note;        // French: "3 traits au lieu de 2", "ordre des traits", ...
};

// Marks one box: right when the expected kana comes first among the kana
// candidates (or its other alphabet's form does, when both are one shape or
// the expected one scores within kOtherAlphabetMargin of it) and its strokes
// are right.
WritingMark MarkBox(std::string_view expected, const std::vector<WritingCandidate>& candidates,
                    const InkDrawing& drawing);

// Marks a whole answer, one mark per box (KanaToWrite's order): right when
// every box is. `candidates` holds each box's recogniser answers.
struct WritingAnswer {
  bool right = false;
  std::vector<WritingMark> boxes;
  // The kana read in the drawing, box after box ("?" for a box without one).
  std::string Recognised() const;
  // The notes of the boxes, joined by ", ".
  std::string Note() const;
};
WritingAnswer MarkWriting(const std::vector<std::string>& expected,
                          const std::vector<std::vector<WritingCandidate>>& candidates,
                          const std::vector<InkDrawing>& drawings);

// A marked drawing as the learning record keeps it: an answer about the
// kana of `cell` in its alphabet, drawn (kWritten) in free practice, given
// as the kana read, at `timeUtc`.
RecordedAnswer WrittenAnswer(GridCell cell, bool katakana, const WritingAnswer& answer,
                             std::int64_t timeUtc);

// The French text for a stroke check that is not right; empty when it is.
std::string StrokeNote(const StrokeCheck& check);

}  // namespace torakuni
