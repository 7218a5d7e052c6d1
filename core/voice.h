// SPDX-License-Identifier: MIT
#pragma once
// The kana's voice: one recorded clip per cell of the grid (hiragana and
// katakana of a cell sound the same), what the synthesiser was given to make
// it, the phonemes it must have said, and where in the program a kana may be
// heard. Standard C++ only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/quiz.h"
#include "core/quiz_settings.h"

namespace torakuni {

// File name of a cell's clip ("ka.wav", "wo.wav"), 0-based row and column;
// empty for a cell without kana.
std::string ClipFileName(int row, int col);

// What the synthesiser reads for a cell: its katakana in UTF-8. Katakana, not
// hiragana, so that the particle readings of は ("wa") and へ ("e") never come
// in; ヲ, ヂ and ヅ alone are read "o", "ji" and "zu".
std::string SynthesisText(int row, int col);

// The phonemes that a cell's clip must hold, in the synthesiser's notation:
// the roumaji cut before its vowel ("k a", "sh i", "ts u", "ky a"), with four
// cells said as Japanese says them today: "n" is "N", "wo" (the "(w)o" cell)
// is "o", "di" is "j i" and "du" is "z u".
std::vector<std::string> ExpectedPhonemes(std::string_view roumaji);

// A phoneme label of the synthesiser's trace: its start and end in units of
// 100 ns, and the phoneme ("sil" for the silences around the sound).
struct TracedPhoneme {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string phoneme;
};

// The labels of a trace's "[Output label]" section (the file that the
// synthesiser's -ot option writes); empty when there is none.
std::vector<TracedPhoneme> ReadTrace(std::string_view trace);

// The phonemes of a trace without its silences.
std::vector<std::string> SpokenPhonemes(const std::vector<TracedPhoneme>& labels);

// Start and end of the sound in a trace (the first and last label that is
// not a silence), in units of 100 ns; nothing when the trace has no sound.
struct SoundSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
};
std::optional<SoundSpan> SpokenSpan(const std::vector<TracedPhoneme>& labels);

// Where a kana may be heard. Exams never give an answer away: nothing speaks
// on the main window unless the quiz is free practice.
bool MaySpeakOnPage(const QuizSettings& settings);

using VoiceCell = std::pair<int, int>;  // 0-based row and column

// Free practice, "&Réponses": the cells of the page on screen, in page order
// (the questions from PageOnScreen); none in an exam or before a page.
std::vector<VoiceCell> PageVoice(const std::vector<QuizItem>& items, const QuizSettings& settings,
                                 std::int32_t position);

// Free practice, roumaji to kana: the clicked choice's cell when it is the
// question's own (a right choice); none when wrong, in an exam, or no choice.
std::vector<VoiceCell> ChoiceVoice(const QuizItem& question, const QuizSettings& settings,
                                   std::uint8_t slot);

// The learner's choice "Prononcer les kanas" is kept in a file of its own
// beside the settings file (which keeps exactly its keys): "<name>.options",
// a section [Options] with Prononcer=1 or 0. Empty path: no known place.
std::string VoiceOptionPath(const std::string& settingsPath);
// The choice in such a file's text; nothing when the file does not say.
std::optional<bool> ReadVoiceOption(std::string_view text);
// The file's text for a choice.
std::string VoiceOptionText(bool speak);

// The choice kept in the file at `path`, read under the settings' rules
// (ReadFileStart: links, regular file only, never blocking); nothing when
// there is no such file or it does not say.
std::optional<bool> LoadVoiceOption(const std::string& path);
// Keeps the choice in the file at `path`, written as the settings are
// (SaveFileText); false when it could not be, and the choice then lasts
// until the program ends.
bool SaveVoiceOption(const std::string& path, bool speak) noexcept;

}  // namespace torakuni
