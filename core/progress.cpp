// SPDX-License-Identifier: MIT
#include "core/progress.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "core/quiz_settings.h"

namespace torakuni {

namespace {

// Turns the practice record into the figures of a Progress: the exam curve, each kana's accuracy
// and change, a calendar of answers, the current run of days and the totals. ComputeProgress
// settles today first, since the calendar and the run are counted back from it, and then lets each
// helper fill its own part. Days are whole numbers counted from 1970-01-01, and times become days
// through the dayOf passed in. The date functions convert such numbers to and from civil dates and
// write them in French.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division rounds towards zero, so a negative inexact quotient needs one less: -1 / 400
  // gives 0 and becomes -1. Without this, dates before year 0 would land in the wrong era.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr std::array<const char*, 12> kMonths = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                                 "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
// Monday comes first, to match the numbers Weekday returns.
constexpr std::array<const char*, 7> kWeekdays = {"lundi",    "mardi",  "mercredi", "jeudi",
                                                  "vendredi", "samedi", "dimanche"};

bool IsExam(std::int32_t mode) { return mode == kExamMode || mode == kTimedExamMode; }

// Wraps the bare list in a history so that the earlier accuracy comes from the same RecentAccuracy
// as the present one; otherwise the two could not be compared.
std::optional<double> AccuracyOf(const std::vector<bool>& recent) {
  KanaHistory history;
  history.recent = recent;
  return RecentAccuracy(history);
}

// Calendar days and the busiest one; every slot's day counted.
void FillCalendar(Progress& progress, const std::vector<AnswerSlot>& slots,
                  const LocalDayOf& dayOf) {
  // The calendar opens on a Monday and ends today, so its last week may be partial. On a Thursday,
  // 3 days are taken off to reach this week's Monday, then the earlier weeks.
  const std::int64_t firstDay = progress.today - Weekday(progress.today) - 7 * (kCalendarWeeks - 1);
  for (std::int64_t day = firstDay; day <= progress.today; ++day) {
    CalendarDay entry;
    entry.day = day;
    entry.week = static_cast<int>((day - firstDay) / 7);
    entry.weekday = Weekday(day);
    progress.calendar.push_back(entry);
  }
  // Days older than the calendar are kept here too, so a run may reach back further than the
  // calendar shows.
  std::vector<std::int64_t> practised;
  std::int64_t lastSlotDay = 0;
  bool any = false;
  for (const AnswerSlot& slot : slots) {
    if (slot.answers <= 0) continue;
    const std::int64_t day = dayOf(slot.slot * kSlotSeconds);
    // Drops only repeats that follow each other, which keeps the list short; CurrentRun removes
    // the rest with its set.
    if (!any || day != lastSlotDay) practised.push_back(day);
    lastSlotDay = day;
    any = true;
    // The calendar has one entry per day without gaps, so day - firstDay is the index, and a day
    // outside the range must be skipped before it is used.
    if (day < firstDay || day > progress.today) continue;
    CalendarDay& entry = progress.calendar[static_cast<std::size_t>(day - firstDay)];
    entry.answers += slot.answers;
    entry.right += slot.right;
  }
  for (const CalendarDay& entry : progress.calendar)
    progress.busiestDay = std::max(progress.busiestDay, entry.answers);
  progress.run = CurrentRun(practised, progress.today);
}

void FillKana(Progress& progress, const ProgressRecord& record) {
  for (std::size_t a = 0; a < 2; ++a) {
    for (std::size_t r = 0; r < kRows; ++r) {
      for (std::size_t c = 0; c < kCols; ++c) {
        const KanaHistory& history = record.kana[a][r][c];
        KanaProgress& kana = progress.kana[a][r][c];
        kana.answers = history.answers;
        kana.wrong = history.wrong;
        kana.accuracy = RecentAccuracy(history);
        kana.accuracyBefore = AccuracyOf(record.kanaBefore[a][r][c]);
        // Needs both accuracies, so it comes after them.
        kana.change = ChangeOf(kana.accuracy, kana.accuracyBefore);
        kana.written = history.written;
        kana.writtenWrong = history.writtenWrong;
        // A drawing is always of one alphabet: each counts once.
        progress.totals.written += history.written;
        progress.totals.writtenRight += history.written - history.writtenWrong;
      }
    }
  }
}

// Every answer counts once in the sums per quarter hour, whatever its alphabet.
void FillAnswerTotals(ProgressTotals& totals, const std::vector<AnswerSlot>& quarters) {
  for (const AnswerSlot& slot : quarters) {
    totals.answers += slot.answers;
    totals.right += slot.right;
  }
}

void FillQuizTotals(ProgressTotals& totals, const std::vector<RecordedQuiz>& quizzes) {
  for (const RecordedQuiz& quiz : quizzes) {
    ++totals.quizzes;
    if (quiz.outcome == QuizOutcome::kAbandoned) ++totals.quizzesAbandoned;
    if (quiz.outcome == QuizOutcome::kFinished && IsExam(quiz.mode)) ++totals.examsFinished;
    // Time runs to the last answer, not to the end of the quiz. A quiz without a later answer than
    // its start adds nothing, so the sum can't shrink.
    if (quiz.lastAnswerUtc > quiz.startUtc)
      totals.quizSeconds += quiz.lastAnswerUtc - quiz.startUtc;
  }
}

}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
  // Days of the proleptic Gregorian calendar, counted in eras of 400 years
  // starting on 1 March.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // March becomes 0 and February 11.
  const std::int64_t mp = (month + 9) % 12;
  // The fraction gives the days before a month in a year that starts in March: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and the constant moves the zero to 1970-01-01: that date gives era 4
  // and day 135080 within it, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Undoes DaysFromCivil step by step, with the same eras and the same year from March; a change to
// one needs the matching change in the other.
CivilDate CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On an era's last day, 146096, this leaves
  // 145999 and year 399, where a plain division would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the civil year that they open.
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int Weekday(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  const std::int64_t weekday = (days + 3) % 7;
  // The remainder is negative for days before -3: day -4 gives -1, which becomes 6, a Sunday.
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

std::int64_t SystemLocalDay(std::int64_t utc) { return LocalDay(utc); }

std::string FrenchShortDate(std::int64_t days) {
  const CivilDate date = CivilFromDays(days);
  // The month runs from 1 to 12 and the table from 0.
  return std::to_string(date.day) + ' ' + kMonths[static_cast<std::size_t>(date.month - 1)];
}

std::string FrenchDate(std::int64_t days) {
  return FrenchShortDate(days) + ' ' + std::to_string(CivilFromDays(days).year);
}

std::string FrenchLongDate(std::int64_t days) {
  return std::string(kWeekdays[static_cast<std::size_t>(Weekday(days))]) + ' ' + FrenchDate(days);
}

std::string FrenchDuration(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  if (seconds < 60) return std::to_string(seconds) + " s";
  const std::int64_t minutes = (seconds + 30) / 60;  // to the nearest minute
  // Tested on the rounded minutes, so 3570 seconds read "1 h 00 min" and not "60 min".
  if (minutes < 60) return std::to_string(minutes) + " min";
  const std::int64_t rest = minutes % 60;
  return std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) +
         " min";
}

std::vector<ExamPoint> ExamPoints(const std::vector<RecordedQuiz>& quizzes,
                                  const LocalDayOf& dayOf) {
  std::vector<ExamPoint> points;
  for (const RecordedQuiz& quiz : quizzes) {
    // Only finished exams make a point; exercises and abandoned exams are left out.
    if (quiz.outcome != QuizOutcome::kFinished || !IsExam(quiz.mode)) continue;
    ExamPoint point;
    point.timeUtc = quiz.endUtc;
    point.day = dayOf(quiz.endUtc);
    point.percent = quiz.percent;
    point.points = quiz.points;
    point.questions = quiz.questions;
    point.mode = quiz.mode;
    point.sens = quiz.sens;
    point.alphabet = quiz.alphabet;
    point.grade = quiz.grade;
    points.push_back(std::move(point));
  }
  // The trend below needs the points in time order. Exams that ended at the same second keep their
  // recorded order.
  std::stable_sort(points.begin(), points.end(),
                   [](const ExamPoint& a, const ExamPoint& b) { return a.timeUtc < b.timeUtc; });
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    sum += points[i].percent;
    // The sum slides: once the window is full, the point that leaves it is taken off. Before that,
    // the trend averages the points so far, so the first one equals its own percent.
    if (i >= kTrendWindow) sum -= points[i - kTrendWindow].percent;
    points[i].trend = static_cast<double>(sum) / static_cast<double>(std::min(i + 1, kTrendWindow));
  }
  return points;
}

