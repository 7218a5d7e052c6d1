// SPDX-License-Identifier: MIT
#include "core/progress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/quiz_settings.h"
#include "tests/support/time_zone.h"
#include "core/record_fold.h"

namespace torakuni {
namespace {

// Seconds since 1 January 1970 for a date and time in UTC, whatever the zone of the machine. With
// days of a fixed 86400 seconds, 1 January 1970 at 01:00 gives 3600.
std::int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// An answer with the fields the summaries read. The default cell is ka, in hiragana, asked as kana
// in free mode; tests that need katakana or drawings change the alphabet or sens afterwards.
RecordedAnswer AnswerAt(std::int64_t time, bool right = true, int row = 1, int col = 0) {
  RecordedAnswer answer;
  answer.timeUtc = time;
  answer.row = static_cast<std::uint8_t>(row);
  answer.col = static_cast<std::uint8_t>(col);
  answer.alphabet = kHiragana;
  answer.sens = kKanaToRoumaji;
  answer.mode = kFreeMode;
  answer.right = right;
  return answer;
}


TEST(ProgressCalendarTest, CivilDaysAndFrenchDates) {
  struct Case {
    int year, month, day;
    std::int64_t days;
    int weekday;
    const char* shortText;
    const char* longText;
  };
  // Days count from 1 January 1970 and weekdays from Monday as 0, so day 0 is a Thursday, 3, and
  // day -1 a Wednesday, 2. The other rows sit on month ends and leap days: 1 March 2000 is 10957
  // days to the new year, plus 31 and 29.
  const Case cases[] = {
      {1970, 1, 1, 0, 3, "1 janv.", "jeudi 1 janv. 1970"},
      {1969, 12, 31, -1, 2, "31 déc.", "mercredi 31 déc. 1969"},
      {2000, 3, 1, 11017, 2, "1 mars", "mercredi 1 mars 2000"},
      {2024, 2, 29, DaysFromCivil(2024, 2, 28) + 1, 3, "29 févr.", "jeudi 29 févr. 2024"},
      {2026, 8, 2, DaysFromCivil(2026, 7, 31) + 2, 6, "2 août", "dimanche 2 août 2026"},
      {2026, 12, 15, 20802, 1, "15 déc.", "mardi 15 déc. 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortText);
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days);
    EXPECT_EQ(CivilFromDays(c.days), (CivilDate{c.year, c.month, c.day}));
    EXPECT_EQ(Weekday(c.days), c.weekday);
    EXPECT_EQ(FrenchShortDate(c.days), c.shortText);
    EXPECT_EQ(FrenchLongDate(c.days), c.longText);
  }
  // The round trip runs from late 1967 to early 1972, so it crosses the change of sign at day 0
  // and the leap days of 1968 and 1972.
  for (std::int64_t days = -800; days < 800; days += 7) {
    const CivilDate date = CivilFromDays(days);
    EXPECT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
  }
  const std::string months[] = {"janv.", "févr.", "mars", "avr.", "mai",  "juin",
                                "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
  for (int month = 1; month <= 12; ++month)
    EXPECT_EQ(FrenchShortDate(DaysFromCivil(2026, month, 3)), "3 " + months[month - 1]);
}

// To the nearest minute from one minute on.
TEST(ProgressCalendarTest, Durations) {
  // Rounding must come before the split into hours: 3599 seconds round to 60 minutes, which reads
  // "1 h 00 min" and not "60 min". Half a minute rounds up, so 89 gives one minute and 90 gives
  // two. Negative spans count as zero.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5, "0 s"},           {0, "0 s"},           {59, "59 s"},      {60, "1 min"},
      {89, "1 min"},         {90, "2 min"},        {299, "5 min"},    {3569, "59 min"},
      {3599, "1 h 00 min"},  {3600, "1 h 00 min"}, {3900, "1 h 05 min"},
      {40 * 3600 + 600, "40 h 10 min"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FrenchDuration(seconds), text) << seconds;
}

// The calendar's days counted in the zone of each case, with the system's
// local time: the answers of a day are those between two local midnights.
struct ZoneCase {
  const char* what;
  const char* zone;
  std::vector<std::int64_t> answers;
  std::int64_t now;
  // Keyed by the date as text, so a failure prints readable days and a day that is wrongly present
  // or missing shows up as a difference.
  std::map<std::string, std::int64_t> perDay;  // by FrenchDate, days without answers left out
  const char* today;
  int run;
};

class ProgressZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ProgressZoneTest, DaysRunFromLocalMidnight) {
  const ZoneCase& c = GetParam();
  if (!testing::ZoneKnown(c.zone)) GTEST_SKIP() << "no time zone data (/usr/share/zoneinfo; Debian package tzdata)";
  // The guard must be set before the first local day is computed and must live until the end of
  // the test, because both the fold and the calendar below count days in the zone of the process.
  testing::ZoneGuard zone(c.zone);
  if (!zone.Set()) GTEST_SKIP() << testing::kZoneSkip;
  // The zone really is in force: Paris is an hour ahead of UTC in winter.
  const std::int64_t lateEvening = Utc(2026, 12, 15, 23, 30);
  // 23:30 UTC is already 00:30 on the 16th in Paris, so the local day is one ahead there. If the
  // zone had silently stayed at UTC the difference would be 0, and the Paris cases would test
  // nothing.
  ASSERT_EQ(SystemLocalDay(lateEvening) - DaysFromCivil(2026, 12, 15),
            std::string(c.zone) == "UTC" ? 0 : 1);

