// SPDX-License-Identifier: MIT
// The quizzes table: one row per quiz, made with its first answers and given
// its end when it finishes or is left; its schema, its insert, its update and
// its reading. A quiz's latest answer is the fold's (core/record_fold.h).

#include <sqlite3.h>

#include <string>

#include "record/record_store.h"
#include "record/statement.h"

namespace torakuni {

namespace {

// Version 2: the quizzes. The latest answer's column is kept by the answers'
// trigger for the releases that read it; it is no longer read.
constexpr const char* kQuizzes2 = R"sql(
CREATE TABLE quizzes (
  id             INTEGER PRIMARY KEY,
  started_at     INTEGER NOT NULL,  -- seconds since 1970-01-01 00:00 UTC
  ended_at       INTEGER,           -- finished or abandoned; NULL while it runs or if killed
  last_answer_at INTEGER,           -- its latest answer, kept by the answers' trigger
  mode           INTEGER NOT NULL,  -- 30 free, 31 exam, 32 timed exam
  direction      INTEGER NOT NULL,  -- 10 roumaji to kana, 11 kana to roumaji
  alphabet       INTEGER NOT NULL,  -- 72 hiragana, 75 katakana, 77 both
  page_size      INTEGER NOT NULL,  -- kana per page
  questions      INTEGER NOT NULL,
  percent        INTEGER,           -- a finished exam's percentage, points and rank
  points         INTEGER,
  grade          TEXT,
  abandoned      INTEGER NOT NULL DEFAULT 0 CHECK (abandoned IN (0, 1))
);
)sql";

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

// How a quiz ended, from parameter `first` on: a finished exam's percent,
// points and grade (NULL for any other quiz), then whether it was left.
void BindEnd(sqlite3_stmt* s, const RecordedQuiz& quiz, int first) {
  if (!quiz.grade.empty()) {
    sqlite3_bind_int(s, first, quiz.percent);
    sqlite3_bind_int(s, first + 1, quiz.points);
    sqlite3_bind_text(s, first + 2, quiz.grade.data(), static_cast<int>(quiz.grade.size()),
                      SQLITE_TRANSIENT);
  }
  sqlite3_bind_int(s, first + 3, quiz.outcome == QuizOutcome::kAbandoned ? 1 : 0);
}

}  // namespace

void RecordStore::UpgradeQuizzes(int version) {
  if (version < 2) Execute(kQuizzes2);
}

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
  BindEnd(s, quiz, 8);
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

void RecordStore::UpdateQuizEnd(const RecordedQuiz& quiz) {
  Statement update{Prepare(
      "UPDATE quizzes SET ended_at = ?2, percent = ?3, points = ?4, grade = ?5, abandoned = ?6 "
      "WHERE id = ?1")};
  sqlite3_stmt* s = update.handle;
  sqlite3_bind_int64(s, 1, quiz.id);
  sqlite3_bind_int64(s, 2, quiz.endUtc);
  BindEnd(s, quiz, 3);
  const int code = sqlite3_step(s);
  if (code != SQLITE_DONE) Fail(code, "quiz end");
}

}  // namespace torakuni
