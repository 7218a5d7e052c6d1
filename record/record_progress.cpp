// SPDX-License-Identifier: MIT
// The progress window's reading: the quizzes and the fold of the answers,
// read as of one moment, with what waits to be written.

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/file_system.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "record/statement.h"

namespace torakuni {

// Builds progress from a stored fold brought up to date, the quiz rows, and the recorder's
// snapshot laid over both. Quizzes and answers are read inside one transaction, so a commit by
// another program between the two reads cannot make them disagree. Waiting answers are folded in
// after the stored ones, then unwritten quizzes replace or join the stored rows.
RecordStore::Contents RecordStore::ReadFrom(RecordFold fold) {
  Contents contents;
  Execute("BEGIN");
  try {
    contents.quizzes = QuizRows();
    contents.fold = FoldFrom(std::move(fold));
    SetLastAnswers(contents.quizzes, contents.fold);
    Execute("COMMIT");
  } catch (...) {
    // Called directly rather than through Execute, which could throw here and hide the first
    // error.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return contents;
}

ProgressRecord RecordStore::LoadProgress(std::int64_t nowUtc) {
  Contents contents = ReadFrom({});
  return ProgressOf(contents.fold, std::move(contents.quizzes), nowUtc);
}

ProgressRecord ProgressWithWaiting(std::vector<RecordedQuiz> quizzes, RecordFold fold,
                                   const AnswerRecorder::ProgressSnapshot& snapshot,
                                   std::int64_t nowUtc) {
  ProgressRecord record =
      ProgressOf(Fold(std::move(fold), snapshot.pending), std::move(quizzes), nowUtc);
  for (const RecordedQuiz& quiz : snapshot.unwritten) {
    const auto written = std::find_if(record.quizzes.begin(), record.quizzes.end(),
                                      [&](const RecordedQuiz& q) { return q.id == quiz.id; });
    // Id 0 means the quiz has no row yet, so it is appended.
    if (quiz.id != 0 && written != record.quizzes.end()) {
      // Saved before the assignment overwrites it: stored 500 and waiting 450 keep 500.
      const std::int64_t last = std::max(written->lastAnswerUtc, quiz.lastAnswerUtc);
      *written = quiz;
      written->lastAnswerUtc = last;
    } else {
      record.quizzes.push_back(quiz);
    }
  }
  return record;
}

ProgressRecord ReadProgress(const AnswerRecorder::ProgressSnapshot& snapshot, std::int64_t nowUtc) {
  RecordStore::Contents contents;
  // No file yet: nothing is made just to be read.
  if (!snapshot.path.empty() && (files::Status(snapshot.path) || errno != ENOENT)) {
    RecordStore store(snapshot.path, RecordStore::Opening::kRead);
    // With a kept fold ending at row 1000, only rows from 1001 on are read.
    contents = store.ReadFrom(store.KeptFold());
  }
  return ProgressWithWaiting(std::move(contents.quizzes), std::move(contents.fold), snapshot,
                             nowUtc);
}

}  // namespace torakuni
