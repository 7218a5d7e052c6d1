// SPDX-License-Identifier: MIT
// The record's side of the progress window: the quizzes and the figures'
// sums, read as of one moment.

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
  quiz.lastAnswerUtc = sqlite3_column_int64(row, 3);
  quiz.mode = sqlite3_column_int(row, 4);
  quiz.sens = sqlite3_column_int(row, 5);
  quiz.alphabet = sqlite3_column_int(row, 6);
  quiz.pageSize = sqlite3_column_int(row, 7);
  quiz.questions = sqlite3_column_int(row, 8);
  quiz.percent = sqlite3_column_int(row, 9);
  quiz.points = sqlite3_column_int(row, 10);
  quiz.grade = Text(row, 11);
  quiz.outcome = !ended                               ? QuizOutcome::kRunning
                 : sqlite3_column_int(row, 12) != 0 ? QuizOutcome::kAbandoned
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

std::vector<RecordedQuiz> RecordStore::AllQuizzes() {
  std::vector<RecordedQuiz> quizzes;
  if (SchemaVersion() < 2) return quizzes;
  Statement all{Prepare(
      "SELECT id, started_at, ended_at, coalesce(last_answer_at, 0), mode, direction, alphabet, "
      "page_size, questions, coalesce(percent, 0), coalesce(points, 0), grade, abandoned "
      "FROM quizzes ORDER BY id")};
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) quizzes.push_back(QuizFrom(all.handle));
  if (step != SQLITE_DONE) Fail(step, "quizzes");
  return quizzes;
}

void RecordStore::LoadKanaBefore(RecentGrid& grid, std::int64_t timeUtc) {
  Statement recent{
      Prepare("SELECT correct FROM answers WHERE kana_row = ?1 AND kana_col = ?2 "
              "AND answered_at <= ?3 ORDER BY id DESC LIMIT ?4")};
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      std::vector<bool>& answers = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      sqlite3_reset(recent.handle);
      sqlite3_bind_int(recent.handle, 1, row);
      sqlite3_bind_int(recent.handle, 2, col);
      sqlite3_bind_int64(recent.handle, 3, timeUtc);
      sqlite3_bind_int(recent.handle, 4, static_cast<int>(kTintWindow));
      int step = SQLITE_ROW;
      while ((step = sqlite3_step(recent.handle)) == SQLITE_ROW)
        answers.push_back(sqlite3_column_int(recent.handle, 0) != 0);
      if (step != SQLITE_DONE) Fail(step, "answers before");
    }
  }
}

std::vector<AnswerSlot> RecordStore::LoadSlots() {
  std::vector<AnswerSlot> slots;
  // A file not brought up to date yet (opened for reading) has no sums: they
  // are counted from the answers.
  Statement all{Prepare(
      SchemaVersion() >= 2
          ? "SELECT slot, answers, correct FROM answer_slots ORDER BY slot"
          : "SELECT answered_at / 900 - (answered_at < 0 AND answered_at % 900 != 0) AS slot, "
            "count(*), sum(correct) FROM answers GROUP BY slot ORDER BY slot")};
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) {
    slots.push_back(AnswerSlot{sqlite3_column_int64(all.handle, 0),
                               sqlite3_column_int64(all.handle, 1),
                               sqlite3_column_int64(all.handle, 2)});
  }
  if (step != SQLITE_DONE) Fail(step, "answers per quarter hour");
  return slots;
}

ProgressRecord RecordStore::LoadProgress(std::int64_t nowUtc) {
  ProgressRecord record;
  Execute("BEGIN");
  try {
    record.quizzes = AllQuizzes();
    LoadKana(record.kana);
    LoadKanaBefore(record.kanaBefore, nowUtc - kChangeSpanSeconds);
    record.quarters = LoadSlots();
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return record;
}

ProgressRecord ReadProgress(const AnswerRecorder::ProgressSnapshot& snapshot, std::int64_t nowUtc) {
  ProgressRecord record;
  struct stat info {};
  // No file yet: nothing is made just to be read.
  if (!snapshot.path.empty() && (::stat(snapshot.path.c_str(), &info) == 0 || errno != ENOENT))
    record = RecordStore(snapshot.path, RecordStore::Opening::kRead).LoadProgress(nowUtc);
  AddAnswers(record, snapshot.pending, nowUtc);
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

}  // namespace torakuni
