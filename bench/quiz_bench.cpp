// SPDX-License-Identifier: MIT
// Figures for the quiz engine's heaviest paths: the largest draw, a page's
// display document built and read back, and the marking of a full typed line.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/marking.h"
#include "core/paging.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "core/random.h"
#include "core/rtf.h"

namespace torakuni {
namespace {

KanaGrid FullGrid() {
  KanaGrid grid;
  FillKanaTexts(grid);
  for (auto& row : grid)
    for (KanaCell& cell : row) cell.selected = cell.HasKana() ? 1 : 0;
  return grid;
}

QuizSettings Settings(std::int32_t alphabet, std::int32_t sens, std::int32_t aff) {
  QuizSettings s;
  s.Alphabet = alphabet;
  s.Sens = sens;
  s.Aff = aff;
  s.NbKanas = kKanaCount;
  s.Police = kGothic;
  s.Mode = kExamMode;
  s.Niveau = kEasy;
  return s;
}

// 104 questions with three wrong choices each, both alphabets: the most
// random draws a quiz start can make.
void BM_DrawWorstCase(benchmark::State& state) {
  KanaGrid grid = FullGrid();
  const QuizSettings settings = Settings(kBothAlphabets, kRoumajiToKana, 1);
  SeededRandom random;
  random.Seed(2026);
  for (auto _ : state) {
    auto items = DrawQuiz(grid, settings, random);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_DrawWorstCase)->Unit(benchmark::kMicrosecond);

// A page of five kana: its text, its document, and the document read back.
void BM_KanaPageDocument(benchmark::State& state) {
  KanaGrid grid = FullGrid();
  const QuizSettings settings = Settings(kBothAlphabets, kKanaToRoumaji, 5);
  SeededRandom random;
  random.Seed(7);
  const auto items = DrawQuiz(grid, settings, random);
  for (auto _ : state) {
    const PageStep page = NextPage(items, grid, settings, 0, true);
    const std::string rtf = BuildRtfDocument(settings.Police, page.text, kJapaneseCharsetSelector, 40);
    const RtfDocument doc = ParseRtf(rtf);
    benchmark::DoNotOptimize(doc.paragraphs.data());
  }
}
BENCHMARK(BM_KanaPageDocument)->Unit(benchmark::kMicrosecond);

// One typed line answering all 104 questions from the first page on.
void BM_MarkFullTypedLine(benchmark::State& state) {
  KanaGrid grid = FullGrid();
  const QuizSettings settings = Settings(kHiragana, kKanaToRoumaji, 5);
  SeededRandom random;
  random.Seed(11);
  const auto items = DrawQuiz(grid, settings, random);
  std::string line;
  for (const QuizItem& item : items) line += grid[item.row][item.col].roumaji + "  ";
  for (auto _ : state) {
    const TypedMarking marking = MarkTypedLine(line, items, grid, 0);
    benchmark::DoNotOptimize(marking.pageCorrect);
  }
  state.SetLabel(std::to_string(line.size()) + " bytes");
}
BENCHMARK(BM_MarkFullTypedLine)->Unit(benchmark::kMicrosecond);

// The reader on long hostile input (deep groups, long numbers, escapes):
// the time per byte must stay flat as the input grows.
void BM_ParseHostileDocument(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}";
  const std::string chunk = "{{{\\u12354 '\\fs99999999999999\\'e9\\uc3\\u-1?\\";
  while (rtf.size() < size) rtf += chunk;
  for (auto _ : state) {
    const RtfDocument doc = ParseRtf(rtf);
    benchmark::DoNotOptimize(doc.paragraphs.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(rtf.size()));
  state.SetComplexityN(static_cast<std::int64_t>(rtf.size()));
}
BENCHMARK(BM_ParseHostileDocument)->RangeMultiplier(8)->Range(1 << 12, 1 << 21)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace torakuni

BENCHMARK_MAIN();
