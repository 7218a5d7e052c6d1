// SPDX-License-Identifier: MIT
#pragma once
// The learning record on disk: one SQLite database holding every answer, one
// row per question, and per kana the running totals that the selection grid
// shows. Two programs may write to it at once.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/progress.h"

struct sqlite3;
struct sqlite3_stmt;

namespace torakuni {

// What kept the record from being read or written.
enum class RecordFault {
  kCannotOpen,  // the file cannot be opened or created (missing folder, not a file)
  kReadOnly,    // the file or its folder cannot be written
  kDiskFull,
  kLocked,   // another program held it for longer than the wait
  kDamaged,  // not a database, or a damaged one
  kOther,
};

class RecordError : public std::runtime_error {
 public:
  RecordError(RecordFault fault, int code, const std::string& what)
      : std::runtime_error(what), fault_(fault), code_(code) {}
  RecordFault fault() const { return fault_; }
  int code() const { return code_; }  // SQLite's extended result code, or errno

 private:
  RecordFault fault_;
  int code_;
};

class RecordStore {
 public:
  // How long a write waits for another program that holds the record (each
  // holds it for well under a millisecond per marking); longer is a fault,
  // so that a quiz never freezes for long.
  static constexpr int kBusyTimeoutMs = 500;
  // The wait once a write has found the record held too long.
  static constexpr int kShortBusyTimeoutMs = 50;

  // Version of the tables, kept in the database's user_version: 1 answers
  // and per-kana totals; 2 adds the quizzes, each answer's quiz and the
  // answers per quarter hour. An older file is brought up to date in one
  // transaction when it is opened for writing.
  static constexpr int kSchemaVersion = 2;

  enum class Access { kWrite, kRead };
  // Opens the record, creating the file and its tables when missing, or,
  // for reading, opens an existing one as it is, creating nothing; throws
  // RecordError.
  explicit RecordStore(std::string path, Access access = Access::kWrite);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // The quizzes of a run by their number in it (RecordedAnswer::quiz); each
  // one's id is 0 until its row is written.
  using RunQuizzes = std::map<std::int64_t, RecordedQuiz>;

  // Adds the answers of one marking, all or none, in one transaction; throws
  // RecordError. An answer's quiz is looked up in `quizzes`: its row is made
  // with its first answers written, and its id kept there.
  void Append(const std::vector<RecordedAnswer>& answers, RunQuizzes* quizzes = nullptr);

  // Writes how a quiz whose row exists ended; throws RecordError.
  void EndQuiz(const RecordedQuiz& quiz);

  // What the progress window shows, read as of one moment: every quiz, every
  // kana's history now and `nowUtc` - kChangeSpanSeconds, the answers per
  // quarter hour; throws RecordError.
  ProgressRecord LoadProgress(std::int64_t nowUtc);
  std::vector<RecordedQuiz> AllQuizzes();
  int SchemaVersion();

  // Every kana's totals and latest answers, read as of one moment; throws
  // RecordError.
  HistoryGrid LoadHistory();

  // Every answer, in the order it was recorded; throws RecordError.
  std::vector<RecordedAnswer> AllAnswers();

  const std::string& Path() const { return path_; }

  // How long the next operations wait for another program's lock.
  void SetBusyTimeout(int ms);

 private:
  void Execute(const char* sql);
  [[noreturn]] void Fail(int code, const char* doing) const;
  sqlite3_stmt* Prepare(const char* sql);
  void CreateTables();
  std::int64_t InsertQuiz(const RecordedQuiz& quiz);
  void LoadKana(HistoryGrid& grid);
  void LoadKanaBefore(RecentGrid& grid, std::int64_t timeUtc);
  std::vector<AnswerSlot> LoadSlots();
  void LoadDaysAndSlips(HistoryGrid& grid);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// Moves a damaged record aside, with its journal files, under its name
// followed by ".endommage-" and the UTC time (and "-2", "-3"... should that
// name be taken), so that a new record can start; nothing is deleted.
// Returns the new name of the record; throws RecordError when it cannot.
std::string MoveRecordAside(const std::string& path, std::int64_t timeUtc);

}  // namespace torakuni
