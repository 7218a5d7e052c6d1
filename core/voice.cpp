// SPDX-License-Identifier: MIT
#include "core/voice.h"

#include <charconv>

#include "core/file_routines.h"
#include "core/ini_file.h"
#include "core/kana_table.h"
#include "core/paging.h"
#include "core/rtf.h"
#include "core/settings.h"

namespace torakuni {
namespace {

// Turns grid cells into clip names and synthesis texts, checks what a synthesiser trace says, and
// decides when a kana may be heard. A trace goes through ReadTrace, whose labels feed
// SpokenPhonemes and SpokenSpan; both drop the same silences. MaySpeakOnPage gates PageVoice and
// ChoiceVoice, which return cells and play nothing themselves. The learner's option passes through
// ReadVoiceOption when loaded and VoiceOptionText when saved, so those two must agree on section
// and key.
bool InGrid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// The grid is filled on the first call and then shared unchanged, so references into its cells,
// such as the one ClipFileName holds, stay valid.
const KanaGrid& ProgramGrid() {
  static const KanaGrid grid = [] {
    KanaGrid filled;
    FillKanaTexts(filled);
    return filled;
  }();
  return grid;
}

// One line of a trace's label section: "<start> <end> <label>", where the
// label holds the phoneme between its first '-' and the '+' after it
// ("sil^k-a+sil=xx/A:..." says "a").
std::optional<TracedPhoneme> ReadLabelLine(std::string_view line) {
  TracedPhoneme label;
  const char* first = line.data();
  const char* last = line.data() + line.size();
  auto [afterStart, startError] = std::from_chars(first, last, label.start);
  // The end test comes before the dereference: a line that stops after its number has no character
  // there to read. from_chars skips no leading blanks, so an indented line is refused.
  if (startError != std::errc{} || afterStart == last || *afterStart != ' ') return std::nullopt;
  auto [afterEnd, endError] = std::from_chars(afterStart + 1, last, label.end);
  if (endError != std::errc{} || afterEnd == last || *afterEnd != ' ') return std::nullopt;
  const std::string_view name(afterEnd + 1, static_cast<std::size_t>(last - afterEnd - 1));
  const std::size_t minus = name.find('-');
  // Without a '-', plus becomes npos too, so the next test covers both missing marks as well as an
  // empty phoneme. In "sil^k-a+sil", minus is 5 and plus 7, which leaves the one character "a".
  const std::size_t plus = minus == std::string_view::npos ? minus : name.find('+', minus);
  if (plus == std::string_view::npos || plus == minus + 1) return std::nullopt;
  label.phoneme = std::string(name.substr(minus + 1, plus - minus - 1));
  return label;
}

bool IsSilence(const TracedPhoneme& label) { return label.phoneme == "sil" || label.phoneme == "pau"; }

}  // namespace

std::string ClipFileName(int row, int col) {
  if (!InGrid(row, col)) return {};
  const std::string& roumaji = CellAt(ProgramGrid(), row, col).roumaji;
  return roumaji.empty() ? std::string() : roumaji + ".wav";
}

// The grid holds katakana as RTF, hence the parse to plain text before the UTF-8 conversion. The
// bounds check must precede CellAt.
std::string SynthesisText(int row, int col) {
  if (!InGrid(row, col)) return {};
  return ToUtf8(ParseRtf(CellAt(ProgramGrid(), row, col).katakana).PlainText());
}

std::vector<std::string> ExpectedPhonemes(std::string_view roumaji) {
  if (roumaji.empty()) return {};
  // The exceptions come before the general cut, which would give "n", "w o", "d i" and "d u". The
  // rule then takes the last letter as the vowel: "kya" gives "ky" and "a", while "a" alone has
  // nothing before it.
  if (roumaji == "n") return {"N"};
  if (roumaji == "wo") return {"o"};
  if (roumaji == "di") return {"j", "i"};
  if (roumaji == "du") return {"z", "u"};
  const std::string vowel(roumaji.substr(roumaji.size() - 1));
  if (roumaji.size() == 1) return {vowel};
  return {std::string(roumaji.substr(0, roumaji.size() - 1)), vowel};
}

std::vector<TracedPhoneme> ReadTrace(std::string_view trace) {
  std::vector<TracedPhoneme> labels;
  constexpr std::string_view kSection = "[Output label]";
  std::size_t pos = trace.find(kSection);
  if (pos == std::string_view::npos) return labels;
  pos = trace.find('\n', pos);
  while (pos != std::string_view::npos && pos + 1 < trace.size()) {
    const std::size_t begin = pos + 1;
    pos = trace.find('\n', begin);
    // The last line may lack its newline: pos is then npos, which substr takes as "up to the end"
    // and which also ends the loop.
    std::string_view line = trace.substr(begin, pos == std::string_view::npos ? pos : pos - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '[') break;  // end of the section
    // A line that does not parse is skipped and reading goes on; only an empty line or a new '['
    // heading ends the section.
    if (auto label = ReadLabelLine(line)) labels.push_back(*label);
  }
  return labels;
}

std::vector<std::string> SpokenPhonemes(const std::vector<TracedPhoneme>& labels) {
  std::vector<std::string> phonemes;
  for (const TracedPhoneme& label : labels)
    if (!IsSilence(label)) phonemes.push_back(label.phoneme);
  return phonemes;
}

std::optional<SoundSpan> SpokenSpan(const std::vector<TracedPhoneme>& labels) {
  std::optional<SoundSpan> span;
  for (const TracedPhoneme& label : labels) {
    if (IsSilence(label)) continue;
    // Set once, at the first sound; the end then moves with each later sound. Silences at 0-10 and
    // 30-40 around sounds at 10-14 and 14-30 give 10-30. A pause between two sounds stays inside
    // the span, and the labels must be in time order.
    if (!span) span = SoundSpan{label.start, label.end};
    span->end = label.end;
  }
  return span;
}

bool MaySpeakOnPage(const QuizSettings& settings) { return settings.Mode == kFreeMode; }

std::vector<VoiceCell> PageVoice(const std::vector<QuizItem>& items, const QuizSettings& settings,
                                 std::int32_t position) {
  std::vector<VoiceCell> cells;
  if (!MaySpeakOnPage(settings)) return cells;
  const auto [first, end] = PageOnScreen(settings, position);
  // The page's end may lie past the last question, so the list's size is checked too. A negative
  // index would become a huge size_t and stop the loop as well.
  for (std::int32_t i = first; i < end && static_cast<std::size_t>(i) < items.size(); ++i) {
    const QuizItem& item = items[static_cast<std::size_t>(i)];
    cells.emplace_back(item.row, item.col);
  }
  return cells;
}

std::vector<VoiceCell> ChoiceVoice(const QuizItem& question, const QuizSettings& settings,
                                   std::uint8_t slot) {
  // The slot is checked here, before it indexes choices; a value past the end means that nothing
  // was chosen.
  if (!MaySpeakOnPage(settings) || settings.Sens != kRoumajiToKana || slot >= question.choices.size())
    return {};
  const auto& choice = question.choices[slot];
  if (choice[0] != question.row || choice[1] != question.col) return {};
  return {{question.row, question.col}};
}

std::string VoiceOptionPath(const std::string& settingsPath) {
  return PathBesideSettings(settingsPath, ".options");
}

std::optional<bool> ReadVoiceOption(std::string_view text) {
  const auto raw = IniFile::Parse(text).Value("Options", "Prononcer");
  const std::optional<std::int32_t> value = raw ? ParseProfileInteger(*raw) : std::nullopt;
  // Values other than 0 and 1 count as unsaid, like a missing key or text that is no integer, so
  // the caller can tell "no" from "not known".
  if (!value || (*value != 0 && *value != 1)) return std::nullopt;
  return *value == 1;
}

std::string VoiceOptionText(bool speak) {
  IniWriter writer;
  writer.WriteInteger("Options", "Prononcer", speak ? 1 : 0);
  return writer.Text();
}

std::optional<bool> LoadVoiceOption(const std::string& path) {
  constexpr std::size_t kLongestOptionFile = 4096;
  std::string text;
  if (path.empty() || ReadFileStart(path, kLongestOptionFile, text) != 0) return std::nullopt;
  return ReadVoiceOption(text);
}

// Any exception is caught because one leaving a noexcept function would end the program. A nonzero
// result of SaveFileText, such as -2 for a protected file, also becomes false.
bool SaveVoiceOption(const std::string& path, bool speak) noexcept {
  try {
    return !path.empty() && SaveFileText(path, VoiceOptionText(speak)) == 0;
  } catch (...) {  // SettingsWriteError, or no memory
    return false;
  }
}

}  // namespace torakuni
