// SPDX-License-Identifier: MIT
// Does "&Réviser" save the learner answers? A simulated learner practises one
// quiz a day, chosen by one of three strategies, and we count the answers it
// takes until every one of the 104 kana is recalled with a probability of at
// least 90%, and how well they are recalled after 30 days.
//
// The simulated learner (chosen before running, not fitted to the scheduler,
// and deliberately not the scheduler's own model):
// - Each kana has a difficulty d: uniform in [0, 0.5] per learner and kana,
//   plus 0.3 for a kana of a look-alike group.
// - Its true recall t days after it was last seen is exp(-t / s): an
//   exponential forgetting curve (the scheduler assumes a power curve).
// - A kana never seen is answered wrong; the correction then teaches it,
//   s = 2 (1 - d) days.
// - Each answer is right with probability exp(-t / s). Right: s grows by the
//   factor 1 + (1 - d) (a (1 - p) + 0.1), where p was the recall at that
//   moment (the spacing effect: a retrieval that was hard teaches more, one
//   made right after the last gives little). Two learners are simulated:
//   "typical", a = 14, so that a review at 90% recall multiplies an easy
//   kana's strength by 2.5 (the default ease of the SM-2 scheduler, a figure
//   from outside the model under test); "slow", a = 3 (1.4 at 90%). Wrong: the correction teaches
//   it again, s = max(2 (1 - d) (1 + 0.3 e), 0.4 s), where e counts the
//   earlier answers to that kana (relearning is faster each time: without
//   this saving the learner never gets past a few days at 20 answers a day,
//   whatever the strategy).
//
// The strategies, each with at most N answers a day:
// - whole: N kana drawn at random from the 104 (today's practice);
// - erreurs: the kana "&Erreurs" ticks (a mistake among the latest three
//   answers), N at most drawn among them; with none, N from the whole table;
// - reviser: the kana "&Réviser" ticks (due today), N at most drawn among
//   them; while fewer than N are due, kana never answered are added in table
//   order (a learner ticking the next row), so that the table gets learnt.
// Erreurs and Réviser use the program's own rules (core/) on the answers the
// learner gave.
//
// Usage: review_sim [--learners L] [--answers N] [--days D] [--seed S]

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"
#include "core/look_alikes.h"
#include "core/memory_model.h"
#include "core/quiz_settings.h"

namespace {

using torakuni::GridCell;

constexpr double kFirstStrength = 2.0;      // days, for an easy kana
constexpr double kTypicalGain = 14.0;  // spacing effect, a
constexpr double kSlowGain = 3.0;
constexpr double kMassedGain = 0.1;
constexpr double kLapseKeep = 0.4;
constexpr double kRelearnSaving = 0.3;  // per earlier answer
constexpr double kBaseDifficulty = 0.5;
constexpr double kLookAlikeDifficulty = 0.3;
constexpr std::int64_t kFirstDay = 1'767'268'800;  // 2026-01-01 12:00 UTC
constexpr std::int64_t kSecondsPerDay = 86'400;

enum class Strategy { kWhole, kErreurs, kReviser };
const char* Name(Strategy s) {
  switch (s) {
    case Strategy::kWhole: return "whole table at random";
    case Strategy::kErreurs: return "Erreurs";
    case Strategy::kReviser: return "Réviser (+ new kana)";
  }
  return "";
}

struct Kana {
  GridCell cell;
  double difficulty = 0;
  double strength = 0;  // s, days; 0: never seen
  double lastSeen = 0;  // in days
  int answers = 0;
};

double TrueRecall(const Kana& k, double now) {
  return k.strength <= 0 ? 0.0 : std::exp(-(now - k.lastSeen) / k.strength);
}

struct Learner {
  std::vector<Kana> kana;
  std::mt19937_64 random;
  double gain;

  Learner(std::uint64_t seed, double spacingGain) : random(seed), gain(spacingGain) {
    const std::vector<GridCell> alike = torakuni::LookAlikeCells();
    std::uniform_real_distribution<double> base(0, kBaseDifficulty);
    for (int r = 0; r < torakuni::kRows; ++r)
      for (int c = 0; c < torakuni::kCols; ++c)
        if (!torakuni::SelectionCaption(r, c).empty()) {
          Kana k;
          k.cell = GridCell{r, c};
          k.difficulty = base(random);
          if (std::binary_search(alike.begin(), alike.end(), k.cell))
            k.difficulty += kLookAlikeDifficulty;
          kana.push_back(k);
        }
  }

