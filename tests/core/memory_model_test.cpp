// SPDX-License-Identifier: MIT
#include "core/memory_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/quiz_settings.h"
#include "tests/support/time_zone.h"

namespace torakuni {
namespace {

// Days are counted from an arbitrary first day; the model only sees differences.
constexpr LocalDayNumber kFirst = 20000;

struct HistoryCase {
  const char* what;
  std::vector<DayAnswer> days;  // day offsets from kFirst
  // Expected figures, worked out by hand from the published FSRS-4.5
  // formulas and defaults (outside this code).
  int reviews;
  double stability;
  double difficulty;
  int dueOffset;  // from kFirst
};

std::vector<DayAnswer> From(const std::vector<DayAnswer>& offsets) {
  std::vector<DayAnswer> days;
  for (const DayAnswer& d : offsets) days.push_back(DayAnswer{kFirst + d.day, d.right});
  return days;
}

class HistoryTable : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryTable, StabilityDifficultyAndDueDay) {
  const HistoryCase& c = GetParam();
  const MemoryState state = MemoryOf(From(c.days));
  EXPECT_EQ(state.reviews, c.reviews) << c.what;
  EXPECT_NEAR(state.stability, c.stability, 1e-4 * c.stability) << c.what;
  EXPECT_NEAR(state.difficulty, c.difficulty, 1e-4) << c.what;
  const LocalDayNumber due = kFirst + c.dueOffset;
  EXPECT_EQ(DueDay(state), std::optional<LocalDayNumber>(due)) << c.what;
  // Due exactly from the day the predicted recall falls under 90%.
  EXPECT_FALSE(IsDue(state, due - 1)) << c.what;
  EXPECT_TRUE(IsDue(state, due)) << c.what;
  EXPECT_TRUE(IsDue(state, due + 400)) << c.what;
  EXPECT_GE(*Recall(state, due - 1), kTargetRecall) << c.what;
  EXPECT_LT(*Recall(state, due), kTargetRecall) << c.what;
  EXPECT_DOUBLE_EQ(*Recall(state, state.lastDay), 1.0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Histories, HistoryTable,
    ::testing::Values(
        HistoryCase{"learnt right in one day", {{0, true}}, 1, 3.7145, 5.1618, 4},
        HistoryCase{"missed on its first day", {{0, false}}, 1, 0.4872, 7.6214, 1},
        HistoryCase{"missed, then right the next day",
                    {{0, false}, {1, true}}, 2, 2.422474, 7.545152, 4},
        HistoryCase{"a long run of right answers, each on its due day",
                    {{0, true}, {4, true}, {19, true}, {69, true}, {217, true}, {615, true}},
                    6, 984.516125, 5.1618, 1600},
        HistoryCase{"a miss after the long run",
                    {{0, true}, {4, true}, {19, true}, {69, true}, {217, true}, {615, true},
                     {1600, false}},
                    7, 18.149375, 6.901155, 1619},
        HistoryCase{"right after a long gap", {{0, true}, {60, true}}, 2, 75.711407, 5.1618, 136},
        HistoryCase{"missed after a long gap", {{0, true}, {60, false}}, 2, 2.865433, 6.901155,
                    63},
        HistoryCase{"a day before the latest changes nothing",
                    {{0, true}, {-3, false}}, 1, 3.7145, 5.1618, 4}));

TEST(MemoryModel, NeverAnsweredIsNewAndNeverDue) {
  const MemoryState state = MemoryOf({});
  EXPECT_TRUE(state.New());
  EXPECT_EQ(Recall(state, kFirst), std::nullopt);
  EXPECT_EQ(DueDay(state), std::nullopt);
  EXPECT_FALSE(IsDue(state, kFirst + 100000));
}

TEST(MemoryModel, RecallFollowsThePowerCurve) {
  MemoryState state;
  state.reviews = 1;
  state.stability = 10;
  state.lastDay = kFirst;
  // R(S, S) = 0.9 and R(t, S) = (1 + 19/81 t/S)^-0.5.
  EXPECT_NEAR(*Recall(state, kFirst + 10), 0.9, 1e-12);
  EXPECT_NEAR(*Recall(state, kFirst + 30), 1 / std::sqrt(1 + 19.0 / 81 * 3), 1e-12);
}

// Answers at given times fold into one day each, in the local time zone.
class LocalDays : public ::testing::Test {
 protected:
  void SetZone(const char* zone) {
    zone_.emplace(zone);
    ASSERT_TRUE(zone_->Set()) << testing::kZoneSkip;
  }

