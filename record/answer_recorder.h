// SPDX-License-Identifier: MIT
#pragma once
// The program's way into the learning record: answers go in, the kana's
// histories come out, and nothing that goes wrong with the file ever reaches
// the quiz or makes the window wait.
//
// A writer thread owns the database: the histories are read from the file
// once it starts, a part at a time, and each marking's answers are handed to
// it and written in order, one transaction per marking, between two parts of
// that reading (never after it), retried while the file is locked or cannot
// be written (the newest kMaxPending answers wait in memory). The
// histories the windows read are kept in memory: the file's, plus every
// answer given in this run, so that reading them never waits on the file.
// A fault becomes one French notice per run, which the window takes when it
// is a good moment to show it. A damaged file is moved aside and a new
// record started.

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/alphabet_view.h"
#include "core/answer_history.h"
#include "core/progress.h"
#include "core/record_fold.h"

namespace torakuni {

class AnswerRecorder {
 public:
  static constexpr std::size_t kMaxPending = 100000;  // the newest are kept
  // How long ending the program may wait for the answers not written yet.
  static constexpr std::chrono::milliseconds kExitBound{2000};
  // How long the writer waits before trying a file again after a fault.
  static constexpr std::chrono::milliseconds kRetryDelay{2000};
  // An older record that could not be brought up to date for lack of space
  // is tried again as soon as its disk has gained room, else after this long.
  static constexpr std::chrono::minutes kUpgradeRetryDelay{10};

  // The record at `path`; its histories are read by the writer at once, and
  // the file is created with the first answer. An empty path (no known
  // place): the answers stay in memory for the run.
  explicit AnswerRecorder(std::string path);
  // Writes what waits, for at most kExitBound (reading the past stops); what
  // is still not written then is lost.
  ~AnswerRecorder();
  AnswerRecorder(const AnswerRecorder&) = delete;
  AnswerRecorder& operator=(const AnswerRecorder&) = delete;

  // Hands the answers of one marking to the writer and returns at once.
  // The same answers given again right after (a page marked twice with the
  // same line) are kept once; answers about no kana the learner saw (an
  // unknown alphabet) are not kept.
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

  // What the progress window shows, read by the writer's thread between two
  // of its writes: the file then holds exactly what was written and the
  // snapshot exactly what waits, so no answer counts twice or not at all,
  // and no file is read half made. Returns at once; the future is waited on
  // elsewhere than on the window's thread (it throws RecordError when the
  // file cannot be read, std::future_error if the program ends first).
  std::future<ProgressRecord> AskProgress(std::int64_t nowUtc) const;

  // Every kana's history, from memory: the file's as last read, and every
  // answer of this run, written or waiting. Never waits on the file.
  HistoryGrid History() noexcept;
  // The same per kana and alphabet: [0] hiragana, [1] katakana.
  AlphabetHistories HistoryByAlphabet() noexcept;

  // The notice of the first fault of this run, if it has not been taken yet.
  std::optional<std::string> TakeNotice();
  bool HasNotice() const;
  // Called, from the writer's thread, when a notice is ready to be taken.
  void SetNoticeCallback(std::function<void()> callback);

  // Whether the file's past is still being read: the histories then hold
  // only this run's answers.
  bool Reading() const;
  // Called, from the writer's thread, once the past is read (or found
  // unreadable for the run).
  void SetReadCallback(std::function<void()> callback);

  // Waits (for at most `bound`) until the writer has tried everything handed
  // to it so far; true when it has. For tests and tools.
  bool Settle(std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
  // How many answers wait to be written.
  std::size_t Waiting() const;

  const std::string& Path() const { return path_; }

  struct Shared;

 private:
  void EndCurrent(QuizOutcome outcome, std::int64_t timeUtc);

  std::string path_;
  std::shared_ptr<Shared> shared_;
  std::thread writer_;
  std::int64_t current_ = 0;  // the running quiz's number, 0 for none
  std::int64_t currentAnswers_ = 0;
  std::vector<RecordedAnswer> previous_;
};

// Everything the progress window shows: the file read through a connection of
// its own that only reads (never on the window's thread: it may wait for
// another program), with what the snapshot holds added. An empty summary when
// there is no file yet; throws RecordError when it cannot be read.
ProgressRecord ReadProgress(const AnswerRecorder::ProgressSnapshot& snapshot, std::int64_t nowUtc);
// The progress window's figures from the quizzes and the fold of the answers
// written, with what `snapshot` holds added.
ProgressRecord ProgressWithWaiting(std::vector<RecordedQuiz> quizzes, RecordFold fold,
                                   const AnswerRecorder::ProgressSnapshot& snapshot,
                                   std::int64_t nowUtc);
// The same, done by whoever waits on the future (where no writer runs beside
// it: an empty record, tests, tools).
std::future<ProgressRecord> ReadProgressLater(AnswerRecorder::ProgressSnapshot snapshot,
                                              std::int64_t nowUtc);

// Seconds since 1970-01-01 00:00 UTC, now.
std::int64_t NowUtc();

}  // namespace torakuni
