// SPDX-License-Identifier: MIT
#pragma once
// Paging arithmetic of a quiz shown Aff questions at a time.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"

namespace torakuni {

struct PageStep {
  std::string text;           // the page's questions with their separators
  std::int32_t position = 0;  // one past the last question shown
  bool nextEnabled = true;    // false once the last question has been shown
};

// Builds the page that starts at `position` (the "next page" step): up to Aff
// questions while questions remain; kana joined by " '" in the kana-to-roumaji
// direction, roumaji by single blanks, none after the last of a page or quiz.
PageStep NextPage(const std::vector<QuizItem>& items, const KanaGrid& grid,
                  const QuizSettings& settings, std::int32_t position, bool nextEnabled);

// Position from which the "next page" step shows the previous page.
std::int32_t PreviousPagePosition(std::int32_t position, std::int32_t nbKanas, std::int32_t aff);

// The questions of the page on screen, [first, end) in the quiz's items,
// when the last page shown ends at `position`; empty when no page was shown.
std::pair<std::int32_t, std::int32_t> PageOnScreen(const QuizSettings& settings, std::int32_t position);

// The expected answers of the page on screen, each followed by two blanks
// (kana-to-roumaji) or four (otherwise); empty when no page was shown.
std::string PageAnswersText(const std::vector<QuizItem>& items, const KanaGrid& grid,
                            const QuizSettings& settings, std::int32_t position);

}  // namespace torakuni
