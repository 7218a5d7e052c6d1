// SPDX-License-Identifier: MIT
#pragma once
// The learner's answers as the record keeps them, and the rules drawn from
// them: a kana's accuracy over its latest answers and whether it is weak.
// No storage here: the functions take answers and return results.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"

namespace torakuni {

// One answered question.
struct RecordedAnswer {
  std::int64_t timeUtc = 0;  // seconds since 1970-01-01 00:00 UTC
  std::uint8_t row = 0;      // the kana's cell, from 0
  std::uint8_t col = 0;
  std::int32_t alphabet = 0;  // the alphabet it was asked in: 72 or 75
  std::int32_t sens = 0;      // 10 roumaji to kana, 11 kana to roumaji, 12 drawn
  std::int32_t mode = 0;      // 30 free, 31 exam, 32 timed exam
  // The roumaji given, empty when nothing was; for a drawing, the kana read
  // in it ("?" for a part read as no kana).
  std::string given;
  bool right = false;
  // The quiz it belongs to, 0 for none: in the program its number in the run
  // (AnswerRecorder), in the record the id of its row in the quizzes table.
  std::int64_t quiz = 0;

  friend bool operator==(const RecordedAnswer&, const RecordedAnswer&) = default;
};

// An answer about a kana the learner saw: asked in hiragana or katakana, on a
// cell of the grid. A question of an unknown alphabet shows no kana (its page
// is drawn with commas): its answer says nothing of the learner.
bool AboutASeenKana(const RecordedAnswer& answer);

// The grid colours a kana by its latest five answers; "Erreurs" picks the
// kana with a mistake among their latest three.
inline constexpr std::size_t kTintWindow = 5;
inline constexpr std::size_t kWeakWindow = 3;

// A day of the learner's calendar: days since 1970-01-01 in local time.
using LocalDayNumber = std::int32_t;

// The local day of a time, in the time zone of the process (TZ).
LocalDayNumber LocalDay(std::int64_t timeUtc);

// The first answer a kana got on one local day, whatever its alphabet: what
// the memory model learns from.
struct DayAnswer {
  LocalDayNumber day = 0;
  bool right = false;
  friend bool operator==(const DayAnswer&, const DayAnswer&) = default;
};

// A wrong answer that named a look-alike of the kana asked (a ツ answered "shi").
struct LookAlikeSlip {
  GridCell takenFor;       // the look-alike named
  std::int32_t alphabet = 0;  // the alphabet of both
  friend bool operator==(const LookAlikeSlip&, const LookAlikeSlip&) = default;
};

// What the record says of one kana.
struct KanaHistory {
  std::int64_t answers = 0;      // every answer ever recorded
  std::int64_t wrong = 0;        // of which wrong
  std::int64_t lastTimeUtc = 0;  // time of the latest answer
  std::vector<bool> recent;      // right or not, newest first, at most kTintWindow
  std::vector<DayAnswer> days;   // one per day answered, oldest first
  std::int64_t slips = 0;        // wrong answers naming a look-alike
  std::optional<LookAlikeSlip> lastSlip;
  std::int64_t written = 0;       // of all answers, the drawings (kWritten)
  std::int64_t writtenWrong = 0;  // of which wrong

  bool Answered() const { return answers > 0; }
  friend bool operator==(const KanaHistory&, const KanaHistory&) = default;
};

using HistoryGrid = std::array<std::array<KanaHistory, kCols>, kRows>;

// Folds answers, in the order they were given, into each kana's history,
// after those already in `earlier`, as the record's fold does
// (core/record_fold.h). Answers naming a cell outside the grid are ignored.
HistoryGrid FoldAnswers(const std::vector<RecordedAnswer>& answers, HistoryGrid earlier = {});

// The time an answer counts as given, read at nowUtc: one stamped in the
// future (a clock set wrong when it was given, or a file from a machine ahead
// of this one) counts as given now, one stamped before 1970 as given then, so
// that no review waits years for it and no date shown is out of range.
std::int64_t CountedTime(std::int64_t timeUtc, std::int64_t nowUtc);

// Share of right answers among the latest kTintWindow, from 0 to 1;
// nothing when the kana was never answered.
std::optional<double> RecentAccuracy(const KanaHistory& history);

// At least one wrong answer among the latest kWeakWindow.
bool IsWeak(const KanaHistory& history);

// The weak kana, row by row.
std::vector<GridCell> WeakCells(const HistoryGrid& grid);

// The record's file: the settings file's path with its extension replaced by
// ".sqlite" (appended when its name has none), so that it sits beside it;
// empty when the settings have no known place.
std::string RecordPathFor(const std::string& settingsPath);

// The answers of a typed page just marked: one per question from pageStart up
// to position (the questions on screen), with the word given for each.
std::vector<RecordedAnswer> TypedPageAnswers(const std::vector<QuizItem>& items,
                                             const KanaGrid& grid, const QuizSettings& settings,
                                             std::int32_t pageStart, std::int32_t position,
                                             const std::vector<std::string>& words,
                                             std::int64_t timeUtc);

// The answer of a clicked choice (slot 0 to 3; any other slot: no choice).
RecordedAnswer ChoiceAnswer(const QuizItem& item, const KanaGrid& grid,
                            const QuizSettings& settings, std::uint8_t slot, std::int64_t timeUtc);

}  // namespace torakuni
