// SPDX-License-Identifier: MIT
#pragma once
// The refusals shared by the configuration dialog and the quiz start, in the
// order in which they are checked.

#include <cstdint>
#include <optional>
#include <string>

#include "core/kana_table.h"
#include "core/quiz_settings.h"

namespace torakuni {

inline constexpr const char* kMissingInformation = "Il manque des informations !";
inline constexpr const char* kOneKanaOnly = "Pas plus de 1 kana pour ce sens !";
inline constexpr const char* kEmptyTable = "La table des kanas est vide !";
inline constexpr int kMinChoices = 4;
// "Il faut au moins 4 kanas pour ce sens !"
std::string TooFewKanasMessage(int minimum = kMinChoices);

// What the configuration dialog's close looks at.
struct ConfigDialogState {
  bool hiraganaTicked = false;
  bool katakanaTicked = false;
  std::string affText;           // text of the page-size field (UTF-8)
  bool roumajiToKana = false;    // "Roumajis --> Kanas" ticked
  std::int32_t nbKanas = 0;      // recounted selected cells
};

// The first refusal of a configuration dialog close, or nullopt to accept it.
std::optional<std::string> CheckConfigDialog(const ConfigDialogState& state);

// The first refusal of a quiz start, or nullopt when the quiz can run: Aff
// below 1 (no page would ever show a question); no eligible cell; Sens 10 with
// fewer than 4 eligible cells (no four different choices). Everything else
// runs as it stands: Sens 10 with several roumaji per page, an unknown Sens
// (neither input group is enabled), an unknown Alphabet (its low byte is the
// question code).
std::optional<std::string> CheckQuizStart(const QuizSettings& settings, const KanaGrid& grid);

}  // namespace torakuni
