// SPDX-License-Identifier: MIT
// How long the selection dialog waits for the learning record: a record of a
// million answers (another size with --rows N) is built in a temporary
// folder, then loaded as the dialog loads it (a new connection, then every
// kana's totals and latest answers), against a record of one answer per kana
// loaded the same way in the same run. Prints milliseconds.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"
#include "record/record_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using torakuni::RecordedAnswer;

constexpr int kRuns = 21;
// Answers passed to one Append call, so memory stays bounded however large the record: a million
// answers go in as 20 batches.
constexpr std::size_t kBatch = 50000;

// Lists only the grid positions that hold a kana, so that Build's random index can't land on a
// blank cell.
std::vector<std::pair<std::uint8_t, std::uint8_t>> KanaCells() {
  torakuni::KanaGrid grid;
  torakuni::FillKanaTexts(grid);
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;
  for (std::uint8_t r = 0; r < torakuni::kRows; ++r)
    for (std::uint8_t c = 0; c < torakuni::kCols; ++c)
      if (grid[r][c].HasKana()) cells.emplace_back(r, c);
  return cells;
}

RecordedAnswer Answer(std::pair<std::uint8_t, std::uint8_t> cell, std::int64_t time, bool right) {
  RecordedAnswer a;
  a.timeUtc = time;
  a.row = cell.first;
  a.col = cell.second;
  // Build steps the time by one second per answer, so parity alternates the alphabets:
  // 1'700'000'000 is even and gives katakana, the next second hiragana.
  a.alphabet = time % 2 != 0 ? torakuni::kHiragana : torakuni::kKatakana;
  a.sens = torakuni::kKanaToRoumaji;
  a.mode = torakuni::kExamMode;
  a.given = right ? "ka" : "ki";
  a.right = right;
  return a;
}

void Build(const std::string& path, std::size_t rows) {
  const auto cells = KanaCells();
  // The fixed seed draws the same kana and the same right or wrong answers on every run, which
  // keeps runs comparable.
  std::mt19937 engine(42);
  torakuni::RecordStore store(path);
  std::int64_t time = 1'700'000'000;
  std::vector<RecordedAnswer> batch;
  // The step reads batch.size() after the body, so the batch must be emptied at the top of the
  // next pass and not right after Append, or `done` would never advance. With 120,000 rows the
  // batches are 50,000, 50,000 and 20,000.
  for (std::size_t done = 0; done < rows; done += batch.size()) {
    batch.clear();
    for (std::size_t i = 0; i < std::min(kBatch, rows - done); ++i)
      batch.push_back(Answer(cells[engine() % cells.size()], time++, engine() % 4 != 0));
    store.Append(batch);
  }
}

struct Figures {
  double median = 0;
  double worst = 0;
};

// Opens the record anew and loads every kana's history, kRuns times.
Figures Load(const std::string& path, std::size_t& answered) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    // Constructed inside the timed span because opening the connection is part of the wait; it
    // closes at the end of the pass, after the time is taken.
    torakuni::RecordStore store(path);
    const torakuni::HistoryGrid grid = store.LoadHistory();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Restarted on each run, so the caller gets one load's total and not the sum of 21.
    answered = 0;
    for (const auto& line : grid)
      for (const auto& kana : line) answered += static_cast<std::size_t>(kana.answers);
  }
  std::sort(ms.begin(), ms.end());
  // The times are sorted, so with 21 runs index 10 is the true middle and the last one is the
  // slowest.
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 1'000'000;
  if (argc == 3 && std::strcmp(argv[1], "--rows") == 0) rows = std::strtoul(argv[2], nullptr, 10);
  // mkdtemp replaces the X's in place, hence a writable array.
  char pattern[] = "/tmp/torakuni-record-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  const std::string small = folder + "/small.sqlite", big = folder + "/big.sqlite";
  int status = 0;
  try {
    Build(small, 104);
    const auto start = Clock::now();
    Build(big, rows);
    const double built = std::chrono::duration<double>(Clock::now() - start).count();
    std::size_t answeredSmall = 0, answeredBig = 0;
    const Figures baseline = Load(small, answeredSmall);
    const Figures loaded = Load(big, answeredBig);
    std::printf("record of %zu answers built in %.1f s (%.0f MB)\n", answeredBig, built,
                static_cast<double>(std::filesystem::file_size(big)) / 1e6);
    std::printf("selection dialog's load, %d runs, open + every kana's history:\n", kRuns);
    std::printf("  %9zu answers: median %6.2f ms, worst %6.2f ms (baseline)\n", answeredSmall,
                baseline.median, baseline.worst);
    std::printf(
        "  %9zu answers: median %6.2f ms, worst %6.2f ms (%.1fx the baseline; goal 50 ms)\n",
        answeredBig, loaded.median, loaded.worst, loaded.median / baseline.median);
    // The goal is judged on the slowest run, not the median: 3 means it was missed, 2 an
    // exception, 1 no temporary folder.
    status = loaded.worst < 50.0 ? 0 : 3;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "record_bench: %s\n", error.what());
    status = 2;
  }
  // Reached after an exception too; the stores are local to Build and Load, so they are closed by
  // now.
  std::filesystem::remove_all(folder);
  return status;
}
