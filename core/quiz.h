// SPDX-License-Identifier: MIT
#pragma once
// Drawing a quiz: every eligible cell once, in random order, with three wrong
// choices per question in the roumaji-to-kana direction.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz_settings.h"

namespace torakuni {

class RandomSource;  // core/random.h

// One drawn question: its cell, its alphabet code (72 or 75) and four
// (row, column) choice pairs, for choice slots 0 to 3.
struct QuizItem {
  std::uint8_t row = 0;
  std::uint8_t col = 0;
  std::uint8_t alphabet = 0;
  std::array<std::array<std::uint8_t, 2>, 4> choices{};
};

// The answer record of one question (roumaji both).
struct AnswerRecord {
  std::string expected;
  std::string given;
};

// Seconds per question in the timed exam: 7 easy / 6 otherwise, minus 3 in
// the roumaji-to-kana direction.
std::int32_t ItemSecondsFor(const QuizSettings& settings);

// Clears the drawn flag of all 128 cells, then draws settings.NbKanas questions
// by rejection sampling, in this order of draws per question: (row 16, column 8)
// pairs until accepted; RandomBelow(2) with Alphabet 77; with Sens 10,
// RandomBelow(4) for the right slot and then the wrong choices slot by slot.
// The caller guarantees enough eligible cells (see CheckQuizStart).
std::vector<QuizItem> DrawQuiz(KanaGrid& grid, const QuizSettings& settings,
                               RandomSource& random);

// Sides of an item for AnswerText: the question, or the expected answer
// (any selector other than kQuestionSide chooses the expected answer).
inline constexpr std::uint8_t kQuestionSide = 0;
inline constexpr std::uint8_t kAnswerSide = 1;

// The question side (kQuestionSide) or expected-answer side (any other selector)
// of an item: kana in the chosen alphabet or roumaji, depending on Sens.
std::string AnswerText(const KanaGrid& grid, const QuizSettings& settings,
                       const QuizItem& item, std::uint8_t selector);

// The kana text of one of an item's choice slots (hiragana for code 72,
// katakana otherwise).
std::string ChoiceText(const KanaGrid& grid, const QuizItem& item, int slot);

}  // namespace torakuni
