// SPDX-License-Identifier: MIT
#pragma once
// The record as the selection dialog reads it for the alphabet chosen: a
// cell's hiragana and its katakana are two kana to learn, each with its own
// history. With both alphabets chosen a cell is due, or missed, when either
// of its kana is, and its tint is that of the weaker.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"

namespace torakuni {

// Each kana's history in one alphabet: [0] hiragana, [1] katakana.
using AlphabetHistories = std::array<HistoryGrid, 2>;

// The index in AlphabetHistories of kHiragana or kKatakana.
inline constexpr std::size_t AlphabetIndex(std::int32_t alphabet) {
  return alphabet == kKatakana ? 1 : 0;
}

// The alphabets a quiz in `alphabet` asks: one, or both for kBothAlphabets
// (or any code the configuration does not know).
std::vector<std::int32_t> AlphabetsAsked(std::int32_t alphabet);

// The history of one kana.
const KanaHistory& HistoryOf(const AlphabetHistories& histories, std::int32_t alphabet,
                             GridCell cell);

// The cells, row by row, with a kana of the alphabets asked due for review on `today`.
std::vector<GridCell> DueCellsFor(const AlphabetHistories& histories, std::int32_t alphabet,
                                  LocalDayNumber today);
// The first day a kana of the alphabets asked is due; nothing when none was answered.
std::optional<LocalDayNumber> NextDueDayFor(const AlphabetHistories& histories,
                                            std::int32_t alphabet);
// The cells, row by row, with a kana of the alphabets asked missed among its latest answers.
std::vector<GridCell> WeakCellsFor(const AlphabetHistories& histories, std::int32_t alphabet);
// The look-alike drill for a quiz in `alphabet`, weighed by each kana's own slips and answers.
std::vector<GridCell> LookAlikeDrillFor(const AlphabetHistories& histories, std::int32_t alphabet);
// Of the alphabets a quiz in `alphabet` asks, the one a cell shows: the one
// whose kana has the lowest accuracy among those answered (`accuracyOf`),
// else the first asked.
std::int32_t WeakerAlphabet(std::int32_t alphabet,
                            const std::function<std::optional<double>(std::int32_t)>& accuracyOf);
// The tint's accuracy: that of the weaker alphabet.
std::optional<double> RecentAccuracyFor(const AlphabetHistories& histories, std::int32_t alphabet,
                                        GridCell cell);
// Any answer recorded, in any alphabet.
bool AnythingAnswered(const AlphabetHistories& histories);

}  // namespace torakuni