  // Answers kana i at `now` (days) and learns from the correction.
  bool Answer(std::size_t i, double now) {
    Kana& k = kana[i];
    const double floor = kFirstStrength * (1 - k.difficulty);
    ++k.answers;
    if (k.strength <= 0) {
      k.strength = floor;
      k.lastSeen = now;
      return false;
    }
    const double p = TrueRecall(k, now);
    const bool right = std::uniform_real_distribution<double>(0, 1)(random) < p;
    k.strength = right ? k.strength * (1 + (1 - k.difficulty) *
                                               (gain * (1 - p) + kMassedGain))
                       : std::max(floor * (1 + kRelearnSaving * (k.answers - 1)),
                                  kLapseKeep * k.strength);
    k.lastSeen = now;
    return right;
  }

  double MinRecall(double now) const {
    double m = 1;
    for (const Kana& k : kana) m = std::min(m, TrueRecall(k, now));
    return m;
  }
  double MeanRecall(double now) const {
    double sum = 0;
    for (const Kana& k : kana) sum += TrueRecall(k, now);
    return sum / static_cast<double>(kana.size());
  }
};

std::size_t IndexOf(const Learner& l, GridCell cell) {
  for (std::size_t i = 0; i < l.kana.size(); ++i)
    if (l.kana[i].cell == cell) return i;
  return 0;
}

// The kana of today's quiz.
std::vector<std::size_t> Quiz(Strategy strategy, Learner& l, const torakuni::HistoryGrid& grid,
                              torakuni::LocalDayNumber today, std::size_t n) {
  std::vector<std::size_t> pool;
  const auto cellsToPool = [&](const std::vector<GridCell>& cells) {
    for (const GridCell& c : cells) pool.push_back(IndexOf(l, c));
  };
  if (strategy == Strategy::kErreurs) cellsToPool(torakuni::WeakCells(grid));
  if (strategy == Strategy::kReviser) cellsToPool(torakuni::DueCells(grid, today));
  std::shuffle(pool.begin(), pool.end(), l.random);
  if (pool.size() > n) pool.resize(n);
  if (strategy == Strategy::kReviser) {
    for (std::size_t i = 0; i < l.kana.size() && pool.size() < n; ++i) {
      const GridCell c = l.kana[i].cell;
      if (!grid[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)].Answered())
        pool.push_back(i);
    }
  }
  if (strategy == Strategy::kWhole || (strategy == Strategy::kErreurs && pool.empty())) {
    pool.resize(l.kana.size());
    std::iota(pool.begin(), pool.end(), std::size_t{0});
    std::shuffle(pool.begin(), pool.end(), l.random);
    pool.resize(n);
  }
  return pool;
}

// What must hold, from some day to the end, as the learner leaves a quiz.
struct Goal {
  const char* name;
  bool mean;  // the mean recall, else every kana's
  double level;
};
constexpr Goal kGoals[] = {{"all >= 90%", false, 0.9}, {"mean >= 90%", true, 0.9},
                           {"all >= 80%", false, 0.8}};
constexpr std::size_t kGoalCount = std::size(kGoals);

struct Outcome {
  // Answers given until the goal held for good; -1: it did not hold to the end.
  std::array<long, kGoalCount> answersTo{};
  double meanAt30 = 0;
  double minAt30 = 0;
  long answersIn30 = 0;
  int belowAtEnd = 0;  // kana under 90% after the last day's quiz
  long answersLast30 = 0;  // answers in the last 30 days
};

