// SPDX-License-Identifier: MIT
// The kana's voice: the phonemes each cell must say, the synthesiser's traces
// and the committed clips (data/voice), checked without ears, and against a
// fresh synthesis when the synthesiser is installed.

#include "core/voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/wav.h"
#include "tests/support/scratch_folder.h"

namespace torakuni {
namespace {

namespace fs = std::filesystem;
using Phonemes = std::vector<std::string>;

// Set by the build. Clips and traces lie side by side here and share a stem, so a clip's path with
// its extension replaced finds its trace.
const fs::path kVoiceDir = TORAKUNI_VOICE_DIR;
constexpr std::uint32_t kClipRate = 16000;
constexpr double kTailSeconds = 0.020;  // kept after the last phoneme (make-clips)
// Trace times count units of 100 ns: 3100000 is 0.31 s.
constexpr double kTraceUnitsPerSecond = 1e7;

// Binary mode keeps the WAV bytes and the traces' line ends as stored. A file that can't be opened
// reads as an empty string, which yields neither a span nor a clip, so the callers' assertions
// report it.
std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct Cell {
  int row;
  int col;
  std::string roumaji;
};

// Walks the grid row by row and keeps the cells that hold a kana. The roumaji is copied into each
// Cell because the grid dies with this function.
std::vector<Cell> KanaCells() {
  KanaGrid grid;
  FillKanaTexts(grid);
  std::vector<Cell> cells;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (CellAt(grid, r, c).HasKana()) cells.push_back({r, c, CellAt(grid, r, c).roumaji});
  return cells;
}

// Puts one space between phonemes and none at the ends, so that a failed comparison prints "k a"
// against "ky a"; no phonemes give "".
std::string Joined(const Phonemes& phonemes) {
  std::string text;
  for (const std::string& p : phonemes) text += (text.empty() ? "" : " ") + p;
  return text;
}

TEST(VoiceTest, ExpectedPhonemesCutTheRoumajiBeforeItsVowel) {
  // Beside the plain cut before the vowel stand the cells that are not said as written: "n" has no
  // vowel and becomes "N", "wo" loses its w, "di" is said as "ji" and "du" as "zu". An empty
  // roumaji gives no phonemes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "a"},       {"ka", "k a"},    {"shi", "sh i"}, {"chi", "ch i"}, {"tsu", "ts u"},
      {"fu", "f u"},    {"kya", "ky a"},  {"sha", "sh a"}, {"ja", "j a"},   {"ji", "j i"},
      {"wa", "w a"},    {"n", "N"},       {"wo", "o"},     {"di", "j i"},   {"du", "z u"},
      {"pyo", "py o"},  {"", ""},
  };
  for (const auto& [roumaji, expected] : cases)
    EXPECT_EQ(Joined(ExpectedPhonemes(roumaji)), expected) << roumaji;
}

TEST(VoiceTest, SynthesisTextIsTheCellsKatakana) {
  // Columns 5 to 7 hold the combined kana, such as キャ at (1, 5). Cells (7, 1) and (16, 0) hold no
  // kana and must give an empty text.
  const std::vector<std::tuple<int, int, std::string>> cases = {
      {0, 0, "ア"}, {5, 0, "ハ"}, {5, 3, "ヘ"}, {9, 4, "ヲ"}, {10, 0, "ン"},
      {13, 1, "ヂ"}, {13, 2, "ヅ"}, {1, 5, "キャ"}, {15, 7, "ピョ"}, {7, 1, ""}, {16, 0, ""},
  };
  for (const auto& [row, col, text] : cases) EXPECT_EQ(SynthesisText(row, col), text) << row << "," << col;
  // The file is named after the roumaji and not the sound: を is said "o" but keeps its own
  // "wo.wav". A cell without kana, or a row outside the table, gives an empty name.
  EXPECT_EQ(ClipFileName(9, 4), "wo.wav");
  EXPECT_EQ(ClipFileName(7, 1), "");
  EXPECT_EQ(ClipFileName(-1, 0), "");
}

TEST(VoiceTest, ReadTraceTakesThePhonemesOfTheLabelSection) {
  // The phoneme of a label stands between '-' and '+', so these read sil, k, a, sil. Both kinds of
  // line end are mixed in, a line that is no label must be passed over, and the last line has a
  // label's shape but lies in another section, so it must not count as a fifth.
  const std::string trace =
      "[Text analysis result]\nka\n\n[Output label]\r\n"
      "0 3100000 xx^xx-sil+k=a/A:xx\r\n"
      "3100000 4350000 xx^sil-k+a=sil/A:0\r\n"
      "not a label\n"
      "4350000 5850000 sil^k-a+sil=xx/A:0\n"
      "5850000 11100000 k^a-sil+xx=xx/A:xx\n"
      "\n[Global parameter]\n7 8 x^y-z+w\n";
  const auto labels = ReadTrace(trace);
  ASSERT_EQ(labels.size(), 4U);
  EXPECT_EQ(Joined(SpokenPhonemes(labels)), "k a");
  // The span runs from the start of "k" to the end of "a", leaving out the silence on both sides:
  // 0.275 s here.
  const auto span = SpokenSpan(labels);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->start, 3100000);
  EXPECT_EQ(span->end, 5850000);

