// SPDX-License-Identifier: MIT
#pragma once
// When each kana is due for review: the open FSRS memory model, version 4.5,
// with its published default parameters. A kana's memory is a stability S
// (the days after which recall falls to 90%) and a difficulty D (1 to 10);
// recall t days after the latest review is R(t, S) = (1 + F t / S)^C. Each day
// a kana was answered counts once, by its first answer of the day: wrong is
// the grade "Again", right is "Good". Both alphabets of a cell share one
// memory, as they share one box of the selection. No clock here: the day is
// always passed in.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/answer_history.h"

namespace torakuni {

// FSRS-4.5 default weights w0 to w16.
inline constexpr std::array<double, 17> kFsrsWeights = {
    0.4872, 1.4003, 3.7145, 13.8206, 5.1618, 1.2298, 0.8975, 0.031, 1.6474,
    0.1367, 1.0461, 2.1072, 0.0793, 0.3246, 1.587,  0.2272, 2.8755};
inline constexpr double kFsrsDecay = -0.5;         // C
inline constexpr double kFsrsFactor = 19.0 / 81.0;  // F: R(S, S) = 0.9
// A kana is due once its predicted recall is below this.
inline constexpr double kTargetRecall = 0.9;
inline constexpr double kMinStability = 0.01;    // days
inline constexpr double kMaxStability = 36500;  // days: a hundred years

// One kana's memory after its reviews; never reviewed: a new kana.
struct MemoryState {
  int reviews = 0;          // days answered
  double stability = 0;    // days
  double difficulty = 0;   // 1 to 10
  LocalDayNumber lastDay = 0;

  bool New() const { return reviews == 0; }
};

// The memory after one more day's first answer, given on `day` (a day not
// after the latest review counts as none).
MemoryState Review(const MemoryState& state, LocalDayNumber day, bool right);

// The memory after every day answered, oldest first.
MemoryState MemoryOf(const std::vector<DayAnswer>& days);

// Predicted recall on `day`, 0 to 1; nothing for a new kana.
std::optional<double> Recall(const MemoryState& state, LocalDayNumber day);

// The first day on which the predicted recall is below kTargetRecall;
// nothing for a new kana.
std::optional<LocalDayNumber> DueDay(const MemoryState& state);

// Answered before and due on `today` or earlier.
bool IsDue(const MemoryState& state, LocalDayNumber today);

// When a day comes, seen from `today`: "aujourd'hui" (also for a day
// already past), "demain", "dans 3 jours".
std::string WhenText(LocalDayNumber day, LocalDayNumber today);

// "À revoir aujourd'hui", "À revoir dans 3 jours"; empty for a new kana.
std::string DueText(const MemoryState& state, LocalDayNumber today);

// The due kana of the grid on `today`, row by row.
std::vector<GridCell> DueCells(const HistoryGrid& grid, LocalDayNumber today);

// The earliest due day of any kana answered; nothing when none was.
std::optional<LocalDayNumber> NextDueDay(const HistoryGrid& grid);

}  // namespace torakuni
