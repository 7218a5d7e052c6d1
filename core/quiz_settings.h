// SPDX-License-Identifier: MIT
#pragma once
// The seven integers of the learner's configuration, copied as one block
// between the main window and the configuration dialog.

#include <cstdint>

namespace torakuni {

// Alphabet codes: the letters H, K and M.
inline constexpr std::int32_t kHiragana = 72;
inline constexpr std::int32_t kKatakana = 75;
inline constexpr std::int32_t kBothAlphabets = 77;
// Directions.
inline constexpr std::int32_t kRoumajiToKana = 10;
inline constexpr std::int32_t kKanaToRoumaji = 11;
// Not a quiz's direction: an answer of the learning record that is a kana
// drawn in the writing window, from its roumaji.
inline constexpr std::int32_t kWritten = 12;
// Fonts.
inline constexpr std::int32_t kGothic = 20;
inline constexpr std::int32_t kMincho = 21;
// Control modes.
inline constexpr std::int32_t kFreeMode = 30;
inline constexpr std::int32_t kExamMode = 31;
inline constexpr std::int32_t kTimedExamMode = 32;
// Difficulty of the timed exam.
inline constexpr std::int32_t kEasy = 7;
inline constexpr std::int32_t kHard = 6;

struct QuizSettings {
  std::int32_t Alphabet = 0;
  std::int32_t Sens = 0;
  std::int32_t Aff = 0;
  std::int32_t NbKanas = 0;
  std::int32_t Police = 0;
  std::int32_t Mode = 0;
  std::int32_t Niveau = 0;

  friend bool operator==(const QuizSettings&, const QuizSettings&) = default;
};
static_assert(sizeof(QuizSettings) == 28, "the block is seven 32-bit integers");

}  // namespace torakuni