 private:
  std::optional<testing::ZoneGuard> zone_;
};

RecordedAnswer On(std::int64_t time, bool right) {
  RecordedAnswer a;
  a.timeUtc = time;
  a.row = 1;
  a.col = 0;
  a.alphabet = kHiragana;
  a.right = right;
  return a;
}

TEST_F(LocalDays, FirstAnswerOfEachLocalDayCounts) {
  // 2026-01-14 22:30 UTC is 23:30 in Paris; 23:40 UTC is 00:40 the next day there.
  constexpr std::int64_t kLateEvening = 1768429800;
  constexpr std::int64_t kAfterParisMidnight = kLateEvening + 70 * 60;
  // The first answer right, the second wrong: in UTC both are on the
  // 14th and the miss is not a new day; in Paris it is the next day's first.
  struct ZoneCase {
    const char* zone;
    std::vector<DayAnswer> days;
  };
  const LocalDayNumber jan14 = 20467;  // 2026-01-14
  for (const ZoneCase& c :
       {ZoneCase{"UTC", {{jan14, true}}},
        ZoneCase{"Europe/Paris", {{jan14, true}, {jan14 + 1, false}}}}) {
    SetZone(c.zone);
    EXPECT_EQ(LocalDay(kLateEvening), jan14) << c.zone;
    const HistoryGrid grid =
        FoldAnswers({On(kLateEvening, true), On(kAfterParisMidnight, false),
                     On(kAfterParisMidnight + 60, true)});
    EXPECT_EQ(grid[1][0].days, c.days) << c.zone;
  }
}

TEST_F(LocalDays, SummerTimeDaysAreCalendarDays) {
  SetZone("Europe/Paris");
  // 2026-03-29: Paris moves to summer time at 02:00; the day has 23 hours.
  constexpr std::int64_t kMarch28Noon = 1774695600;  // 12:00 in Paris (11:00 UTC)
  const LocalDayNumber march28 = LocalDay(kMarch28Noon);
  EXPECT_EQ(LocalDay(kMarch28Noon + 12 * 3600 - 1), march28);      // 23:59:59
  EXPECT_EQ(LocalDay(kMarch28Noon + 12 * 3600), march28 + 1);      // midnight
  EXPECT_EQ(LocalDay(kMarch28Noon + 35 * 3600 - 1), march28 + 1);  // 23:59:59 the 29th
  EXPECT_EQ(LocalDay(kMarch28Noon + 35 * 3600), march28 + 2);
  SetZone("UTC");
  EXPECT_EQ(LocalDay(0), 0);
  EXPECT_EQ(LocalDay(86400 - 1), 0);
  EXPECT_EQ(LocalDay(86400), 1);
  EXPECT_EQ(LocalDay(-1), -1);
}

TEST(MemoryModel, DueCellsAndNextDueDayOfAGrid) {
  HistoryGrid grid;
  grid[1][0].days = {{kFirst, true}};          // ka: due on kFirst + 4
  grid[1][1].days = {{kFirst, false}};         // ki: due on kFirst + 1
  grid[2][1].days = {{kFirst + 3, true}};      // shi: due on kFirst + 7
  EXPECT_EQ(NextDueDay(HistoryGrid{}), std::nullopt);
  EXPECT_EQ(NextDueDay(grid), kFirst + 1);
  EXPECT_TRUE(DueCells(grid, kFirst).empty());
  EXPECT_EQ(DueCells(grid, kFirst + 1), (std::vector<GridCell>{{1, 1}}));
  EXPECT_EQ(DueCells(grid, kFirst + 4), (std::vector<GridCell>{{1, 0}, {1, 1}}));
  EXPECT_EQ(DueCells(grid, kFirst + 7), (std::vector<GridCell>{{1, 0}, {1, 1}, {2, 1}}));
}

TEST(MemoryModel, DueTextCountsLocalDays) {
  const MemoryState learnt = MemoryOf({{kFirst, true}});  // due on kFirst + 4
  struct TextCase {
    int today;  // offset from kFirst
    const char* text;
  };
  for (const TextCase& c : {TextCase{0, "À revoir dans 4 jours"}, TextCase{2, "À revoir dans 2 jours"},
                            TextCase{3, "À revoir demain"}, TextCase{4, "À revoir aujourd'hui"},
                            TextCase{30, "À revoir aujourd'hui"}})
    EXPECT_EQ(DueText(learnt, kFirst + c.today), c.text) << c.today;
  EXPECT_EQ(DueText(MemoryState{}, kFirst), "");
}

}  // namespace
}  // namespace torakuni