  // Traces with nothing spoken: no text, no label section, an empty section, a label without its
  // context, and labels that are all silence ("sil" or "pau").
  for (const std::string odd : {"", "no section", "[Output label]\n", "[Output label]\n1 2 sil\n",
                                "[Output label]\n0 1 x^x-sil+x\n1 2 x^x-pau+x\n"}) {
    EXPECT_FALSE(SpokenSpan(ReadTrace(odd))) << odd;
    EXPECT_TRUE(SpokenPhonemes(ReadTrace(odd)).empty()) << odd;
  }
}

// A WAV file's bytes: RIFF header, a "fmt " chunk and a "data" chunk.
std::string Wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::vector<std::int16_t>& samples, const std::string& before = {}) {
  // The low n bytes of v, lowest first, as RIFF stores numbers: le(16000, 4) gives 80 3E 00 00.
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
  };
  // The byte rate and the block size count two bytes a sample whatever `bits` says, so a test that
  // passes 8 changes the declared depth alone.
  std::string fmt = le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * 2, 4) +
                    le(channels * 2U, 2) + le(bits, 2);
  // The extensible format adds a size field and 22 bytes: the valid bits, the channel mask and a
  // sixteen-byte sub-format whose first two bytes say PCM (1). The chunk grows from 16 to 40
  // bytes.
  if (tag == 0xFFFE) fmt += le(22, 2) + le(bits, 2) + le(4, 4) + le(1, 2) + std::string(14, '\0');
  std::string data;
  for (std::int16_t s : samples) data += le(static_cast<std::uint16_t>(s), 2);
  // `before` goes in ahead of the "fmt " chunk, to show that a reader looks for its chunks instead
  // of counting on fixed offsets. Five samples make a body of 46 bytes and a file of 54, as the
  // RIFF size leaves out its own eight-byte header.
  const std::string body = "WAVE" + before + "fmt " + le(static_cast<std::uint32_t>(fmt.size()), 4) +
                           fmt + "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(VoiceTest, ReadWavTakesSixteenBitPcmAndRefusesTheRest) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768};
  // An unrelated chunk of three bytes, followed by the pad byte that RIFF puts after an odd
  // length. A reader that forgets the pad looks for "fmt " one byte too early.
  const std::string odd = std::string("LIST") + '\x03' + std::string(3, '\0') + "abc" + '\0';
  for (const std::string& good : {Wav(1, 1, 16000, 16, samples), Wav(0xFFFE, 1, 16000, 16, samples),
                                  Wav(1, 1, 16000, 16, samples, odd)}) {
    const auto clip = ReadWav(good);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->rate, 16000U);
    EXPECT_EQ(clip->channels, 1U);
    EXPECT_EQ(clip->samples, samples);
  }
  const std::string whole = Wav(1, 1, 16000, 16, samples);
  // In order: 8-bit samples, a format that is not PCM, no channels, a rate of zero, a data chunk
  // one byte shorter than it declares, a file cut inside its 12-byte header, a wrong signature and
  // an empty file.
  for (const std::string& bad : {Wav(1, 1, 16000, 8, samples), Wav(3, 1, 16000, 16, samples),
                                 Wav(1, 0, 16000, 16, samples), Wav(1, 1, 0, 16, samples),
                                 whole.substr(0, whole.size() - 1), whole.substr(0, 11),
                                 std::string("RIFX") + whole.substr(4), std::string()}) {
    EXPECT_FALSE(ReadWav(bad)) << bad.size();
  }
}

