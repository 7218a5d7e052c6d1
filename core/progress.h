// SPDX-License-Identifier: MIT
#pragma once
// How far the learner has come, drawn from the record: the finished exams over
// time with their trend, each kana's recent accuracy and how it moved in two
// weeks, a calendar of the days practised, and the totals. No storage and no
// clock here: the record's summary, "now" and the local calendar come in.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/alphabet_view.h"
#include "core/answer_history.h"
#include "core/kana_table.h"

namespace torakuni {

// How a quiz ended. A quiz whose program was killed stays kRunning.
enum class QuizOutcome : std::int32_t { kRunning = 0, kFinished = 1, kAbandoned = 2 };

// One quiz as the record keeps it.
struct RecordedQuiz {
  std::int64_t id = 0;
  std::int64_t startUtc = 0;       // seconds since 1970-01-01 00:00 UTC
  std::int64_t endUtc = 0;         // when it finished or was abandoned; 0 otherwise
  std::int64_t lastAnswerUtc = 0;  // its latest answer; 0 before the first
  std::int32_t mode = 0;           // 30 free, 31 exam, 32 timed exam
  std::int32_t sens = 0;           // 10 roumaji to kana, 11 kana to roumaji
  std::int32_t alphabet = 0;       // 72, 75 or 77
  std::int32_t pageSize = 0;       // kana per page
  std::int32_t questions = 0;      // questions drawn
  QuizOutcome outcome = QuizOutcome::kRunning;
  // A finished exam's results, as the results dialog showed them.
  std::int32_t percent = 0;
  std::int32_t points = 0;
  std::string grade;

  friend bool operator==(const RecordedQuiz&, const RecordedQuiz&) = default;
};

// Answers are counted per quarter of an hour (UTC): every time zone's offset
// is a whole number of quarters, so a quarter never straddles a local midnight.
inline constexpr std::int64_t kSlotSeconds = 900;
// A kana's accuracy now is set against its accuracy this long ago.
inline constexpr std::int64_t kChangeSpanSeconds = 14 * 86400;
inline constexpr int kCalendarWeeks = 12;
// The trend of the exams: the mean of the latest exams, this one included.
inline constexpr std::size_t kTrendWindow = 5;

struct AnswerSlot {
  std::int64_t slot = 0;  // UTC time / kSlotSeconds, rounded down
  std::int64_t answers = 0;
  std::int64_t right = 0;
  friend bool operator==(const AnswerSlot&, const AnswerSlot&) = default;
};

// Each kana's latest answers (right or not, newest first, at most kTintWindow).
using RecentGrid = std::array<std::array<std::vector<bool>, kCols>, kRows>;

// What the figures need from the record.
struct ProgressRecord {
  std::vector<RecordedQuiz> quizzes;  // in the order they started
  AlphabetHistories kana;             // every kana's history now, per alphabet
  std::array<RecentGrid, 2> kanaBefore;  // latest answers given up to kChangeSpanSeconds ago
  std::vector<AnswerSlot> quarters;   // answers per quarter hour, oldest first

  friend bool operator==(const ProgressRecord&, const ProgressRecord&) = default;
};

// A summary is made by the record's fold (core/record_fold.h, ProgressOf).

// The local calendar: the day (days since 1970-01-01 in the local calendar)
// of a UTC time.
using LocalDayOf = std::function<std::int64_t(std::int64_t utc)>;
// The system's local time, as the TZ variable and /etc/localtime say.
std::int64_t SystemLocalDay(std::int64_t utc);

// Days since 1970-01-01 of a civil date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
struct CivilDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};
CivilDate CivilFromDays(std::int64_t days);
// Monday 0 to Sunday 6.
int Weekday(std::int64_t days);

// "15 déc.", "1 janv."; with the year: "15 déc. 2026"; the long form with
// the weekday: "mardi 15 déc. 2026".
std::string FrenchShortDate(std::int64_t days);
std::string FrenchDate(std::int64_t days);
std::string FrenchLongDate(std::int64_t days);
// "1 h 05 min", "12 min", "40 s".
std::string FrenchDuration(std::int64_t seconds);

struct ExamPoint {
  std::int64_t timeUtc = 0;  // when it finished
  std::int64_t day = 0;      // local day
  std::int32_t percent = 0;
  std::int32_t points = 0;
  std::int32_t questions = 0;
  std::int32_t mode = 0;
  std::int32_t sens = 0;
  std::int32_t alphabet = 0;
  std::string grade;
  double trend = 0;  // mean percentage of the latest kTrendWindow exams up to this one
};

enum class KanaChange { kNone, kNew, kSame, kBetter, kWorse };

struct KanaProgress {
  std::int64_t answers = 0;
  std::int64_t wrong = 0;
  std::optional<double> accuracy;        // over its latest answers now
  std::optional<double> accuracyBefore;  // the same, kChangeSpanSeconds ago
  KanaChange change = KanaChange::kNone;
  std::int64_t written = 0;       // of its answers, the drawings
  std::int64_t writtenWrong = 0;  // of which wrong
};

// Each kana of one alphabet, laid out as the selection grid.
using KanaProgressGrid = std::array<std::array<KanaProgress, kCols>, kRows>;

struct CalendarDay {
  std::int64_t day = 0;  // local day
  int week = 0;          // column, 0 to kCalendarWeeks - 1, the last holding today
  int weekday = 0;       // row, Monday 0
  std::int64_t answers = 0;
  std::int64_t right = 0;
};

struct ProgressTotals {
  std::int64_t answers = 0;
  std::int64_t right = 0;
  std::int64_t written = 0;  // of the answers, the kana drawn
  std::int64_t writtenRight = 0;
  std::int64_t quizSeconds = 0;  // from each quiz's start to its latest answer
  std::int64_t examsFinished = 0;
  std::int64_t quizzes = 0;
  std::int64_t quizzesAbandoned = 0;
};

struct Progress {
  std::vector<ExamPoint> exams;  // finished exams, oldest first
  std::array<KanaProgressGrid, 2> kana;  // per alphabet: [0] hiragana, [1] katakana
  std::vector<CalendarDay> calendar;  // from the Monday kCalendarWeeks - 1 weeks back to today
  std::int64_t today = 0;
  std::int64_t busiestDay = 0;  // the most answers given on one day of the calendar
  int run = 0;  // days practised in a row up to today, or up to yesterday if not yet today
  ProgressTotals totals;

  bool Empty() const { return totals.answers == 0 && totals.quizzes == 0; }
};

Progress ComputeProgress(const ProgressRecord& record, std::int64_t nowUtc,
                         const LocalDayOf& dayOf = SystemLocalDay);

// The figures' parts, one by one.
std::vector<ExamPoint> ExamPoints(const std::vector<RecordedQuiz>& quizzes,
                                  const LocalDayOf& dayOf);
KanaChange ChangeOf(const std::optional<double>& now, const std::optional<double>& before);
int CurrentRun(const std::vector<std::int64_t>& daysPractised, std::int64_t today);

}  // namespace torakuni
