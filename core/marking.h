// SPDX-License-Identifier: MIT
#pragma once
// Marking typed answers and the timed exam's points.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"

namespace torakuni {

struct Token {
  std::string_view word;
  std::size_t end = 0;  // position just after the word
};

// The first word of the text: blanks (space only) skipped, then up to the next blank.
Token NextToken(std::string_view text);

struct TypedMarking {
  std::int32_t pageCorrect = 0;
  // One word per question from pageStart to the last question of the quiz
  // (empty once the words have run out).
  std::vector<std::string> words;
};

// Cuts the typed line into words and matches them, exactly, against the
// roumaji of the questions from pageStart to the end of the quiz.
TypedMarking MarkTypedLine(std::string_view line, const std::vector<QuizItem>& items,
                           const KanaGrid& grid, std::int32_t pageStart);

// True when the marked line held some words, but fewer than the page has
// questions (`words` as MarkTypedLine gives them): answers typed without the
// blanks between them, such as "kokiaeku" for a page of five kana.
bool AnswersRunTogether(const std::vector<std::string>& words, std::int32_t questionsOnPage);

// Number of questions on the page just marked: position mod aff, or aff.
std::int32_t QuestionsOnPage(std::int32_t position, std::int32_t aff);

// Points of a timed-exam page: h = (R*W - W^2 + T - W) / (T - W) truncated,
// with T = c*itemSeconds and W = c*itemWeight, capped by pageCorrect.
std::int32_t ChronoPagePoints(std::int32_t remaining, std::int32_t questionsOnPage,
                              std::int32_t itemSeconds, std::int32_t itemWeight,
                              std::int32_t pageCorrect);

// Seconds of a full page, aff*itemSeconds, without overflow and clamped to the
// 32-bit range (a hand-edited page size may be huge).
std::int32_t PageClock(std::int32_t aff, std::int32_t itemSeconds);

// Seconds for the next page: aff*itemSeconds while aff questions remain,
// otherwise the remaining count times itemSeconds.
std::int32_t NextPageClock(std::int32_t nbKanas, std::int32_t position, std::int32_t aff,
                           std::int32_t itemSeconds);

}  // namespace torakuni