// Every committed clip and its trace: the synthesiser said the cell's sound,
// and the clip is that sound cut as the trace times it.
TEST(VoiceTest, EveryClipsTraceSaysItsCellsRoumaji) {
  const auto cells = KanaCells();
  // Checked first, since a table that had lost cells would otherwise pass the loop below with
  // fewer clips.
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(kKanaCount));
  std::uintmax_t bytes = 0;
  for (const Cell& cell : cells) {
    const fs::path clipPath = kVoiceDir / ClipFileName(cell.row, cell.col);
    fs::path tracePath = clipPath;
    tracePath.replace_extension(".trace");
    const auto labels = ReadTrace(ReadBytes(tracePath));
    EXPECT_EQ(Joined(SpokenPhonemes(labels)), Joined(ExpectedPhonemes(cell.roumaji))) << tracePath;
    const auto span = SpokenSpan(labels);
    const auto clip = ReadWav(ReadBytes(clipPath));
    // Both are dereferenced below, so the test must stop here when either is absent, as it is when
    // a file is missing.
    ASSERT_TRUE(span && clip) << clipPath;
    EXPECT_EQ(clip->rate, kClipRate) << clipPath;
    EXPECT_EQ(clip->channels, 1U) << clipPath;
    // For example, a span from 3100000 to 5850000 gives 0.275 s, and 0.295 s with the tail: 4720
    // samples at 16 kHz. The tolerance is two samples, or 0.125 ms.
    const double traced = static_cast<double>(span->end - span->start) / kTraceUnitsPerSecond + kTailSeconds;
    EXPECT_NEAR(clip->Seconds(), traced, 2.0 / kClipRate) << clipPath;
    int peak = 0;
    // The sample is widened to int because the size of -32768 does not fit in sixteen bits.
    for (std::int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 / 2) << clipPath << " is nearly silent";
    bytes += fs::file_size(clipPath);
  }
  // The sum covers the clips alone; the traces are not counted.
  EXPECT_LT(bytes, 1'000'000U) << "the 104 clips should stay small";
  std::size_t files = 0;
  // Counting the folder's entries finds what the loop over the cells can't: a file that belongs to
  // no kana.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(kVoiceDir)) ++files;
  EXPECT_EQ(files, 2U * kKanaCount) << "one clip and one trace per kana, nothing else";
}

// The synthesiser installed (packaging/voice/install-synthesiser): the cells
// whose reading could go wrong (particles, the "(w)o" cell, ji/zu written two
// ways, the n, the odd consonants) and one of each combined row, synthesised
// afresh, give the stored trace label for label. About a second each, so not
// all 104: make-clips checks every one as it makes it.
TEST(VoiceTest, AFreshSynthesisGivesTheStoredTraces) {
  const fs::path dictionary = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
  const fs::path voice = "/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice";
  // The skip depends on all three being present, so a partial installation skips too instead of
  // failing.
  if (!fs::exists("/usr/bin/open_jtalk") || !fs::exists(dictionary) || !fs::exists(voice))
    GTEST_SKIP() << "open_jtalk, its dictionary or the voice is not installed "
                    "(packaging/voice/install-synthesiser): only the stored traces were checked";
  const testing::ScratchFolder scratch("torakuni-voice-");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path work = files::PathOf(scratch.path());
  const std::vector<std::string> tricky = {"ha", "he", "wo", "n", "di", "du", "ji", "zu", "shi",
                                           "chi", "tsu", "fu", "kya", "ryo", "a", "pyu"};
  for (const Cell& cell : KanaCells()) {
    if (std::find(tricky.begin(), tricky.end(), cell.roumaji) == tricky.end()) continue;
    // The stream is a temporary, destroyed at the end of this statement; that closes the file and
    // writes it out before open_jtalk reads it.
    std::ofstream(work / "in.txt", std::ios::binary) << SynthesisText(cell.row, cell.col);
    // The sound goes to /dev/null, as the trace (-ot) is all that gets compared. The quotes keep a
    // path with spaces in one piece.
    const std::string command = "open_jtalk -x '" + dictionary.string() + "' -m '" + voice.string() +
                                "' -ow /dev/null -ot '" + (work / "t").string() + "' '" +
                                (work / "in.txt").string() + "'";
    // Every cell writes to the same "t", so going on after a failed run could compare the trace of
    // the cell before.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::path stored = kVoiceDir / ClipFileName(cell.row, cell.col);
    stored.replace_extension(".trace");
    const auto fresh = ReadTrace(ReadBytes(work / "t"));
    const auto kept = ReadTrace(ReadBytes(stored));
    // The loop indexes both lists by the same k, so their lengths must agree first.
    ASSERT_EQ(fresh.size(), kept.size()) << stored;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      EXPECT_EQ(fresh[k].phoneme, kept[k].phoneme) << stored;
      EXPECT_EQ(fresh[k].start, kept[k].start) << stored;
      EXPECT_EQ(fresh[k].end, kept[k].end) << stored;
    }
  }
}

}  // namespace
}  // namespace torakuni

