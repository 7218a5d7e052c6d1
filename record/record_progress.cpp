// SPDX-License-Identifier: MIT
// The quizzes' rows, and the progress window's reading: the quizzes and the
// fold of the answers, read as of one moment, with what waits to be written.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "record/statement.h"

namespace torakuni {

namespace {

std::string Text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? text : "";
}

RecordedQuiz QuizFrom(sqlite3_stmt* row) {
  RecordedQuiz quiz;
  quiz.id = sqlite3_column_int64(row, 0);
  quiz.startUtc = sqlite3_column_int64(row, 1);
  const bool ended = sqlite3_column_type(row, 2) != SQLITE_NULL;
  quiz.endUtc = sqlite3_column_int64(row, 2);
  quiz.mode = sqlite3_column_int(row, 3);
  quiz.sens = sqlite3_column_int(row, 4);
  quiz.alphabet = sqlite3_column_int(row, 5);
  quiz.pageSize = sqlite3_column_int(row, 6);
  quiz.questions = sqlite3_column_int(row, 7);
  quiz.percent = sqlite3_column_int(row, 8);
  quiz.points = sqlite3_column_int(row, 9);
  quiz.grade = Text(row, 10);
  quiz.outcome = !ended                               ? QuizOutcome::kRunning
                 : sqlite3_column_int(row, 11) != 0 ? QuizOutcome::kAbandoned
                                                      : QuizOutcome::kFinished;
  return quiz;
}

}  // namespace

std::int64_t RecordStore::InsertQuiz(const RecordedQuiz& quiz) {
  Statement insert{Prepare(
      "INSERT INTO quizzes (started_at, ended_at, mode, direction, alphabet, page_size, "
      "questions, percent, points, grade, abandoned) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")};
  sqlite3_stmt* s = insert.handle;
  sqlite3_bind_int64(s, 1, quiz.startUtc);
  if (quiz.outcome != QuizOutcome::kRunning) sqlite3_bind_int64(s, 2, quiz.endUtc);
  sqlite3_bind_int(s, 3, quiz.mode);
  sqlite3_bind_int(s, 4, quiz.sens);
  sqlite3_bind_int(s, 5, quiz.alphabet);
  sqlite3_bind_int(s, 6, quiz.pageSize);
  sqlite3_bind_int(s, 7, quiz.questions);
  if (!quiz.grade.empty()) {
    sqlite3_bind_int(s, 8, quiz.percent);
    sqlite3_bind_int(s, 9, quiz.points);
    sqlite3_bind_text(s, 10, quiz.grade.data(), static_cast<int>(quiz.grade.size()),
                      SQLITE_TRANSIENT);
  }
  sqlite3_bind_int(s, 11, quiz.outcome == QuizOutcome::kAbandoned ? 1 : 0);
  const int code = sqlite3_step(s);
  if (code != SQLITE_DONE) Fail(code, "quiz");
  return sqlite3_last_insert_rowid(db_);
}

std::vector<RecordedQuiz> RecordStore::AllQuizzes() { return ReadFrom({}).quizzes; }

std::vector<RecordedQuiz> RecordStore::QuizRows() {
  std::vector<RecordedQuiz> quizzes;
  if (SchemaVersion() < 2) return quizzes;
  Statement all{Prepare(
      "SELECT id, started_at, ended_at, mode, direction, alphabet, "
      "page_size, questions, coalesce(percent, 0), coalesce(points, 0), grade, abandoned "
      "FROM quizzes ORDER BY id")};
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) quizzes.push_back(QuizFrom(all.handle));
  if (step != SQLITE_DONE) Fail(step, "quizzes");
  return quizzes;
}

RecordStore::Contents RecordStore::ReadFrom(RecordFold fold) {
  Contents contents;
  Execute("BEGIN");
  try {
    contents.quizzes = QuizRows();
    contents.fold = FoldFrom(std::move(fold));
    SetLastAnswers(contents.quizzes, contents.fold);
    Execute("COMMIT");
  } catch (...) {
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
    if (quiz.id != 0 && written != record.quizzes.end()) {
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
  struct stat info {};
  // No file yet: nothing is made just to be read.
  if (!snapshot.path.empty() && (::stat(snapshot.path.c_str(), &info) == 0 || errno != ENOENT))
    contents = RecordStore(snapshot.path, RecordStore::Opening::kRead).ReadFrom({});
  return ProgressWithWaiting(std::move(contents.quizzes), std::move(contents.fold), snapshot,
                             nowUtc);
}

}  // namespace torakuni
