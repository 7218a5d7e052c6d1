// SPDX-License-Identifier: MIT
#include "core/look_alikes.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "core/quiz_settings.h"

namespace torakuni {

namespace {

// Cells by 0-based row and column.
constexpr GridCell kA{0, 0}, kI{0, 1}, kU{0, 2}, kO{0, 4};
// A cell names a place in the table and not an alphabet, so one constant serves the hiragana and
// the katakana groups alike.
constexpr GridCell kKi{1, 1}, kKu{1, 2}, kKo{1, 4};
constexpr GridCell kSa{2, 0}, kShi{2, 1}, kSu{2, 2}, kSe{2, 3}, kSo{2, 4};
constexpr GridCell kTa{3, 0}, kChi{3, 1}, kTsu{3, 2}, kTe{3, 3};
constexpr GridCell kNa{4, 0}, kNu{4, 2}, kNe{4, 3}, kNo{4, 4};
constexpr GridCell kHa{5, 0}, kFu{5, 2}, kHe{5, 3}, kHo{5, 4};
constexpr GridCell kMe{6, 3};
constexpr GridCell kYa{7, 0}, kYu{7, 2};
constexpr GridCell kRi{8, 1}, kRu{8, 2}, kRe{8, 3}, kRo{8, 4};
constexpr GridCell kWa{9, 0};
constexpr GridCell kN{10, 0};

// The order of the list has an effect: LookAlikeDrill uses a group's index as its last tie-break,
// so moving an entry can change the drill of a learner with no record yet. A kana may stand in
// several groups.
std::vector<LookAlikeGroup> MakeGroups() {
  return {
      // Hiragana.
      {kHiragana, {kNu, kMe}, "the same crossed loop, nu with a curl at its end"},
      {kHiragana, {kNe, kRe, kWa}, "one left stroke, then the same sweep ending in a curl, a "
                                   "kick or a plain curve"},
      {kHiragana, {kRu, kRo}, "one stroke, ru closed by a loop"},
      {kHiragana, {kHa, kHo}, "ho is ha with a bar across the top"},
      {kHiragana, {kSa, kKi}, "ki is sa with a second bar"},
      {kHiragana, {kSa, kChi}, "mirror images"},
      {kHiragana, {kI, kRi}, "two strokes side by side"},
      {kHiragana, {kA, kO}, "the same cross and loop"},
      // Katakana.
      {kKatakana, {kShi, kTsu}, "two ticks and a sweep, ticks on the side or on top"},
      {kKatakana, {kSo, kN, kNo}, "one tick or none, and a sweep at another angle"},
      {kKatakana, {kTa, kTe}, "a roof over a crossing stroke"},
      {kKatakana, {kSe, kYa}, "a hooked bar crossed by one stroke"},
      {kKatakana, {kKu, kTa}, "ta is ku with a stroke inside"},
      {kKatakana, {kU, kWa, kFu}, "wa is u without its tick, fu is wa without its left side"},
      {kKatakana, {kKo, kYu}, "the same frame, open on another side"},
      {kKatakana, {kSu, kNu}, "nu is su with a stroke across"},
      {kKatakana, {kRu, kRe}, "re is the right stroke of ru alone"},
      {kKatakana, {kNa, kMe}, "two crossing strokes"},
      // Across the alphabets.
      {kBothAlphabets, {kHe}, "the same hook in both alphabets"},
  };
}

}  // namespace

// The list is built on the first call and then lives to the end of the program, so callers may
// keep references and pointers into it, as LookAlikeDrill does.
const std::vector<LookAlikeGroup>& LookAlikeGroups() {
  static const std::vector<LookAlikeGroup> groups = MakeGroups();
  return groups;
}

std::vector<GridCell> LookAlikeCells() {
  std::vector<GridCell> cells;
  for (const LookAlikeGroup& group : LookAlikeGroups())
    cells.insert(cells.end(), group.cells.begin(), group.cells.end());
  // std::unique drops only neighbouring duplicates, so the sort must come first. kSa, for one,
  // comes in twice from the hiragana groups alone.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

// The relation does not chain: in hiragana kSa goes with kKi and with kChi, yet kKi and kChi share
// no group and give false. kBothAlphabets gives false for every pair, as its one group holds a
// single cell.
bool AreLookAlikes(std::int32_t alphabet, GridCell a, GridCell b) {
  if (a == b) return false;
  return std::any_of(LookAlikeGroups().begin(), LookAlikeGroups().end(),
                     [&](const LookAlikeGroup& group) {
                       const auto has = [&group](GridCell cell) {
                         return std::find(group.cells.begin(), group.cells.end(), cell) !=
                                group.cells.end();
                       };
                       return group.alphabet == alphabet && has(a) && has(b);
                     });
}

// Averages, over each cell and each alphabet asked, the chance that the wrong choices hold a
// look-alike. With four cells of which two are alike in the one alphabet asked, those two score 1
// and the others 0, so the share is 0.5.
double LookAlikeShare(const std::vector<GridCell>& cells, std::int32_t alphabet) {
  const std::size_t n = cells.size();
  // With fewer than four cells threeOf(n - 1) would be 0 and the division below would fail; for an
  // empty selection n - 1 would even wrap around.
  if (n < 4) return 0;
  // Three wrong choices among the n - 1 other cells miss all k look-alikes
  // with probability C(n-1-k, 3) / C(n-1, 3).
  const auto threeOf = [](std::size_t m) {
    // Zero below three also keeps m - 1 and m - 2 from wrapping. It makes a look-alike certain
    // when fewer than three other cells are free of one.
    return m < 3 ? 0.0 : static_cast<double>(m) * static_cast<double>(m - 1) *
                             static_cast<double>(m - 2) / 6.0;
  };
  const std::vector<std::int32_t> asked =
      alphabet == kBothAlphabets ? std::vector<std::int32_t>{kHiragana, kKatakana}
                                 : std::vector<std::int32_t>{alphabet};
  double sum = 0;
  for (const std::int32_t code : asked) {
    for (const GridCell& cell : cells) {
      std::size_t alike = 0;
      // A cell is never its own look-alike, so alike stays at n - 1 or less and the subtraction
      // below can't wrap.
      for (const GridCell& other : cells) alike += AreLookAlikes(code, cell, other) ? 1u : 0u;
      // With six cells and one look-alike, 4 of the 10 possible sets miss it, which leaves 0.6.
      sum += 1.0 - threeOf(n - 1 - alike) / threeOf(n - 1);
    }
  }
  return sum / static_cast<double>(n * asked.size());
}

// Ranks the groups by the learner's record, then grows the selection greedily, one whole group at
// a time. With no record, hiragana starts with kNu and kMe, then adds kRu and kRo for a share of
// 1. Any further pair would make six cells and lower the share to 0.6, so the drill stays at four.
std::vector<GridCell> LookAlikeDrill(std::int32_t alphabet, const LookAlikeStandingOf& standing) {
  struct Candidate {
    const LookAlikeGroup* group;
    std::int64_t slips = 0;
    std::int64_t answers = 0;
    std::size_t order = 0;
  };
  std::vector<Candidate> candidates;
  const std::vector<LookAlikeGroup>& groups = LookAlikeGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const LookAlikeGroup& group = groups[i];
    if (group.alphabet == kBothAlphabets) continue;
    if (alphabet != kBothAlphabets && group.alphabet != alphabet) continue;
    Candidate candidate{&group, 0, 0, i};
    for (const GridCell& cell : group.cells) {
      // Calling an empty std::function throws, so without a record each kana counts as zero slips
      // and zero answers.
      const LookAlikeStanding known = standing ? standing(cell, group.alphabet) : LookAlikeStanding{};
      candidate.slips += known.slips;
      candidate.answers += known.answers;
    }
    candidates.push_back(candidate);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    // Slips are negated to put the largest first, while answers and order rise. A group with 2
    // slips in 50 answers thus precedes one with 1 slip in 5.
    return std::tuple(-a.slips, a.answers, a.order) < std::tuple(-b.slips, b.answers, b.order);
  });

