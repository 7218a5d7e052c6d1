// SPDX-License-Identifier: MIT
#pragma once
// Helpers for the selection dialog's tests: the boxes ticked, and answers
// made up for its record.

#include <QCheckBox>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/table.h"

namespace torakuni::testing {

using Cells = std::set<std::pair<int, int>>;  // 1-based, as the boxes are named

inline Cells Ticked(const Tfrm_table& dialog) {
  Cells ticked;
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col)
      if (const QCheckBox* b = dialog.FindCheckBox(row, col); b && b->isChecked())
        ticked.emplace(row, col);
  return ticked;
}

inline Cells OneBased(const std::vector<GridCell>& cells) {
  Cells result;
  for (const GridCell& c : cells) result.emplace(c.row + 1, c.col + 1);
  return result;
}

// An exam's answer about the kana of (row, col), from 0; a wrong one gives
// `given`.
inline RecordedAnswer Given(int row, int col, bool right, std::int64_t time,
                            std::int32_t alphabet = kHiragana, std::string given = "") {
  return RecordedAnswer{.timeUtc = time,
                        .row = static_cast<std::uint8_t>(row),
                        .col = static_cast<std::uint8_t>(col),
                        .alphabet = alphabet,
                        .sens = kKanaToRoumaji,
                        .mode = kExamMode,
                        .given = right ? "ok" : std::move(given),
                        .right = right};
}

}  // namespace torakuni::testing
