// SPDX-License-Identifier: MIT
#pragma once
// The program's way into the learning record: answers go in, the kana's
// histories come out, and nothing that goes wrong with the file ever reaches
// the quiz. Answers that cannot be written wait in memory and go with the
// next marking that can be written; the histories include them meanwhile. A
// fault becomes one French notice per run, taken by the window when it is a
// good moment to show it. A damaged file is moved aside and a new record
// started.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/progress.h"

namespace torakuni {

class RecordStore;
class RecordError;

class AnswerRecorder {
 public:
  // The record at `path`, opened when it is first needed.
  explicit AnswerRecorder(std::string path);
  ~AnswerRecorder();
  AnswerRecorder(const AnswerRecorder&) = delete;
  AnswerRecorder& operator=(const AnswerRecorder&) = delete;

  // Keeps the answers of one marking. The same answers given again right
  // after (a page marked twice with the same line) are kept once.
  static constexpr std::size_t kMaxPending = 100000;  // the newest are kept
  void Record(const std::vector<RecordedAnswer>& answers) noexcept;

  // A new quiz: its first marking is never taken for a repeat of the last
  // one, and the answers from here on belong to it. Its row is written with
  // its first answers (a quiz left without any answer leaves none).
  void StartQuiz(const RecordedQuiz& quiz) noexcept;
  // The running exam reached its results.
  void FinishQuiz(std::int32_t percent, std::int32_t points, const std::string& grade,
                  std::int64_t timeUtc) noexcept;
  // The window went idle: a quiz still running is kept as abandoned, except
  // a free quiz answered to its end, which is finished.
  void LeaveQuiz(std::int64_t timeUtc) noexcept;

  // What the progress window reads beside the file: the answers and quizzes
  // not written yet. Cheap to take; the file is read elsewhere (ReadProgress).
  struct ProgressSnapshot {
    std::string path;
    std::vector<RecordedAnswer> pending;
    std::vector<RecordedQuiz> unwritten;
  };
  ProgressSnapshot Snapshot() const;

  // Every kana's history; an empty grid when the record cannot be read, or
  // does not exist yet (it is not created by reading).
  HistoryGrid History() noexcept;

  // The notice of the first fault of this run, if it has not been taken yet.
  std::optional<std::string> TakeNotice();

  const std::string& Path() const { return path_; }

 private:
  RecordStore* Store();
  // Runs `work` on the store; a damaged record is moved aside and the work
  // tried once more on a new one. False when it could not be done.
  template <class Work>
  bool Guarded(Work&& work) noexcept;
  void Note(const RecordError& error);
  void Note(const std::string& notice);

  // Writes the pending answers and the ends of quizzes not written yet.
  bool WritePending();
  void EndCurrent(QuizOutcome outcome, std::int64_t timeUtc);

  std::string path_;
  std::unique_ptr<RecordStore> store_;
  std::map<std::int64_t, RecordedQuiz> quizzes_;  // this run's quizzes, by number
  std::vector<std::int64_t> endsPending_;          // quizzes whose end is not written yet
  std::int64_t current_ = 0;                       // the running quiz's number, 0 for none
  std::int64_t currentAnswers_ = 0;
  std::vector<RecordedAnswer> previous_;
  std::vector<RecordedAnswer> pending_;  // given, not written yet, oldest first
  std::optional<std::string> notice_;
  bool noticed_ = false;
};

// Everything the progress window shows: the file read through a connection of
// its own that only reads (never on the window's thread: it may wait for
// another program), with what the snapshot holds added. An empty summary when
// there is no file yet; throws RecordError when it cannot be read.
ProgressRecord ReadProgress(const AnswerRecorder::ProgressSnapshot& snapshot, std::int64_t nowUtc);

// Seconds since 1970-01-01 00:00 UTC, now.
std::int64_t NowUtc();

}  // namespace torakuni