  ProgressRecord record;
  std::vector<RecordedAnswer> answers;
  for (std::int64_t time : c.answers) answers.push_back(AnswerAt(time));
  // The path of real answers: Fold gathers them, ProgressOf turns the fold into a record as of
  // now, and ComputeProgress builds the calendar and the run from that record.
  record = ProgressOf(Fold({}, answers), {}, c.now);
  const Progress progress = ComputeProgress(record, c.now);

  EXPECT_EQ(FrenchDate(progress.today), c.today);
  std::map<std::string, std::int64_t> perDay;
  // The calendar also has entries for days without answers; they are dropped here so that the
  // cases need to list only the days practised.
  for (const CalendarDay& day : progress.calendar)
    if (day.answers != 0) perDay[FrenchDate(day.day)] = day.answers;
  EXPECT_EQ(perDay, c.perDay);
  EXPECT_EQ(progress.run, c.run);
}

// Day 20802, so 20802 x 86400 + 43200 = 1797336000. Noon UTC is 13:00 in Paris, which keeps today
// the same date in both zones.
const std::int64_t kTuesdayNoon = Utc(2026, 12, 15, 12);

// Most instants appear under both zones, so only the day boundary differs. Midnight in Paris falls
// at 23:00 UTC in winter and at 22:00 UTC in summer. 29 March 2026 therefore runs from 23:00 UTC
// on the 28th to 22:00 UTC on the 29th, 23 hours, and code that steps by 86400 seconds would
// misplace its last answers.
INSTANTIATE_TEST_SUITE_P(
    UtcAndParis, ProgressZoneTest,
    ::testing::Values(
        ZoneCase{"late evening, UTC", "UTC",
                 {Utc(2026, 12, 14, 23, 30), Utc(2026, 12, 15, 0, 30)},
                 kTuesdayNoon,
                 {{"14 déc. 2026", 1}, {"15 déc. 2026", 1}},
                 "15 déc. 2026",
                 2},
        ZoneCase{"late evening, Paris: both after local midnight", "Europe/Paris",
                 {Utc(2026, 12, 14, 23, 30), Utc(2026, 12, 15, 0, 30)},
                 kTuesdayNoon,
                 {{"15 déc. 2026", 2}},
                 "15 déc. 2026",
                 1},
        ZoneCase{"the second before local midnight, UTC", "UTC",
                 {Utc(2026, 12, 14, 22, 59, 59), Utc(2026, 12, 14, 23)},
                 kTuesdayNoon,
                 {{"14 déc. 2026", 2}},
                 "15 déc. 2026",
                 1},
        ZoneCase{"the second before local midnight, Paris", "Europe/Paris",
                 {Utc(2026, 12, 14, 22, 59, 59), Utc(2026, 12, 14, 23)},
                 kTuesdayNoon,
                 {{"14 déc. 2026", 1}, {"15 déc. 2026", 1}},
                 "15 déc. 2026",
                 2},
        ZoneCase{"summer time, Paris two hours ahead", "Europe/Paris",
                 {Utc(2026, 7, 14, 21, 59), Utc(2026, 7, 14, 22)},
                 Utc(2026, 7, 20, 10),
                 {{"14 juil. 2026", 1}, {"15 juil. 2026", 1}},
                 "20 juil. 2026",
                 0},
        ZoneCase{"the night the clocks go forward, Paris", "Europe/Paris",
                 {Utc(2026, 3, 28, 22, 59), Utc(2026, 3, 28, 23), Utc(2026, 3, 29, 21, 59),
                  Utc(2026, 3, 29, 22)},
                 Utc(2026, 3, 30, 8),
                 {{"28 mars 2026", 1}, {"29 mars 2026", 2}, {"30 mars 2026", 1}},
                 "30 mars 2026",
                 3},
        ZoneCase{"the night the clocks go forward, UTC", "UTC",
                 {Utc(2026, 3, 28, 22, 59), Utc(2026, 3, 28, 23), Utc(2026, 3, 29, 21, 59),
                  Utc(2026, 3, 29, 22)},
                 Utc(2026, 3, 30, 8),
                 {{"28 mars 2026", 2}, {"29 mars 2026", 2}},
                 "30 mars 2026",
                 2},
        ZoneCase{"just after midnight in Paris, still yesterday in UTC: UTC", "UTC",
                 {Utc(2026, 12, 14, 12), Utc(2026, 12, 15, 23, 30)},
                 Utc(2026, 12, 16, 0, 10),
                 {{"14 déc. 2026", 1}, {"15 déc. 2026", 1}},
                 "16 déc. 2026",
                 2},
        ZoneCase{"just after midnight in Paris, still yesterday in UTC: Paris", "Europe/Paris",
                 {Utc(2026, 12, 14, 12), Utc(2026, 12, 15, 23, 30)},
                 Utc(2026, 12, 15, 23, 50),
                 {{"14 déc. 2026", 1}, {"16 déc. 2026", 1}},
                 "16 déc. 2026",
                 1}),
    [](const ::testing::TestParamInfo<ZoneCase>& param) {
      // Test names may hold only letters, digits and underscores, so the index is used instead of
      // the description, which has blanks and commas.
      return "Case" + std::to_string(param.index);
    });

TEST(ProgressCalendarTest, TwelveWeeksFromAMondayToToday) {
  ProgressRecord record;
  // One answer 12 weeks and a day back (outside), one on the calendar's first
  // Monday, one today.
  const std::int64_t firstMonday = Utc(2026, 9, 28, 10);
  record = ProgressOf(Fold({}, {AnswerAt(firstMonday - 86400), AnswerAt(firstMonday),
                                 AnswerAt(kTuesdayNoon - 60), AnswerAt(kTuesdayNoon - 30)}),
                      {}, kTuesdayNoon);
  // Division in C++ rounds towards zero, so times before 1970 are shifted first to round down: -1
  // becomes -86400 / 86400 = -1, the day before day 0. Counting days in UTC frees the test from
  // the machine's zone.
  const auto utcDay = [](std::int64_t utc) { return utc >= 0 ? utc / 86400 : (utc - 86399) / 86400; };
  const Progress progress = ComputeProgress(record, kTuesdayNoon, utcDay);
  // Eleven full weeks plus the Monday and Tuesday of the current one, 79 days. The calendar ends
  // today, not on Sunday, and the answer of Sunday 27 September falls just before it.
  ASSERT_EQ(progress.calendar.size(), 11u * 7u + 2u);
  EXPECT_EQ(FrenchLongDate(progress.calendar.front().day), "lundi 28 sept. 2026");
  EXPECT_EQ(progress.calendar.front().week, 0);
  EXPECT_EQ(progress.calendar.front().answers, 1);
  EXPECT_EQ(progress.calendar.back().day, progress.today);
  EXPECT_EQ(progress.calendar.back().week, kCalendarWeeks - 1);
  EXPECT_EQ(progress.calendar.back().weekday, 1);
  EXPECT_EQ(progress.calendar.back().answers, 2);
  EXPECT_EQ(progress.busiestDay, 2);
  // Week and weekday must number the days without gaps or repeats: the last entry, week 11 and
  // weekday 1, is at index 78.
  for (std::size_t i = 0; i < progress.calendar.size(); ++i) {
    EXPECT_EQ(progress.calendar[i].week * 7 + progress.calendar[i].weekday, static_cast<int>(i));
  }
}

TEST(ProgressCalendarTest, CurrentRun) {
  const struct {
    std::vector<std::int64_t> days;
    std::int64_t today;
    int run;
  } cases[] = {
      {{}, 100, 0},
      {{100}, 100, 1},
      {{98, 99, 100}, 100, 3},
      {{98, 99}, 100, 2},      // not yet today: the run still holds
      {{97, 98}, 100, 0},      // yesterday missed: the run is over
      {{90, 91, 93, 94, 95, 96, 97, 98, 99, 100}, 100, 8},
      {{100, 99, 99, 98}, 100, 3},
      {{101}, 100, 0},         // a clock set back: tomorrow is not counted
  };
  // The count starts from today, or from yesterday when today has no answer yet, and goes back
  // until a day is missing: with 92 absent, 93 to 100 gives 8. A day listed twice counts once, and
  // the days need not be in rising order.
  for (const auto& c : cases) EXPECT_EQ(CurrentRun(c.days, c.today), c.run);
}

// The run counts every day practised in a row, however far back it began:
// the calendar shows twelve weeks, the run is not cut there.
TEST(ProgressCalendarTest, ARunLongerThanTheCalendarCountsEveryDay) {
  const auto utcDay = [](std::int64_t utc) { return utc >= 0 ? utc / 86400 : (utc - 86399) / 86400; };
  const struct {
    int days;        // days in a row, one answer each
    bool today;      // the last of them is today (else yesterday)
    int run;
  } cases[] = {
      {100, true, 100}, {100, false, 100}, {84, true, 84}, {85, true, 85},
      {86, false, 86},  {400, true, 400},
  };
  for (const auto& c : cases) {
    const std::int64_t last = kTuesdayNoon - (c.today ? 0 : 86400);
    std::vector<RecordedAnswer> answers;
    // Oldest first, exactly 86400 seconds apart, which is one answer on each UTC day up to the
    // last.
    for (int k = c.days - 1; k >= 0; --k) answers.push_back(AnswerAt(last - k * 86400));
    const ProgressRecord record = ProgressOf(Fold({}, answers), {}, kTuesdayNoon);
    EXPECT_EQ(ComputeProgress(record, kTuesdayNoon, utcDay).run, c.run)
        << c.days << " days in a row up to " << (c.today ? "today" : "yesterday");
  }
}

// A quiz that lasted 300 seconds up to end. A running quiz has no end time, so endUtc is 0, but
// its last answer still gives a time to measure it by.
RecordedQuiz Quiz(std::int64_t end, std::int32_t mode, QuizOutcome outcome, std::int32_t percent) {
  RecordedQuiz quiz;
  quiz.startUtc = end - 300;
  quiz.endUtc = outcome == QuizOutcome::kRunning ? 0 : end;
  quiz.lastAnswerUtc = end;
  quiz.mode = mode;
  quiz.sens = kKanaToRoumaji;
  quiz.alphabet = kHiragana;
  quiz.outcome = outcome;
  quiz.percent = percent;
  return quiz;
}

// Each finished exam keeps how it was asked: its direction and its alphabet.
TEST(ProgressExamsTest, AnExamKeepsItsDirectionAndAlphabet) {
  const struct {
    std::int32_t sens;
    std::int32_t alphabet;
  } cases[] = {{kRoumajiToKana, kKatakana}, {kKanaToRoumaji, kHiragana},
               {kRoumajiToKana, kBothAlphabets}, {kKanaToRoumaji, kKatakana}};
  for (const auto& c : cases) {
    ProgressRecord record;
    record.quizzes.push_back(Quiz(kTuesdayNoon, kTimedExamMode, QuizOutcome::kFinished, 80));
    record.quizzes.back().sens = c.sens;
    record.quizzes.back().alphabet = c.alphabet;
    const Progress progress = ComputeProgress(record, kTuesdayNoon + 60);
    // An assertion that stops the test, because the checks below index the first exam.
    ASSERT_EQ(progress.exams.size(), 1u);
    EXPECT_EQ(progress.exams[0].sens, c.sens) << c.sens << " " << c.alphabet;
    EXPECT_EQ(progress.exams[0].alphabet, c.alphabet) << c.sens << " " << c.alphabet;
  }
}

TEST(ProgressExamsTest, FinishedExamsInTimeOrderWithTheirTrend) {
  const std::int64_t t = kTuesdayNoon;
  const std::vector<RecordedQuiz> quizzes = {
      Quiz(t + 500, kExamMode, QuizOutcome::kFinished, 40),
      Quiz(t + 100, kTimedExamMode, QuizOutcome::kFinished, 20),  // ended before the first
      Quiz(t + 600, kExamMode, QuizOutcome::kAbandoned, 0),
      Quiz(t + 700, kFreeMode, QuizOutcome::kFinished, 0),
      Quiz(t + 800, kExamMode, QuizOutcome::kRunning, 0),
      Quiz(t + 900, kExamMode, QuizOutcome::kFinished, 60),
      Quiz(t + 1000, kExamMode, QuizOutcome::kFinished, 80),
      Quiz(t + 1100, kTimedExamMode, QuizOutcome::kFinished, 100),
      Quiz(t + 1200, kExamMode, QuizOutcome::kFinished, 70),
  };
  // Only finished quizzes in an exam mode remain: the abandoned, the running and the free ones
  // drop out, leaving six of nine, ordered by end time although the list is not.
  const auto points = ExamPoints(quizzes, SystemLocalDay);
  std::vector<std::int32_t> percents;
  std::vector<double> trends;
  for (const ExamPoint& p : points) {
    percents.push_back(p.percent);
    trends.push_back(p.trend);
  }
  EXPECT_EQ(percents, (std::vector<std::int32_t>{20, 40, 60, 80, 100, 70}));
  // Each trend is the mean of up to five exams ending with that one: 20, then (20 + 40) / 2 = 30.
  // The sixth leaves out the first exam: (40 + 60 + 80 + 100 + 70) / 5 = 70, where all six would
  // give about 61.7. The means are whole numbers, so exact comparison works.
  EXPECT_EQ(trends, (std::vector<double>{20, 30, 40, 50, 60, 70}));
  EXPECT_EQ(points.front().mode, kTimedExamMode);
  EXPECT_EQ(points.front().timeUtc, t + 100);

  ProgressRecord record;
  record.quizzes = quizzes;
  const Progress progress = ComputeProgress(record, t + 2000);
  // The totals include quizzes that the exam list leaves out: all nine count here, whatever their
  // mode or outcome.
  EXPECT_EQ(progress.totals.quizzes, 9);
  EXPECT_EQ(progress.totals.examsFinished, 6);
  EXPECT_EQ(progress.totals.quizzesAbandoned, 1);
  // The running quiz adds its 300 seconds too, measured up to its last answer; taken from its
  // endUtc of 0 the sum would be far off.
  EXPECT_EQ(progress.totals.quizSeconds, 9 * 300);
  EXPECT_FALSE(progress.Empty());
}

TEST(ProgressKanaTest, ChangeAgainstTwoWeeksAgo) {
  const struct {
    std::optional<double> now, before;
    KanaChange change;
  } cases[] = {
      {std::nullopt, std::nullopt, KanaChange::kNone}, {0.6, std::nullopt, KanaChange::kNew},
      {0.6, 0.6, KanaChange::kSame},                   {0.8, 0.6, KanaChange::kBetter},
      {0.4, 0.6, KanaChange::kWorse},                  {1.0, 0.0, KanaChange::kBetter},
      {2.0 / 3.0, 0.5, KanaChange::kSame},             {0.75, 0.5, KanaChange::kBetter},
  };
  // A small move is no change: 2/3 against 1/2 differs by about 0.17 and stays the same, while 0.2
  // already counts. In floating point 0.4 - 0.6 falls just short of -0.2, so a bare comparison
  // with 0.2 would miss the worse case.
  for (const auto& c : cases) EXPECT_EQ(ChangeOf(c.now, c.before), c.change);
}

TEST(ProgressKanaTest, FiguresFromTheAnswersThatMadeThem) {
  const std::int64_t now = kTuesdayNoon;
  const std::int64_t before = now - kChangeSpanSeconds;
  std::vector<RecordedAnswer> answers;
  // ka: five misses up to exactly two weeks ago, then five right answers.
  for (int i = 4; i >= 0; --i) answers.push_back(AnswerAt(before - i, false, 1, 0));
  // These start one second after the mark two weeks ago, so they belong to the present figure and
  // not to the earlier one.
  for (int i = 0; i < 5; ++i) answers.push_back(AnswerAt(before + 1 + i, true, 1, 0));
  // a: right two weeks ago, wrong since.
  answers.push_back(AnswerAt(before - 100, true, 0, 0));
  answers.push_back(AnswerAt(now - 100, false, 0, 0));
  // ki: only since.
  answers.push_back(AnswerAt(now - 50, true, 1, 1));
  // shi: unchanged (nothing in the last two weeks).
  answers.push_back(AnswerAt(before - 1000, true, 2, 1));

  ProgressRecord record;
  record = ProgressOf(Fold({}, answers), {}, now);
  const Progress progress = ComputeProgress(record, now);
  const KanaProgressGrid& hiragana = progress.kana[0];
  const KanaProgress& ka = hiragana[1][0];
  EXPECT_EQ(ka.answers, 10);
  EXPECT_EQ(ka.wrong, 5);
  // Ten answers with five wrong still give 1.0, because accuracy looks at the latest answers only,
  // here the five right ones. The earlier figure covers the answers up to two weeks ago, all five
  // of them misses.
  EXPECT_EQ(ka.accuracy, 1.0);
  EXPECT_EQ(ka.accuracyBefore, 0.0);
  EXPECT_EQ(ka.change, KanaChange::kBetter);
  EXPECT_EQ(hiragana[0][0].accuracy, 0.5);
  EXPECT_EQ(hiragana[0][0].accuracyBefore, 1.0);
  EXPECT_EQ(hiragana[0][0].change, KanaChange::kWorse);
  EXPECT_EQ(hiragana[1][1].change, KanaChange::kNew);
  EXPECT_EQ(hiragana[2][1].change, KanaChange::kSame);
  EXPECT_EQ(hiragana[3][3].change, KanaChange::kNone);
  // ka has 10 answers, a has 2, ki and shi one each: 14. The right ones are 5 + 1 + 1 + 1 = 8.
  EXPECT_EQ(progress.totals.answers, 14);
  EXPECT_EQ(progress.totals.right, 8);

  // The same answers folded in two parts give the same summary.
  const RecordFold twice =
      Fold(Fold({}, {answers.begin(), answers.begin() + 6}), {answers.begin() + 6, answers.end()});
  // The cut after six answers falls inside ka, between its first and second right answers, so a
  // fold must carry enough of a kana's latest answers to go on from the middle.
  EXPECT_EQ(ProgressOf(twice, {}, now), record);
}

// A cell's hiragana and its katakana are two kana to learn: an answer about
// ツ tells nothing of つ, and the totals count every answer once.
TEST(ProgressKanaTest, EachKanaHasItsOwnFiguresInItsAlphabet) {
  const std::int64_t now = kTuesdayNoon;
  const std::int64_t before = now - kChangeSpanSeconds;
  std::vector<RecordedAnswer> answers;
  for (int i = 0; i < 3; ++i) answers.push_back(AnswerAt(before - 10 - i, true, 3, 2));  // tsu
  for (int i = 0; i < 3; ++i) {
    RecordedAnswer tsu = AnswerAt(now - 10 + i, false, 3, 2);  // ツ missed since
    tsu.alphabet = kKatakana;
    answers.push_back(tsu);
  }
  const Progress progress = ComputeProgress(ProgressOf(Fold({}, answers), {}, now), now);
  const KanaProgress& hiragana = progress.kana[0][3][2];
  const KanaProgress& katakana = progress.kana[1][3][2];
  EXPECT_EQ(hiragana.answers, 3);
  EXPECT_EQ(hiragana.wrong, 0);
  // The three misses lie in the last two weeks but concern the katakana. Were the two forms
  // counted together, this kana would have got worse instead of staying the same.
  EXPECT_EQ(hiragana.change, KanaChange::kSame);
  EXPECT_EQ(katakana.answers, 3);
  EXPECT_EQ(katakana.accuracy, 0.0);
  // No katakana answer is older than two weeks, so there is no earlier figure to compare with, and
  // the kana is new even though its cell was practised before.
  EXPECT_EQ(katakana.change, KanaChange::kNew);
  EXPECT_EQ(progress.totals.answers, 6);
  EXPECT_EQ(progress.totals.right, 3);
  EXPECT_EQ(progress.totals.written, 0);
}

// Drawings are answers, counted apart too: per kana and in the totals.
TEST(ProgressKanaTest, DrawingsAreToldApart) {
  const std::int64_t now = kTuesdayNoon;
  std::vector<RecordedAnswer> answers;
  // The four answers are, in order: katakana drawn and wrong, hiragana drawn and right, katakana
  // drawn and right, hiragana typed and right. Katakana thus has two drawings with one miss, and
  // hiragana one drawing among two answers.
  for (int i = 0; i < 4; ++i) {
    RecordedAnswer tsu = AnswerAt(now - 100 + i, i != 0, 3, 2);
    tsu.alphabet = i % 2 == 0 ? kKatakana : kHiragana;
    tsu.sens = i < 3 ? kWritten : kKanaToRoumaji;
    answers.push_back(tsu);
  }
  const Progress progress = ComputeProgress(ProgressOf(Fold({}, answers), {}, now), now);
  EXPECT_EQ(progress.kana[1][3][2].answers, 2);
  EXPECT_EQ(progress.kana[1][3][2].written, 2);
  EXPECT_EQ(progress.kana[1][3][2].writtenWrong, 1);
  EXPECT_EQ(progress.kana[0][3][2].answers, 2);
  EXPECT_EQ(progress.kana[0][3][2].written, 1);
  EXPECT_EQ(progress.kana[0][3][2].writtenWrong, 0);
  EXPECT_EQ(progress.totals.answers, 4);
  EXPECT_EQ(progress.totals.right, 3);
  EXPECT_EQ(progress.totals.written, 3);
  // Three drawings less the one miss. The typed answer raises the right answers to 3 but must not
  // count here.
  EXPECT_EQ(progress.totals.writtenRight, 2);
}

TEST(ProgressKanaTest, EmptyRecord) {
  const Progress progress = ComputeProgress(ProgressRecord{}, kTuesdayNoon);
  EXPECT_TRUE(progress.Empty());
  EXPECT_TRUE(progress.exams.empty());
  EXPECT_EQ(progress.run, 0);
  EXPECT_EQ(progress.busiestDay, 0);
  // The calendar depends on today and not on the answers, so an empty record still gets its 79
  // days, each without answers.
  EXPECT_EQ(progress.calendar.size(), 11u * 7u + 2u);
}

}  // namespace
}  // namespace torakuni
