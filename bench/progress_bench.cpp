// SPDX-License-Identifier: MIT
// How long the progress window takes to open on a big record: a million
// answers in 20,000 quizzes (other sizes with --answers N --quizzes M) over
// three years, against the empty record in the same run, rounds of the two
// interleaved. Each opening reads the record through its own connection, as
// the window's reading thread does, computes the figures, builds the window
// and paints its four parts (offscreen). A second series runs while another
// connection holds the record's write lock, to show the read never waits for
// it. Prints milliseconds of wall time (the machine may be shared: see the
// load average printed) and of this process's CPU time.

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/grade.h"
#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/progress.h"
#include "forms/exam_chart.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace torakuni;

constexpr int kRounds = 21;
constexpr std::int64_t kNow = 1'797'336'000;  // 15 December 2026

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Build(const std::string& path, std::size_t answers, std::size_t quizzes) {
  KanaGrid grid;
  FillKanaTexts(grid);
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;
  for (std::uint8_t r = 0; r < kRows; ++r)
    for (std::uint8_t c = 0; c < kCols; ++c)
      if (grid[r][c].HasKana()) cells.emplace_back(r, c);
  std::mt19937 engine(42);
  RecordStore store(path);
  RecordStore::RunQuizzes run;
  std::vector<RecordedAnswer> batch;
  const std::size_t perQuiz = std::max<std::size_t>(1, answers / std::max<std::size_t>(quizzes, 1));
  const std::int64_t span = 3 * 365 * 86400;
  for (std::size_t q = 0; q < quizzes; ++q) {
    RecordedQuiz quiz;
    quiz.startUtc =
        kNow - span + static_cast<std::int64_t>(q) * span / static_cast<std::int64_t>(quizzes);
    quiz.mode = q % 3 == 0 ? kFreeMode : (q % 3 == 1 ? kExamMode : kTimedExamMode);
    quiz.sens = q % 2 == 0 ? kKanaToRoumaji : kRoumajiToKana;
    quiz.alphabet = kHiragana;
    quiz.pageSize = 5;
    quiz.questions = static_cast<std::int32_t>(perQuiz);
    quiz.outcome = q % 10 == 0 ? QuizOutcome::kAbandoned : QuizOutcome::kFinished;
    quiz.endUtc = quiz.startUtc + static_cast<std::int64_t>(perQuiz) * 4;
    int right = 0;
    for (std::size_t i = 0; i < perQuiz; ++i) {
      RecordedAnswer a;
      a.timeUtc = quiz.startUtc + static_cast<std::int64_t>(i) * 4;
      const auto cell = cells[engine() % cells.size()];
      a.row = cell.first;
      a.col = cell.second;
      a.alphabet = kHiragana;
      a.sens = quiz.sens;
      a.mode = quiz.mode;
      a.right = engine() % 100 < 50 + 45 * q / quizzes;  // better over time
      a.given = a.right ? "ka" : "ki";
      a.quiz = static_cast<std::int64_t>(q) + 1;
      right += a.right ? 1 : 0;
      batch.push_back(a);
    }
    quiz.percent = Percentage(right, quiz.questions);
    quiz.points = right;
    quiz.grade = GradeText(quiz.percent);
    run[static_cast<std::int64_t>(q) + 1] = quiz;
    if (batch.size() >= 50000 || q + 1 == quizzes) {
      store.Append(batch, &run);
      batch.clear();
    }
  }
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall milliseconds of an opening's steps.
struct Steps {
  double read = 0, figures = 0, window = 0;
};

// One opening: read, figures, window, painted parts. Milliseconds.
double OpenOnce(const std::string& path, double& cpu, Steps* steps = nullptr) {
  const double cpuStart = CpuMs();
  const auto start = Clock::now();
  AnswerRecorder::ProgressSnapshot snapshot;
  snapshot.path = path;
  const ProgressRecord record = ReadProgress(snapshot, kNow);
  const auto read = Clock::now();
  const Progress progress = ComputeProgress(record, kNow);
  const auto figures = Clock::now();
  ProgressWindow window;
  window.ShowProgress(progress);
  window.show();
  QPixmap image = window.grab();  // lays out and paints every part
  cpu = CpuMs() - cpuStart;
  if (steps != nullptr) {
    steps->read = std::chrono::duration<double, std::milli>(read - start).count();
    steps->figures = std::chrono::duration<double, std::milli>(figures - read).count();
    steps->window = Since(figures);
  }
  return Since(start);
}

struct Series {
  std::vector<double> wall, cpu;
  void Add(double w, double c) {
    wall.push_back(w);
    cpu.push_back(c);
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  static double Worst(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  }
  void Print(const char* what) const {
    std::printf("  %-44s wall median %7.2f worst %7.2f | CPU median %7.2f worst %7.2f ms\n", what,
                Median(wall), Worst(wall), Median(cpu), Worst(cpu));
  }
};

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five;
  file >> one >> five;
  return one + " " + five;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t answers = 1'000'000, quizzes = 20'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--answers") == 0) answers = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--quizzes") == 0) quizzes = std::strtoul(argv[i + 1], nullptr, 10);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  char pattern[] = "/tmp/torakuni-progress-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  const std::string empty = folder + "/empty.sqlite", big = folder + "/big.sqlite";
  int status = 0;
  try {
    RecordStore{empty};  // the tables, no answer
    const auto start = Clock::now();
    Build(big, answers, quizzes);
    std::printf("record of %zu answers in %zu quizzes built in %.1f s (%.0f MB); load average %s\n",
                answers, quizzes, std::chrono::duration<double>(Clock::now() - start).count(),
                static_cast<double>(std::filesystem::file_size(big)) / 1e6, LoadAverage().c_str());
    Series baseline, loaded, held, reading, computing, showing;
    double cpu = 0;
    OpenOnce(empty, cpu);  // first use of the fonts and the painting code
    OpenOnce(big, cpu);
    // Another connection holds the write lock for the third series.
    sqlite3* writer = nullptr;
    for (int round = 0; round < kRounds; ++round) {
      double w = OpenOnce(empty, cpu);
      baseline.Add(w, cpu);
      Steps steps;
      w = OpenOnce(big, cpu, &steps);
      loaded.Add(w, cpu);
      reading.Add(steps.read, 0);
      computing.Add(steps.figures, 0);
      showing.Add(steps.window, 0);
      sqlite3_open(big.c_str(), &writer);
      sqlite3_exec(writer,
                   "BEGIN IMMEDIATE; INSERT INTO answers (answered_at, kana_row, kana_col, "
                   "alphabet, direction, mode, given, correct) VALUES (1, 0, 0, 72, 11, 30, '', 1)",
                   nullptr, nullptr, nullptr);
      w = OpenOnce(big, cpu);
      held.Add(w, cpu);
      sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(writer);
    }
    std::printf("progress window opened %d times each, rounds interleaved; load average %s:\n",
                kRounds, LoadAverage().c_str());
    baseline.Print("empty record (baseline)");
    loaded.Print("big record");
    held.Print("big record, another holding the write lock");
    std::printf(
        "  where the big record's time goes (wall median / worst, ms): reading %.2f / %.2f, "
        "figures %.2f / %.2f, window and painting %.2f / %.2f\n",
        Series::Median(reading.wall), Series::Worst(reading.wall), Series::Median(computing.wall),
        Series::Worst(computing.wall), Series::Median(showing.wall), Series::Worst(showing.wall));
    std::printf("  big / baseline (medians): wall %.1fx, CPU %.1fx; goal: worst wall 100 ms\n",
                Series::Median(loaded.wall) / Series::Median(baseline.wall),
                Series::Median(loaded.cpu) / Series::Median(baseline.cpu));
    status = Series::Worst(loaded.wall) <= 100.0 ? 0 : 3;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "progress_bench: %s\n", error.what());
    status = 2;
  }
  std::filesystem::remove_all(folder);
  return status;
}
