// SPDX-License-Identifier: MIT
// How often a roumaji to kana question on a "Sosies" selection shows one of
// the asked kana's look-alikes among its four choices, over many seeded
// draws of the real quiz draw: with every group's cell ticked (the old
// preset) and with the drill a learner gets now (a new learner, a learner
// who confused シ and ツ, and a learner coming back to the drill day after
// day, whose earlier answers move it on to other groups).
//
//   bench/run_look_alikes [quizzes per case, 2000 by default]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/look_alikes.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "core/random.h"

namespace {

using torakuni::GridCell;

struct Share {
  std::int64_t questions = 0;
  std::int64_t withLookAlike = 0;  // a look-alike among the wrong choices
  std::int64_t couldHave = 0;      // the asked kana has a look-alike in the selection
  double Percent(std::int64_t n) const { return questions ? 100.0 * double(n) / double(questions) : 0; }
};

bool HasLookAlikeIn(const std::vector<GridCell>& selection, std::int32_t alphabet, GridCell cell) {
  for (const GridCell& other : selection)
    if (torakuni::AreLookAlikes(alphabet, cell, other)) return true;
  return false;
}

// Draws `quizzes` quizzes of the selection and counts.
Share Measure(const std::vector<GridCell>& selection, std::int32_t alphabet, std::uint32_t seed,
              int quizzes, std::map<std::pair<int, int>, std::int64_t>* asked = nullptr) {
  torakuni::KanaGrid grid{};
  torakuni::FillKanaTexts(grid);
  for (const GridCell& cell : selection) torakuni::CellAt(grid, cell.row, cell.col).selected = 1;
  torakuni::QuizSettings settings;
  settings.Alphabet = alphabet;
  settings.Sens = 10;
  settings.Aff = 1;
  settings.Mode = torakuni::kExamMode;
  settings.Niveau = torakuni::kEasy;
  settings.Police = 20;
  settings.NbKanas = torakuni::CountEligible(grid);
  torakuni::SeededRandom random;
  random.Seed(seed);
  Share share;
  for (int q = 0; q < quizzes; ++q) {
    for (const torakuni::QuizItem& item : torakuni::DrawQuiz(grid, settings, random)) {
      const GridCell cell{item.row, item.col};
      ++share.questions;
      if (asked) ++(*asked)[{item.row, item.col}];
      if (HasLookAlikeIn(selection, item.alphabet, cell)) ++share.couldHave;
      for (const auto& choice : item.choices) {
        if (torakuni::AreLookAlikes(item.alphabet, cell, GridCell{choice[0], choice[1]})) {
          ++share.withLookAlike;
          break;
        }
      }
    }
  }
  return share;
}

// The drawn share beside the one LookAlikeShare expects (none for a mix of drills).
void Print(const char* alphabetName, const char* what, const std::vector<GridCell>& cells,
           std::int32_t alphabet, const Share& s) {
  std::printf("%-9s %-34s %3zu cells %6lld questions  look-alike shown %5.1f %%", alphabetName,
              what, cells.size(), static_cast<long long>(s.questions), s.Percent(s.withLookAlike));
  if (!cells.empty()) std::printf(" (expected %5.1f %%)", 100.0 * torakuni::LookAlikeShare(cells, alphabet));
  std::printf("  asked kana with a look-alike in the selection %5.1f %%\n", s.Percent(s.couldHave));
}

}  // namespace

int main(int argc, char** argv) {
  const int quizzes = argc > 1 ? std::atoi(argv[1]) : 2000;
  const std::vector<GridCell> everyGroup = torakuni::LookAlikeCells();
  const GridCell shi{2, 1}, tsu{3, 2};
  const struct {
    std::int32_t code;
    const char* name;
  } alphabets[] = {{torakuni::kHiragana, "hiragana"}, {torakuni::kKatakana, "katakana"},
                   {torakuni::kBothAlphabets, "both"}};

  for (const auto& alphabet : alphabets) {
    Print(alphabet.name, "before: every group's cell", everyGroup, alphabet.code,
          Measure(everyGroup, alphabet.code, 1, quizzes / 4));

    const std::vector<GridCell> fresh = torakuni::LookAlikeDrill(alphabet.code, {});
    Print(alphabet.name, "now: a new learner", fresh, alphabet.code, Measure(fresh, alphabet.code, 1, quizzes));

    const auto confusedShiTsu = [&](GridCell cell, std::int32_t code) {
      torakuni::LookAlikeStanding standing;
      if (code == torakuni::kKatakana && (cell == shi || cell == tsu)) standing.slips = 3;
      return standing;
    };
    const std::vector<GridCell> confused = torakuni::LookAlikeDrill(alphabet.code, confusedShiTsu);
    Print(alphabet.name, "now: シ and ツ confused", confused, alphabet.code,
          Measure(confused, alphabet.code, 1, quizzes));

    // Day after day: each day one quiz of the drill, whose answers count.
    std::map<std::pair<int, int>, std::int64_t> answers;
    Share days;
    std::set<std::vector<GridCell>> drills;
    for (int day = 0; day < 30; ++day) {
      const std::vector<GridCell> drill = torakuni::LookAlikeDrill(
          alphabet.code, [&](GridCell cell, std::int32_t) {
            torakuni::LookAlikeStanding standing;
            const auto found = answers.find({cell.row, cell.col});
            if (found != answers.end()) standing.answers = found->second;
            return standing;
          });
      drills.insert(drill);
      const Share today = Measure(drill, alphabet.code, static_cast<std::uint32_t>(day + 7),
                                  quizzes / 30 > 0 ? quizzes / 30 : 1, nullptr);
      Measure(drill, alphabet.code, static_cast<std::uint32_t>(day + 7), 1, &answers);
      days.questions += today.questions;
      days.withLookAlike += today.withLookAlike;
      days.couldHave += today.couldHave;
    }
    std::size_t covered = 0;
    for (const torakuni::LookAlikeGroup& group : torakuni::LookAlikeGroups()) {
      if (group.alphabet == torakuni::kBothAlphabets) continue;
      if (alphabet.code != torakuni::kBothAlphabets && group.alphabet != alphabet.code) continue;
      bool seen = false;
      for (const std::vector<GridCell>& drill : drills) {
        bool all = true;
        for (const GridCell& cell : group.cells)
          all = all && std::find(drill.begin(), drill.end(), cell) != drill.end();
        seen = seen || all;
      }
      covered += seen;
    }
    char what[64];
    std::snprintf(what, sizeof what, "now: 30 days, %zu groups drilled", covered);
    Print(alphabet.name, what, {}, alphabet.code, days);
  }
  return 0;
}
