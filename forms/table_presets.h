// SPDX-License-Identifier: MIT
#pragma once
// The selection dialog's presets: the buttons of its bottom line that replace
// the ticks with the kana a rule of the learning record picks ("&Erreurs",
// "&Réviser", "&Sosies"). One row each; the rules themselves are in core/.
// Adding a preset is a rule in core/, a row in table_presets.cpp and a test.

#include <QString>
#include <span>
#include <vector>

#include "core/alphabet_view.h"
#include "core/answer_history.h"

namespace torakuni {

struct SelectionPreset {
  const char* name;     // the button's object name
  const char* caption;  // its caption, with its accelerator (UTF-8)
  int left;             // its left edge on the bottom line
  const char* toolTip;  // what it does (UTF-8), before the undo hint
  // The kana it ticks, all others unticked, for a quiz in `alphabet` (72,
  // 75, or 77 for both).
  std::vector<GridCell> (*cells)(const AlphabetHistories& histories, std::int32_t alphabet,
                                 LocalDayNumber today);
  // Its rule reads the answers: with none recorded it says so instead.
  bool readsAnswers;
  // What it says when it finds no kana (and answers are recorded).
  QString (*none)(const AlphabetHistories& histories, std::int32_t alphabet, LocalDayNumber today);
};

// Every preset, left to right as they sit on the bottom line.
std::span<const SelectionPreset> SelectionPresets();

// What a preset says when it finds no kana: its own words, or that nothing
// is recorded yet when its rule reads answers and there are none.
QString NothingToTick(const SelectionPreset& preset, const AlphabetHistories& histories,
                      std::int32_t alphabet, LocalDayNumber today);

// What a preset whose rule reads answers says, instead of ticking, while the
// record's past is still being read.
QString WaitForTheRecord();

}  // namespace torakuni
