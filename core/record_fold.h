// SPDX-License-Identifier: MIT
#pragma once
// The one fold over the learner's answers: every figure the windows show of
// the record (the selection grid's histories, the memory model's days, the
// progress window's sums) is this state, made by folding the answers in the
// order they were recorded through FoldAnswer, and nothing else. The record
// reads its rows in order from a given row id and folds them here, so that a
// state can be carried on from where it stopped instead of read again.
//
// The state is kept per kana and alphabet (`byAlphabet`), and per kana for
// what the grid shows today (`kana`: both alphabets of a cell share a box and
// a memory). No storage and no clock here.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "core/answer_history.h"
#include "core/progress.h"

namespace torakuni {

// One answer's right or wrong, with its time.
struct TimedResult {
  std::int64_t timeUtc = 0;
  bool right = false;
  friend bool operator==(const TimedResult&, const TimedResult&) = default;
};

// Per kana, oldest first: the kana's answers but those followed by kTintWindow
// later ones given kChangeSpanSeconds or more before its latest. That is
// enough to tell its latest answers as of any moment from kChangeSpanSeconds
// before its latest answer on.
using TimedGrid = std::array<std::array<std::deque<TimedResult>, kCols>, kRows>;

// The record keeps this state (core/fold_state.h): a change of what it holds
// or of how an answer is folded raises the format number there, so that a
// state kept before is made again from the rows.
struct RecordFold {
  // The id of the record's last row folded; 0 before any (or for answers
  // folded that have no row yet).
  std::int64_t lastRow = 0;
  HistoryGrid kana;                       // per cell, both alphabets
  std::array<HistoryGrid, 2> byAlphabet;  // per kana and alphabet: hiragana, katakana
  std::array<TimedGrid, 2> latest;        // per kana and alphabet, for its accuracy some time ago
  std::vector<AnswerSlot> quarters;       // answers per quarter hour, oldest first
  std::map<std::int64_t, std::int64_t> quizLastAnswer;  // a quiz's id: its latest answer

  friend bool operator==(const RecordFold&, const RecordFold&) = default;
};

// Folds one more answer, newer than those already folded. An answer about no
// cell of the grid changes nothing.
void FoldAnswer(RecordFold& fold, const RecordedAnswer& answer);

// Folds one more answer read from the record at nowUtc, at the time it
// counts as given (CountedTime: one stamped in the future counts as given
// now, when it is first folded).
void FoldRecordedAnswer(RecordFold& fold, RecordedAnswer answer, std::int64_t nowUtc);

// The state after `answers`, in the order given (state in, state out).
RecordFold Fold(RecordFold fold, const std::vector<RecordedAnswer>& answers);

// The history of one kana after one more answer, given on local day `day`:
// its counts, latest answers, days answered and look-alike slips. What
// FoldAnswers and FoldAnswer apply.
void AddToHistory(KanaHistory& history, const RecordedAnswer& answer, LocalDayNumber day);

// Adds one answer to the sums per quarter hour (kept oldest first).
void AddToQuarters(std::vector<AnswerSlot>& quarters, const RecordedAnswer& answer);

// Each quiz's latest answer, as the fold tells it.
void SetLastAnswers(std::vector<RecordedQuiz>& quizzes, const RecordFold& fold);

// What the progress window reads, as of `nowUtc`: the folded figures with
// `quizzes` (each one's latest answer taken from the fold).
ProgressRecord ProgressOf(const RecordFold& fold, std::vector<RecordedQuiz> quizzes,
                          std::int64_t nowUtc);

}  // namespace torakuni
