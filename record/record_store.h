// SPDX-License-Identifier: MIT
#pragma once
// The learning record on disk: one SQLite database holding every answer, one
// row per question, and per kana the running totals that the selection grid
// shows. Two programs may write to it at once.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/answer_history.h"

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

  // Opens the record, creating the file and its tables when missing; throws
  // RecordError.
  explicit RecordStore(std::string path);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Adds the answers of one marking, all or none, in one transaction; throws
  // RecordError.
  void Append(const std::vector<RecordedAnswer>& answers);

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