namespace torakuni {
namespace {

// A hiragana question on one cell. Left out, the four choices are all cell (0, 0), which will do
// for tests that look at pages and not at choices.
QuizItem Question(int row, int col, std::array<std::array<std::uint8_t, 2>, 4> choices = {}) {
  QuizItem item;
  item.row = static_cast<std::uint8_t>(row);
  item.col = static_cast<std::uint8_t>(col);
  item.alphabet = static_cast<std::uint8_t>(kHiragana);
  item.choices = choices;
  return item;
}

// The arguments are all of one type, so the compiler won't notice two that are swapped: mode,
// direction, kana per page, number of questions.
QuizSettings Mode(std::int32_t mode, std::int32_t sens, std::int32_t aff, std::int32_t nbKanas) {
  QuizSettings settings;
  settings.Mode = mode;
  settings.Sens = sens;
  settings.Aff = aff;
  settings.NbKanas = nbKanas;
  return settings;
}

TEST(VoicePlacesTest, ThePageOnScreenIsSaidInFreePracticeOnly) {
  const std::vector<QuizItem> items = {Question(0, 0), Question(1, 0), Question(2, 0), Question(3, 0),
                                       Question(4, 0)};
  using Cells = std::vector<VoiceCell>;
  // `position` counts the questions shown so far, the current page included. With three to a page,
  // 5 means that the first page took questions 0 to 2 and the one on screen holds 3 and 4.
  struct Case {
    std::int32_t mode;
    std::int32_t position;
    Cells said;
  };
  const std::vector<Case> cases = {
      {kFreeMode, 0, {}},                        // no page shown yet
      {kFreeMode, 3, {{0, 0}, {1, 0}, {2, 0}}},  // first page of three
      {kFreeMode, 5, {{3, 0}, {4, 0}}},          // the last page holds two
      {kExamMode, 3, {}},
      {kTimedExamMode, 3, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageVoice(items, Mode(c.mode, kKanaToRoumaji, 3, 5), c.position), c.said)
        << c.mode << " at " << c.position;
}

TEST(VoicePlacesTest, OnlyARightChoiceInFreePracticeIsSaid) {
  // Slot 1 holds the question's own cell and is the right answer.
  const QuizItem question = Question(1, 1, {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}});
  EXPECT_EQ(ChoiceVoice(question, Mode(kFreeMode, kRoumajiToKana, 1, 4), 1), (std::vector<VoiceCell>{{1, 1}}));
  // 99 lies beyond the four slots: it must give silence, not a read past the array.
  for (const std::uint8_t wrong : std::vector<std::uint8_t>{0, 2, 3, 99})
    EXPECT_TRUE(ChoiceVoice(question, Mode(kFreeMode, kRoumajiToKana, 1, 4), wrong).empty());
  for (std::int32_t exam : {kExamMode, kTimedExamMode})
    EXPECT_TRUE(ChoiceVoice(question, Mode(exam, kRoumajiToKana, 1, 4), 1).empty());
}

// A wrong choice that shares the question's row (き for か) or its column (あ
// for か) is still wrong: its click says nothing, only か's own does.
TEST(VoicePlacesTest, AWrongChoiceInTheQuestionsRowOrColumnStaysSilent) {
  // The answer sits in slot 2. Comparing rows alone would accept slot 0, and comparing columns
  // alone would accept slot 1, so both must match.
  const QuizItem ka = Question(1, 0, {{{1, 1}, {0, 0}, {1, 0}, {2, 2}}});  // き, あ, か, す
  const QuizSettings free = Mode(kFreeMode, kRoumajiToKana, 1, 4);
  const struct {
    std::uint8_t slot;
    const char* what;
    std::vector<VoiceCell> said;
  } cases[] = {
      {0, "き, same row", {}},
      {1, "あ, same column", {}},
      {2, "か, the answer", {{1, 0}}},
      {3, "す, elsewhere", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChoiceVoice(ka, free, c.slot), c.said) << c.what;
}

TEST(VoiceOptionTest, KeptBesideTheSettingsAndReadStrictly) {
  EXPECT_EQ(VoiceOptionPath("/home/l/.config/torakuni/torakuni.ini"), "/home/l/.config/torakuni/torakuni.options");
  // The dot in the folder's name is not an extension: the file has none, so ".options" is added to
  // its whole name.
  EXPECT_EQ(VoiceOptionPath("/opt/t.d/torakuni"), "/opt/t.d/torakuni.options");
  EXPECT_EQ(VoiceOptionPath(""), "");
  // The section and the key are read in either case and with spaces around '='. A value other than
  // 0 or 1, a key outside its section or stray bytes give no choice at all, which differs from
  // false. The last text needs its length spelled out, as it begins with a null byte that would
  // otherwise end it.
  const std::vector<std::pair<std::string, std::optional<bool>>> cases = {
      {VoiceOptionText(true), true},       {VoiceOptionText(false), false},
      {"[options]\nprononcer = 0\n", false}, {"[Options]\nPrononcer=2\n", std::nullopt},
      {"[Options]\nPrononcer=oui\n", std::nullopt}, {"Prononcer=0\n", std::nullopt},
      {"", std::nullopt},                    {std::string("\0\xff[Options]", 11), std::nullopt},
  };
  for (const auto& [text, choice] : cases) EXPECT_EQ(ReadVoiceOption(text), choice) << text;
}

}  // namespace
}  // namespace torakuni
