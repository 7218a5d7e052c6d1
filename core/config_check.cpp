// SPDX-License-Identifier: MIT
#include "core/config_check.h"

namespace torakuni {
namespace {

// Compared with the field as text, not as a number, so "01" or "1 " is refused as well.
constexpr const char* kOneCharacterText = "1";

}  // namespace

std::string TooFewKanasMessage(int minimum) {
  return "Il faut au moins " + std::to_string(minimum) + " kanas pour ce sens !";
}

std::optional<std::string> CheckConfigDialog(const ConfigDialogState& state) {
  // One ticked syllabary is enough. The empty field must be caught here, since the next test would
  // see it as different from "1" and give the wrong message.
  if ((!state.hiraganaTicked && !state.katakanaTicked) || state.affText.empty()) {
    return kMissingInformation;
  }
  if (state.roumajiToKana && state.affText != kOneCharacterText) return kOneKanaOnly;
  // Comes before the minimum, because zero cells are also fewer than 4 and would get the other
  // message.
  if (state.nbKanas <= 0) return kEmptyTable;
  if (state.roumajiToKana && state.nbKanas < kMinChoices) return TooFewKanasMessage();
  return std::nullopt;
}

std::optional<std::string> CheckQuizStart(const QuizSettings& settings, const KanaGrid& grid) {
  if (settings.Aff < 1) return kMissingInformation;
  // Counted afresh from the grid, so the decision does not rest on a stored total.
  const std::int32_t eligible = CountEligible(grid);
  if (eligible <= 0) return kEmptyTable;
  if (settings.Sens == kRoumajiToKana && eligible < kMinChoices) return TooFewKanasMessage();
  return std::nullopt;
}

}  // namespace torakuni