  std::vector<GridCell> cells;
  // Marks groups already decided, whether added or turned down. Each pass of the loop below marks
  // one, so the loop ends.
  std::vector<bool> taken(candidates.size(), false);
  const auto newCells = [&cells](const LookAlikeGroup& group) {
    std::size_t n = 0;
    for (const GridCell& cell : group.cells)
      n += std::find(cells.begin(), cells.end(), cell) == cells.end() ? 1u : 0u;
    return n;
  };
  // Works on a copy, so that the larger selection can be compared with the present one before it
  // replaces it.
  const auto with = [&cells](const LookAlikeGroup& group) {
    std::vector<GridCell> more = cells;
    for (const GridCell& cell : group.cells)
      if (std::find(more.begin(), more.end(), cell) == more.end()) more.push_back(cell);
    return more;
  };
  for (;;) {
    // The first group as ranked; then the one adding the fewest cells.
    std::size_t best = candidates.size();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (taken[i]) continue;
      const std::size_t adds = newCells(*candidates[i].group);
      // The selection only grows, so a group that doesn't fit now won't fit later either.
      if (cells.size() + adds > kLookAlikeDrillCells) continue;
      // The strict comparison leaves a tie with the better ranked group. While nothing is
      // selected, the first group that fits wins whatever its size.
      if (best == candidates.size() || (!cells.empty() && adds < newCells(*candidates[best].group)))
        best = i;
    }
    if (best == candidates.size()) break;
    std::vector<GridCell> more = with(*candidates[best].group);
    // Below the minimum a group is added without this test, since the share is 0 for under four
    // cells. An equal share is accepted.
    if (cells.size() >= kLookAlikeDrillLeast &&
        LookAlikeShare(more, alphabet) < LookAlikeShare(cells, alphabet)) {
      taken[best] = true;  // it would set fewer kana beside a look-alike
      continue;
    }
    taken[best] = true;
    cells = std::move(more);
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

}  // namespace torakuni
