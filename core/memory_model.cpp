// SPDX-License-Identifier: MIT
#include "core/memory_model.h"

#include <algorithm>
#include <cmath>

namespace torakuni {

namespace {

// Replays a kana's answered days into a memory state and derives from it the recall on a given day
// and the day the kana falls due. MemoryOf feeds Review one day at a time from a new state, so the
// days must come oldest first. DueDay searches with Recall, and the texts, the due cells and the
// earliest due day all rest on DueDay.
constexpr int kAgain = 1;
constexpr int kGood = 3;
constexpr double kMinDifficulty = 1;
constexpr double kMaxDifficulty = 10;

double W(int i) { return kFsrsWeights[static_cast<std::size_t>(i)]; }

double ClampDifficulty(double d) { return std::clamp(d, kMinDifficulty, kMaxDifficulty); }

// D0(G) = w4 - (G - 3) w5
double InitialDifficulty(int grade) { return ClampDifficulty(W(4) - (grade - 3) * W(5)); }

double RecallAfter(double days, double stability) {
  // The stability divides here, so it must stay above zero; Review's lower clamp sees to that. At
  // days equal to stability the base is 100/81, whose inverse root is 0.9.
  return std::pow(1 + kFsrsFactor * days / stability, kFsrsDecay);
}

// D' = w7 D0(3) + (1 - w7) (D - w6 (G - 3))
double NextDifficulty(double d, int grade) {
  // A right answer makes the grade term zero, leaving only a 3.1% pull towards 5.1618. A wrong one
  // first adds 1.795, so a difficulty of 5 becomes about 6.74.
  return ClampDifficulty(W(7) * InitialDifficulty(kGood) + (1 - W(7)) * (d - W(6) * (grade - 3)));
}

// S' = S (e^w8 (11 - D) S^-w9 (e^(w10 (1 - R)) - 1) + 1), for "Good".
double StabilityAfterRecall(double s, double d, double r) {
  // The difficulty is at most 10, so 11 - d stays positive and a right answer never lowers the
  // stability. The lower the recall was, the larger the gain.
  return s * (std::exp(W(8)) * (11 - d) * std::pow(s, -W(9)) * (std::exp(W(10) * (1 - r)) - 1) + 1);
}

// S' = w11 D^-w12 ((S + 1)^w13 - 1) e^(w14 (1 - R)), never above S.
double StabilityAfterLapse(double s, double d, double r) {
  const double lapse =
      W(11) * std::pow(d, -W(12)) * (std::pow(s + 1, W(13)) - 1) * std::exp(W(14) * (1 - r));
  return std::min(lapse, s);
}

}  // namespace

MemoryState Review(const MemoryState& state, LocalDayNumber day, bool right) {
  const int grade = right ? kGood : kAgain;
  MemoryState next = state;
  if (state.New()) {
    // The first weights are indexed by grade less one: a wrong first answer starts at 0.4872 days,
    // a right one at 3.7145.
    next.stability = std::clamp(W(grade - 1), kMinStability, kMaxStability);
    next.difficulty = InitialDifficulty(grade);
  } else {
    // A second answer on the same day, or an earlier day, leaves everything as it was, the review
    // count included.
    if (day <= state.lastDay) return state;
    const double r = RecallAfter(day - state.lastDay, state.stability);
    // Both updates read the old state and write to next, so the new stability can't leak into the
    // difficulty.
    next.stability = std::clamp(right ? StabilityAfterRecall(state.stability, state.difficulty, r)
                                      : StabilityAfterLapse(state.stability, state.difficulty, r),
                                kMinStability, kMaxStability);
    next.difficulty = NextDifficulty(state.difficulty, grade);
  }
  next.lastDay = day;
  ++next.reviews;
  return next;
}

MemoryState MemoryOf(const std::vector<DayAnswer>& days) {
  MemoryState state;
  for (const DayAnswer& answer : days) state = Review(state, answer.day, answer.right);
  return state;
}

std::optional<double> Recall(const MemoryState& state, LocalDayNumber day) {
  if (state.New()) return std::nullopt;
  // A day before the latest review counts as no time passed, which gives a recall of 1.
  return RecallAfter(std::max(day - state.lastDay, 0), state.stability);
}

std::optional<LocalDayNumber> DueDay(const MemoryState& state) {
  if (state.New()) return std::nullopt;
  // R(t, S) < 0.9 exactly when t > S: start just below and step to the
  // first day the formula itself puts under the target.
  const double start = std::max(std::floor(state.stability) - 1, 0.0);
  // For a stability of 3.7145 the search starts 2 days after the last review and stops at 4, the
  // first day under the target.
  LocalDayNumber day = state.lastDay + static_cast<LocalDayNumber>(start);
  while (*Recall(state, day) >= kTargetRecall) ++day;
  return day;
}

bool IsDue(const MemoryState& state, LocalDayNumber today) {
  const auto due = DueDay(state);
  return due && *due <= today;
}

std::string WhenText(LocalDayNumber day, LocalDayNumber today) {
  // Widened before subtracting, so that distant days can't overflow.
  const std::int64_t days = static_cast<std::int64_t>(day) - today;
  if (days <= 0) return "aujourd'hui";
  if (days == 1) return "demain";
  return "dans " + std::to_string(days) + " jours";
}

std::string DueText(const MemoryState& state, LocalDayNumber today) {
  const auto due = DueDay(state);
  return due ? "À revoir " + WhenText(*due, today) : std::string();
}

std::vector<GridCell> DueCells(const HistoryGrid& grid, LocalDayNumber today) {
  std::vector<GridCell> cells;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (IsDue(MemoryOf(grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].days),
                today))
        cells.push_back(GridCell{row, col});
  return cells;
}

std::optional<LocalDayNumber> NextDueDay(const HistoryGrid& grid) {
  std::optional<LocalDayNumber> next;
  // The earliest day may already be past, when a kana is overdue.
  for (const auto& line : grid)
    for (const KanaHistory& history : line)
      if (const auto due = DueDay(MemoryOf(history.days)); due && (!next || *due < *next))
        next = due;
  return next;
}

}  // namespace torakuni
