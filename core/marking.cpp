// SPDX-License-Identifier: MIT
#include "core/marking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torakuni {
namespace {

// Cuts a typed line into words, matches them in order with the quiz's questions, and works out the
// points and seconds of timed pages. MarkTypedLine calls NextToken once per question, moving along
// the line by each token's end, and its list of words is what AnswersRunTogether later examines.
// The page functions keep no state and work from the counts passed in.
constexpr char kBlank = ' ';

std::int32_t ToInt32(std::int64_t v) {
  // Clamping comes before the cast, which would otherwise change an out-of-range value into an
  // unrelated one.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The word is a view into text, so text must outlive it. When only blanks are left, the word is
// empty and end is the text's size.
Token NextToken(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == kBlank) ++i;
  std::size_t j = i;
  while (j < text.size() && text[j] != kBlank) ++j;
  // For "  ka ki" the word is "ka" and end is 4, leading blanks included.
  return {text.substr(i, j - i), j};
}

TypedMarking MarkTypedLine(std::string_view line, const std::vector<QuizItem>& items,
                           const KanaGrid& grid, std::int32_t pageStart) {
  TypedMarking marking;
  const std::size_t first = static_cast<std::size_t>(std::max(pageStart, 0));
  // A start past the last question gives no words at all, and the size below can't wrap.
  if (first >= items.size()) return marking;
  marking.words.reserve(items.size() - first);
  std::size_t consumed = 0;
  for (std::size_t i = first; i < items.size(); ++i) {
    const std::string_view rest = line.substr(std::min(consumed, line.size()));
    const Token token = NextToken(rest);
    const QuizItem& item = items[i];
    // The bounds are tested before the grid is read, and an empty word never matches, even if the
    // cell's roumaji were empty.
    if (item.row < kRows && item.col < kCols && !token.word.empty() &&
        token.word == grid[item.row][item.col].roumaji) {
      ++marking.pageCorrect;
    }
    marking.words.emplace_back(token.word);
    // token.end counts from the start of rest, not of the line, so it is added up.
    consumed += token.end;
  }
  return marking;
}

bool AnswersRunTogether(const std::vector<std::string>& words, std::int32_t questionsOnPage) {
  // The words come first, then one empty word per question left unanswered.
  const auto typed = std::count_if(words.begin(), words.end(),
                                   [](const std::string& word) { return !word.empty(); });
  return typed > 0 && typed < questionsOnPage;
}

std::int32_t QuestionsOnPage(std::int32_t position, std::int32_t aff) {
  if (aff < 1) return 0;
  // With pages of 10, position 23 gives 3 and position 20 gives a full 10.
  const std::int32_t remainder = position % aff;
  return remainder == 0 ? aff : remainder;
}

std::int32_t ChronoPagePoints(std::int32_t remaining, std::int32_t questionsOnPage,
                              std::int32_t itemSeconds, std::int32_t itemWeight,
                              std::int32_t pageCorrect) {
  const double r = remaining;
  const double t = static_cast<double>(questionsOnPage) * itemSeconds;
  const double w = static_cast<double>(questionsOnPage) * itemWeight;
  double h = 0.0;
  if (t == w) {
    // One second per unit of weight leaves no time to share out: full credit
    // while the clock still holds the page's weight, nothing after.
    h = (w > 0.0 && r >= w) ? w : 0.0;
  } else {
    // With 5 questions, 4 seconds and weight 1 each, t is 20 and w is 5: 20 seconds left give 6, 5
    // seconds give 1, and none gives 0.
    h = std::trunc((r * w - std::pow(w, 2.0) + t - w) / (t - w));
  }
  // A page never costs points (only page sizes beyond one digit could make h
  // negative).
  h = std::clamp(h, 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  // The clamp above must precede this cast, as converting a double outside the int range is
  // undefined.
  return std::min(static_cast<std::int32_t>(h), pageCorrect);
}

std::int32_t PageClock(std::int32_t aff, std::int32_t itemSeconds) {
  return ToInt32(std::int64_t{aff} * itemSeconds);
}

std::int32_t NextPageClock(std::int32_t nbKanas, std::int32_t position, std::int32_t aff,
                           std::int32_t itemSeconds) {
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{nbKanas} - position, 0);
  // With 23 kana, position 20 and pages of 10, 3 questions are left; at 5 seconds each the clock
  // gets 15.
  const std::int64_t questions = left >= aff ? aff : left;
  return ToInt32(questions * itemSeconds);
}

}  // namespace torakuni