Outcome Run(Strategy strategy, double gain, std::uint64_t seed, std::size_t n, int days) {
  Learner l(seed, gain);
  torakuni::HistoryGrid grid;
  Outcome out;
  long answers = 0;
  std::array<long, kGoalCount> heldSince;
  heldSince.fill(-1);
  for (int day = 0; day < days; ++day) {
    const std::int64_t time = kFirstDay + day * kSecondsPerDay;
    const torakuni::LocalDayNumber today = torakuni::LocalDay(time);
    std::vector<torakuni::RecordedAnswer> given;
    int second = 0;
    for (std::size_t i : Quiz(strategy, l, grid, today, n)) {
      torakuni::RecordedAnswer a;
      a.timeUtc = time + second;
      a.row = static_cast<std::uint8_t>(l.kana[i].cell.row);
      a.col = static_cast<std::uint8_t>(l.kana[i].cell.col);
      a.alphabet = torakuni::kHiragana;
      a.right = l.Answer(i, day + second / 86'400.0);
      second += 10;
      given.push_back(a);
    }
    answers += static_cast<long>(given.size());
    grid = torakuni::FoldAnswers(given, std::move(grid));
    // Recall as the learner leaves the day's quiz.
    const double now = day + second / 86'400.0;
    for (std::size_t g = 0; g < kGoalCount; ++g) {
      const double recall = kGoals[g].mean ? l.MeanRecall(now) : l.MinRecall(now);
      if (recall < kGoals[g].level) heldSince[g] = -1;
      else if (heldSince[g] < 0) heldSince[g] = answers;
    }
    if (day == days - 1)
      for (const Kana& k : l.kana) out.belowAtEnd += TrueRecall(k, now) < 0.9 ? 1 : 0;
    if (day >= days - 30) out.answersLast30 += static_cast<long>(given.size());
    if (day == 29) {
      out.meanAt30 = l.MeanRecall(now);
      out.minAt30 = l.MinRecall(now);
      out.answersIn30 = answers;
    }
  }
  out.answersTo = heldSince;
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int learners = 200;
  std::size_t n = 20;
  int days = 365;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--learners") == 0) learners = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--answers") == 0) n = static_cast<std::size_t>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--days") == 0) days = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  setenv("TZ", "UTC", 1);
  tzset();
  for (const double gain : {kTypicalGain, kSlowGain}) {
  std::printf("\n%s learner (a = %.0f): %d simulated, at most %zu answers a day, %d days\n",
              gain == kTypicalGain ? "Typical" : "Slow", gain, learners, n, days);
  std::printf("%-22s", "strategy");
  for (const Goal& g : kGoals) std::printf(" %20s", g.name);
  std::printf(" %10s %10s %10s %10s %10s\n", "mean@30d", "min@30d", "answ@30d", "<90%@end",
              "answ/last30d");
  std::array<double, kGoalCount> whole{};
  for (Strategy s : {Strategy::kWhole, Strategy::kErreurs, Strategy::kReviser}) {
    std::array<std::vector<double>, kGoalCount> to;
    std::vector<double> mean30, min30, in30, below, last30;
    for (int k = 0; k < learners; ++k) {
      // The same learners, kana difficulties included, for every strategy.
      const Outcome o = Run(s, gain, seed * 1000 + static_cast<std::uint64_t>(k), n, days);
      for (std::size_t g = 0; g < kGoalCount; ++g)
        if (o.answersTo[g] >= 0) to[g].push_back(static_cast<double>(o.answersTo[g]));
      mean30.push_back(o.meanAt30);
      min30.push_back(o.minAt30);
      in30.push_back(static_cast<double>(o.answersIn30));
      below.push_back(o.belowAtEnd);
      last30.push_back(static_cast<double>(o.answersLast30));
    }
    std::printf("%-22s", Name(s));
    for (std::size_t g = 0; g < kGoalCount; ++g) {
      // The median learner: held by more than half of them, else not held.
      char cell[64];
      const bool held = to[g].size() * 2 > static_cast<std::size_t>(learners);
      const double median = held ? Median(to[g]) : NAN;
      if (s == Strategy::kWhole) whole[g] = median;
      if (!held)
        std::snprintf(cell, sizeof cell, "no (%zu/%d)", to[g].size(), learners);
      else if (s != Strategy::kWhole && !std::isnan(whole[g]))
        std::snprintf(cell, sizeof cell, "%.0f = %.0f%%", median, 100 * median / whole[g]);
      else
        std::snprintf(cell, sizeof cell, "%.0f", median);
      std::printf(" %20s", cell);
    }
    std::printf(" %10.3f %10.3f %10.0f %10.0f %10.0f\n", Median(mean30), Median(min30),
                Median(in30), Median(below), Median(last30));
  }
  }
  return 0;
}
