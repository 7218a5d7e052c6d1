// SPDX-License-Identifier: MIT
#include "core/alphabet_view.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/look_alikes.h"
#include "core/memory_model.h"
#include "core/quiz_settings.h"

namespace torakuni {

namespace {

// The cells of every alphabet asked, each once, row by row.
template <class CellsOfGrid>
std::vector<GridCell> Union(const AlphabetHistories& histories, std::int32_t alphabet,
                            CellsOfGrid cellsOf) {
  // std::set_union needs both lists sorted by GridCell's own order, and keeps a cell found in both
  // once: (0,0) (2,1) joined with (0,0) (1,3) gives (0,0) (1,3) (2,1). It may not write over its
  // inputs, hence the separate `merged`.
  std::vector<GridCell> all;
  for (const std::int32_t code : AlphabetsAsked(alphabet)) {
    const std::vector<GridCell> cells = cellsOf(histories[AlphabetIndex(code)]);
    std::vector<GridCell> merged;
    std::set_union(all.begin(), all.end(), cells.begin(), cells.end(), std::back_inserter(merged));
    all = std::move(merged);
  }
  return all;
}

}  // namespace

// The list is never empty, which lets WeakerAlphabet take its front, and hiragana comes first when
// both are asked.
std::vector<std::int32_t> AlphabetsAsked(std::int32_t alphabet) {
  if (alphabet == kHiragana || alphabet == kKatakana) return {alphabet};
  return {kHiragana, kKatakana};
}

// The cell must lie inside the grid, as its row and column are used as indexes directly.
// `alphabet` should be a single one: AlphabetIndex turns every code but kKatakana into hiragana's
// index. The reference points into `histories` and lives no longer than it does.
const KanaHistory& HistoryOf(const AlphabetHistories& histories, std::int32_t alphabet,
                             GridCell cell) {
  return histories[AlphabetIndex(alphabet)][static_cast<std::size_t>(cell.row)]
                  [static_cast<std::size_t>(cell.col)];
}

std::vector<GridCell> DueCellsFor(const AlphabetHistories& histories, std::int32_t alphabet,
                                  LocalDayNumber today) {
  return Union(histories, alphabet,
               [today](const HistoryGrid& grid) { return DueCells(grid, today); });
}

std::optional<LocalDayNumber> NextDueDayFor(const AlphabetHistories& histories,
                                            std::int32_t alphabet) {
  // The earliest of the alphabets' days; an alphabet with no due day is passed over rather than
  // hiding the other's.
  std::optional<LocalDayNumber> first;
  for (const std::int32_t code : AlphabetsAsked(alphabet)) {
    const auto day = NextDueDay(histories[AlphabetIndex(code)]);
    if (day && (!first || *day < *first)) first = day;
  }
  return first;
}

std::vector<GridCell> WeakCellsFor(const AlphabetHistories& histories, std::int32_t alphabet) {
  return Union(histories, alphabet, [](const HistoryGrid& grid) { return WeakCells(grid); });
}

std::vector<GridCell> LookAlikeDrillFor(const AlphabetHistories& histories, std::int32_t alphabet) {
  return LookAlikeDrill(alphabet, [&histories](GridCell cell, std::int32_t code) {
    const KanaHistory& history = HistoryOf(histories, code, cell);
    return LookAlikeStanding{history.slips, history.answers};
  });
}

std::int32_t WeakerAlphabet(std::int32_t alphabet,
                            const std::function<std::optional<double>(std::int32_t)>& accuracyOf) {
  const std::vector<std::int32_t> asked = AlphabetsAsked(alphabet);
  std::int32_t weaker = asked.front();
  std::optional<double> lowest;
  for (const std::int32_t code : asked) {
    const std::optional<double> accuracy = accuracyOf(code);
    // A kana without an accuracy is skipped, not counted as 0, so an answered katakana wins over
    // an unanswered hiragana even at 1.0. The strict comparison leaves a tie to the first asked:
    // 0.6 and 0.6 give hiragana, 0.8 and 0.6 give katakana.
    if (accuracy && (!lowest || *accuracy < *lowest)) {
      lowest = accuracy;
      weaker = code;
    }
  }
  return weaker;
}

std::optional<double> RecentAccuracyFor(const AlphabetHistories& histories, std::int32_t alphabet,
                                        GridCell cell) {
  const auto accuracyOf = [&](std::int32_t code) {
    return RecentAccuracy(HistoryOf(histories, code, cell));
  };
  // The same function picks the alphabet and then reads its value, so the tint matches the
  // alphabet WeakerAlphabet names. The result is empty when no kana asked has an answer.
  return accuracyOf(WeakerAlphabet(alphabet, accuracyOf));
}

bool AnythingAnswered(const AlphabetHistories& histories) {
  for (const HistoryGrid& grid : histories)
    for (const auto& line : grid)
      for (const KanaHistory& kana : line)
        if (kana.Answered()) return true;
  return false;
}

}  // namespace torakuni
