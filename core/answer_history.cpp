// SPDX-License-Identifier: MIT
#include "core/answer_history.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "core/progress.h"  // DaysFromCivil
#include "core/record_fold.h"

namespace torakuni {

namespace {

bool InGrid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

RecordedAnswer AnswerOn(const QuizItem& item, const KanaGrid& grid, const QuizSettings& settings,
                        std::string given, std::int64_t timeUtc) {
  RecordedAnswer answer;
  answer.timeUtc = timeUtc;
  answer.row = item.row;
  answer.col = item.col;
  answer.alphabet = item.alphabet;
  answer.sens = settings.Sens;
  answer.mode = settings.Mode;
  // The grid is read only once the cell is known to be inside it; an item outside counts as wrong.
  // The comparison is exact, case and spaces included, and must come before `given` is moved from.
  answer.right = InGrid(item.row, item.col) && given == grid[item.row][item.col].roumaji;
  answer.given = std::move(given);
  return answer;
}

}  // namespace

bool AboutASeenKana(const RecordedAnswer& answer) {
  return (answer.alphabet == kHiragana || answer.alphabet == kKatakana) &&
         InGrid(answer.row, answer.col);
}

LocalDayNumber LocalDay(std::int64_t timeUtc) {
  std::tm parts{};
  // When no local time can be had, the day is counted in UTC: 90000 seconds give day 1.
  if (!files::LocalTime(timeUtc, parts)) return static_cast<LocalDayNumber>(timeUtc / 86400);
  // std::tm counts years from 1900 and months from 0, hence the two corrections: 2 January 1970
  // arrives as 70, 0, 2 and is passed on as 1970, 1, 2.
  return static_cast<LocalDayNumber>(
      DaysFromCivil(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday));
}

std::int64_t CountedTime(std::int64_t timeUtc, std::int64_t nowUtc) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
  // its bounds cross. With nowUtc at 1000, 1500 becomes 1000, -5 becomes 0 and 400 stays.
  return std::clamp(timeUtc, std::int64_t{0}, std::max(nowUtc, std::int64_t{0}));
}

HistoryGrid FoldAnswers(const std::vector<RecordedAnswer>& answers, HistoryGrid earlier) {
  HistoryGrid grid = std::move(earlier);
  for (const RecordedAnswer& answer : answers) {
    if (!InGrid(answer.row, answer.col)) continue;
    AddToHistory(grid[answer.row][answer.col], answer, LocalDay(answer.timeUtc));
  }
  return grid;
}

std::optional<double> RecentAccuracy(const KanaHistory& history) {
  // `recent` is newest first, so the window is its beginning. The share is taken over the answers
  // there are: 2 right out of 3 give 0.67, not 2 out of 5.
  const std::size_t counted = std::min(history.recent.size(), kTintWindow);
  if (counted == 0) return std::nullopt;
  const auto right = std::count(
      history.recent.begin(), history.recent.begin() + static_cast<std::ptrdiff_t>(counted), true);
  return static_cast<double>(right) / static_cast<double>(counted);
}

bool IsWeak(const KanaHistory& history) {
  // With no answers the range is empty and the search ends where it began, so an unanswered kana
  // is not weak. Nor is one whose only mistake is fourth from the newest.
  const std::size_t counted = std::min(history.recent.size(), kWeakWindow);
  return std::find(history.recent.begin(),
                   history.recent.begin() + static_cast<std::ptrdiff_t>(counted),
                   false) != history.recent.begin() + static_cast<std::ptrdiff_t>(counted);
}

std::vector<GridCell> WeakCells(const HistoryGrid& grid) {
  std::vector<GridCell> cells;
  // This order is also what the union of both alphabets in core/alphabet_view.cpp relies on.
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (IsWeak(grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]))
        cells.push_back(GridCell{row, col});
  return cells;
}

std::string RecordPathFor(const std::string& settingsPath) {
  return PathBesideSettings(settingsPath, ".sqlite");
}

std::vector<RecordedAnswer> TypedPageAnswers(const std::vector<QuizItem>& items,
                                             const KanaGrid& grid, const QuizSettings& settings,
                                             std::int32_t pageStart, std::int32_t position,
                                             const std::vector<std::string>& words,
                                             std::int64_t timeUtc) {
  std::vector<RecordedAnswer> answers;
  // Checked before the cast below, which would turn a negative start into a huge index.
  if (pageStart < 0) return answers;
  const auto first = static_cast<std::size_t>(pageStart);
  // `position` is held between 0 and the number of items: with pageStart 10, position 15 and 12
  // items, questions 10 and 11 are taken, with words 0 and 1. An end at or before the start gives
  // no answers.
  const auto end = std::min(static_cast<std::size_t>(std::max(position, 0)), items.size());
  for (std::size_t i = first; i < end; ++i) {
    const std::size_t k = i - first;
    // A question beyond the end of `words` is still recorded, with an empty answer.
    answers.push_back(
        AnswerOn(items[i], grid, settings, k < words.size() ? words[k] : std::string(), timeUtc));
  }
  return answers;
}

RecordedAnswer ChoiceAnswer(const QuizItem& item, const KanaGrid& grid,
                            const QuizSettings& settings, std::uint8_t slot, std::int64_t timeUtc) {
  // Stays empty when the slot holds no choice or the choice names a cell outside the grid. The
  // choice is passed on as its roumaji, so AnswerOn judges the text and not the cell: another cell
  // with the same roumaji counts as right.
  std::string given;
  if (slot < item.choices.size()) {
    const auto& pair = item.choices[slot];
    if (InGrid(pair[0], pair[1])) given = grid[pair[0]][pair[1]].roumaji;
  }
  return AnswerOn(item, grid, settings, std::move(given), timeUtc);
}

}  // namespace torakuni