KanaChange ChangeOf(const std::optional<double>& now, const std::optional<double>& before) {
  // The present is tested first, so a kana without a present accuracy is kNone even if it had one
  // before.
  if (!now) return KanaChange::kNone;
  if (!before) return KanaChange::kNew;
  // One answer in kTintWindow moves the accuracy by 1/kTintWindow; a change of
  // at least one answer (give or take the rounding of the shares) counts.
  constexpr double kStep = 1.0 / static_cast<double>(kTintWindow) - 1e-9;
  if (*now - *before >= kStep) return KanaChange::kBetter;
  if (*before - *now >= kStep) return KanaChange::kWorse;
  return KanaChange::kSame;
}

int CurrentRun(const std::vector<std::int64_t>& daysPractised, std::int64_t today) {
  const std::set<std::int64_t> days(daysPractised.begin(), daysPractised.end());
  // A day without practice yet doesn't end the run: it is then counted from yesterday. With days
  // 10, 11 and 13 practised, the run is 2 on day 12 and 1 on day 14.
  std::int64_t day = days.count(today) != 0 ? today : today - 1;
  int run = 0;
  while (days.count(day) != 0) {
    ++run;
    --day;
  }
  return run;
}

Progress ComputeProgress(const ProgressRecord& record, std::int64_t nowUtc,
                         const LocalDayOf& dayOf) {
  Progress progress;
  // FillCalendar reads this day, so it must be set before that call.
  progress.today = dayOf(nowUtc);
  progress.exams = ExamPoints(record.quizzes, dayOf);
  FillKana(progress, record);
  FillCalendar(progress, record.quarters, dayOf);
  FillAnswerTotals(progress.totals, record.quarters);
  FillQuizTotals(progress.totals, record.quizzes);
  return progress;
}

}  // namespace torakuni
