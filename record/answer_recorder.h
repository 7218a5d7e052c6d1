// SPDX-License-Identifier: MIT
#pragma once
// The program's way into the learning record: answers go in, the kana's
// histories come out, and nothing that goes wrong with the file ever reaches
// the quiz or makes the window wait.
//
// A writer thread owns the database: the histories are read from the file
// once it starts, each marking's answers are handed to it and written in
// order, one transaction per marking, retried while the file is locked or
// cannot be written (the newest kMaxPending answers wait in memory). The
// histories the windows read are kept in memory: the file's, plus every
// answer given in this run, so that reading them never waits on the file.
// A fault becomes one French notice per run, which the window takes when it
// is a good moment to show it. A damaged file is moved aside and a new
// record started.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/answer_history.h"

namespace torakuni {

class AnswerRecorder {
 public:
  static constexpr std::size_t kMaxPending = 100000;  // the newest are kept
  // How long ending the program may wait for the answers not written yet.
  static constexpr std::chrono::milliseconds kExitBound{2000};
  // How long the writer waits before trying a file again after a fault.
  static constexpr std::chrono::milliseconds kRetryDelay{2000};

  // The record at `path`; its histories are read by the writer at once, and
  // the file is created with the first answer. An empty path (no known
  // place): the answers stay in memory for the run.
  explicit AnswerRecorder(std::string path);
  // Writes what waits, for at most kExitBound; what is still not written
  // then is lost.
  ~AnswerRecorder();
  AnswerRecorder(const AnswerRecorder&) = delete;
  AnswerRecorder& operator=(const AnswerRecorder&) = delete;

  // Hands the answers of one marking to the writer and returns at once.
  // The same answers given again right after (a page marked twice with the
  // same line) are kept once; answers about no kana the learner saw (an
  // unknown alphabet) are not kept.
  void Record(const std::vector<RecordedAnswer>& answers) noexcept;

  // A new quiz: its first marking is never taken for a repeat of the last one.
  void StartQuiz() noexcept { previous_.clear(); }

  // Every kana's history, from memory: the file's as last read, and every
  // answer of this run, written or waiting. Never waits on the file.
  HistoryGrid History() noexcept;

  // The notice of the first fault of this run, if it has not been taken yet.
  std::optional<std::string> TakeNotice();
  bool HasNotice() const;
  // Called, from the writer's thread, when a notice is ready to be taken.
  void SetNoticeCallback(std::function<void()> callback);

  // Waits (for at most `bound`) until the writer has tried everything handed
  // to it so far; true when it has. For tests and tools.
  bool Settle(std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
  // How many answers wait to be written.
  std::size_t Waiting() const;

  const std::string& Path() const { return path_; }

  struct Shared;

 private:
  std::string path_;
  std::shared_ptr<Shared> shared_;
  std::thread writer_;
  std::vector<RecordedAnswer> previous_;
};

// Seconds since 1970-01-01 00:00 UTC, now.
std::int64_t NowUtc();

}  // namespace torakuni
