// SPDX-License-Identifier: MIT
#include "core/record_fold.h"

#include <algorithm>
#include <utility>

#include "core/look_alikes.h"
#include "core/quiz_settings.h"

namespace torakuni {

namespace {

// Folds answers one at a time into running sums, and derives from them what the progress figures
// read. FoldAnswer is the centre: it updates the cell's history, the history and timed results of
// the answer's alphabet, the quarter-hour sums and the quiz's latest answer. FoldRecordedAnswer
// first settles the time an answer counts at, while Fold runs a whole list through FoldAnswer.
// ProgressOf only reads the state. Answers are expected in the order they were recorded, but times
// that step back are still placed correctly among days and quarters.
bool InGrid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Rounds down where plain division rounds towards zero: -1 / 900 is 0 but gives -1 here, so times
// just before 1970 get a slot of their own. An exact -900 / 900 stays -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Keeps what a kana's accuracy as of any moment from kChangeSpanSeconds
// before its latest answer (`newest`) on needs.
void AddToLatest(std::deque<TimedResult>& latest, const RecordedAnswer& answer,
                 std::int64_t newest) {
  latest.push_back(TimedResult{answer.timeUtc, answer.right});
  const std::int64_t edge = newest - kChangeSpanSeconds;
  std::size_t old = 0;  // the oldest answers, all given at or before the edge
  while (old < latest.size() && latest[old].timeUtc <= edge) ++old;
  // Of the answers up to the edge, the last kTintWindow stay, since a look back to the edge itself
  // needs a full window. With three more than that, the first three go.
  if (old > kTintWindow)
    latest.erase(latest.begin(), latest.begin() + static_cast<std::ptrdiff_t>(old - kTintWindow));
}

}  // namespace

void AddToHistory(KanaHistory& history, const RecordedAnswer& answer, LocalDayNumber day) {
  ++history.answers;
  if (!answer.right) ++history.wrong;
  // The maximum keeps this from moving back when an answer carries an earlier time.
  history.lastTimeUtc = std::max(history.lastTimeUtc, answer.timeUtc);
  history.recent.insert(history.recent.begin(), answer.right);
  if (history.recent.size() > kTintWindow) history.recent.resize(kTintWindow);
  // No answer is ignored for its date: one dated before the latest day seen
  // (a clock set back) takes its place among the days, as that day's first
  // answer when the day had none.
  const auto place = std::lower_bound(
      history.days.begin(), history.days.end(), day,
      [](const DayAnswer& known, LocalDayNumber wanted) { return known.day < wanted; });
  // Only a day's first answer is stored; later ones that day leave its entry as it is.
  if (place == history.days.end() || place->day != day)
    history.days.insert(place, DayAnswer{day, answer.right});
  const bool drawn = answer.sens == kWritten;
  if (drawn) {
    ++history.written;
    if (!answer.right) ++history.writtenWrong;
  }
  if (answer.right) return;
  // A look-alike typed by its roumaji, or drawn.
  const auto given = drawn ? CellOfKana(answer.given, answer.alphabet == kKatakana)
                           : CellOfRoumaji(answer.given);
  const GridCell asked{answer.row, answer.col};
  // Text that names no cell counts as a wrong answer but not as a slip.
  if (given && AreLookAlikes(answer.alphabet, asked, *given)) {
    ++history.slips;
    history.lastSlip = LookAlikeSlip{*given, answer.alphabet};
  }
}

void AddToQuarters(std::vector<AnswerSlot>& quarters, const RecordedAnswer& answer) {
  const std::int64_t slot = FloorDiv(answer.timeUtc, kSlotSeconds);
  // Answers come in time order but for a clock set back: the newest slot first.
  auto at = quarters.end();
  // The usual case appends or reuses the last slot; only an older time needs the search, which
  // keeps the list sorted and each slot unique.
  if (quarters.empty() || quarters.back().slot < slot) {
    at = quarters.insert(quarters.end(), AnswerSlot{slot, 0, 0});
  } else {
    at = std::lower_bound(quarters.begin(), quarters.end(), slot,
                          [](const AnswerSlot& s, std::int64_t n) { return s.slot < n; });
    if (at == quarters.end() || at->slot != slot) at = quarters.insert(at, AnswerSlot{slot, 0, 0});
  }
  ++at->answers;
  if (answer.right) ++at->right;
}

void FoldAnswer(RecordFold& fold, const RecordedAnswer& answer) {
  if (!InGrid(answer.row, answer.col)) return;
  const auto row = static_cast<std::size_t>(answer.row);
  const auto col = static_cast<std::size_t>(answer.col);
  const LocalDayNumber day = LocalDay(answer.timeUtc);
  AddToHistory(fold.kana[row][col], answer, day);
  if (answer.alphabet == kHiragana || answer.alphabet == kKatakana) {
    const std::size_t a = answer.alphabet == kHiragana ? 0 : 1;
    KanaHistory& kana = fold.byAlphabet[a][row][col];
    AddToHistory(kana, answer, day);
    // Runs after AddToHistory, which has just brought lastTimeUtc up to this answer; the cut-off
    // is measured from it.
    AddToLatest(fold.latest[a][row][col], answer, kana.lastTimeUtc);
  }
  AddToQuarters(fold.quarters, answer);
  if (answer.quiz != 0) {
    std::int64_t& last = fold.quizLastAnswer[answer.quiz];
    // A new map entry starts at 0, which means "none yet" and must not take part in the maximum,
    // or a negative time would be lost.
    last = last == 0 ? answer.timeUtc : std::max(last, answer.timeUtc);
  }
}

void FoldRecordedAnswer(RecordFold& fold, RecordedAnswer answer, std::int64_t nowUtc) {
  // Replaced before folding, so that the day, the quarter and the quiz's latest answer all use the
  // same time.
  answer.timeUtc = CountedTime(answer.timeUtc, nowUtc);
  FoldAnswer(fold, answer);
}

RecordFold Fold(RecordFold fold, const std::vector<RecordedAnswer>& answers) {
  for (const RecordedAnswer& answer : answers) FoldAnswer(fold, answer);
  return fold;
}

void SetLastAnswers(std::vector<RecordedQuiz>& quizzes, const RecordFold& fold) {
  for (RecordedQuiz& quiz : quizzes) {
    const auto last = fold.quizLastAnswer.find(quiz.id);
    // Overwrites whatever the quiz carried; one without a folded answer gets 0.
    quiz.lastAnswerUtc = last != fold.quizLastAnswer.end() ? last->second : 0;
  }
}

ProgressRecord ProgressOf(const RecordFold& fold, std::vector<RecordedQuiz> quizzes,
                          std::int64_t nowUtc) {
  ProgressRecord record;
  SetLastAnswers(quizzes, fold);
  record.quizzes = std::move(quizzes);
  record.kana = fold.byAlphabet;
  const std::int64_t before = nowUtc - kChangeSpanSeconds;
  for (std::size_t a = 0; a < 2; ++a) {
    for (std::size_t r = 0; r < kRows; ++r) {
      for (std::size_t c = 0; c < kCols; ++c) {
        std::vector<bool>& recent = record.kanaBefore[a][r][c];
        const auto& latest = fold.latest[a][r][c];
        for (auto result = latest.rbegin(); result != latest.rend(); ++result) {
          // Skips rather than stops: the entries stand in recorded order, so an earlier time may
          // still follow.
          if (result->timeUtc > before) continue;
          recent.push_back(result->right);
          if (recent.size() == kTintWindow) break;
        }
      }
    }
  }
  record.quarters = fold.quarters;
  return record;
}

}  // namespace torakuni
