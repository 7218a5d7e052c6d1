// SPDX-License-Identifier: MIT
#include "record/record_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

namespace torakuni {

namespace {

// Version of the tables below, kept in the database's user_version.
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS answers (
  id          INTEGER PRIMARY KEY,
  answered_at INTEGER NOT NULL,  -- seconds since 1970-01-01 00:00 UTC
  kana_row    INTEGER NOT NULL CHECK (kana_row BETWEEN 0 AND 15),
  kana_col    INTEGER NOT NULL CHECK (kana_col BETWEEN 0 AND 7),
  alphabet    INTEGER NOT NULL,  -- 72 hiragana, 75 katakana
  direction   INTEGER NOT NULL,  -- 10 roumaji to kana, 11 kana to roumaji
  mode        INTEGER NOT NULL,  -- 30 free, 31 exam, 32 timed exam
  given       TEXT    NOT NULL,  -- roumaji given, empty when nothing was
  correct     INTEGER NOT NULL CHECK (correct IN (0, 1))
);
-- A kana's latest answers: its rows in the order they were recorded.
CREATE INDEX IF NOT EXISTS answers_by_kana ON answers (kana_row, kana_col);
-- Running totals per kana, kept by the trigger in the same transaction, so
-- that the selection grid never counts millions of rows.
CREATE TABLE IF NOT EXISTS kana_totals (
  kana_row INTEGER NOT NULL,
  kana_col INTEGER NOT NULL,
  answers  INTEGER NOT NULL,
  wrong    INTEGER NOT NULL,
  last_at  INTEGER NOT NULL,
  PRIMARY KEY (kana_row, kana_col)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS answers_totals AFTER INSERT ON answers BEGIN
  INSERT INTO kana_totals VALUES (NEW.kana_row, NEW.kana_col, 1, 1 - NEW.correct, NEW.answered_at)
  ON CONFLICT (kana_row, kana_col) DO UPDATE SET
    answers = answers + 1,
    wrong = wrong + excluded.wrong,
    last_at = max(last_at, excluded.last_at);
END;
PRAGMA user_version = 1;
)sql";

RecordFault FaultOf(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
      return RecordFault::kCannotOpen;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return RecordFault::kReadOnly;
    case SQLITE_FULL:
      return RecordFault::kDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordFault::kLocked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return RecordFault::kDamaged;
    default:
      return RecordFault::kOther;
  }
}

// Frees a statement when the scope ends.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A file that cannot be opened in a folder that exists but cannot be written
// is a read-only place rather than a missing one.
RecordFault RefineCannotOpen(RecordFault fault, const std::string& path) {
  if (fault != RecordFault::kCannotOpen) return fault;
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      ::access(folder.c_str(), W_OK) != 0)
    return RecordFault::kReadOnly;
  return fault;
}

std::string Stamp(std::int64_t timeUtc) {
  const auto seconds = static_cast<std::time_t>(timeUtc);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

}  // namespace

RecordStore::RecordStore(std::string path) : path_(std::move(path)) {
  const int opened =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (opened != SQLITE_OK) {
    const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) : opened;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw RecordError(RefineCannotOpen(FaultOf(code), path_), code,
                      std::string("open: ") + sqlite3_errstr(code));
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    {
      // The write-ahead journal lets readers and one writer work at once, and
      // a program killed at any moment leaves the last committed state.
      Statement wal{Prepare("PRAGMA journal_mode = WAL")};
      const int step = sqlite3_step(wal.handle);
      if (step != SQLITE_ROW) Fail(step, "journal");
      const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.handle, 0));
      if (mode == nullptr || std::string(mode) != "wal")
        throw RecordError(RecordFault::kReadOnly, SQLITE_READONLY, "journal: not WAL");
    }
    Execute("PRAGMA synchronous = NORMAL");
    CreateTables();
    insert_ = Prepare(
        "INSERT INTO answers (answered_at, kana_row, kana_col, alphabet, direction, mode, "
        "given, correct) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  } catch (...) {
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_);
    throw;
  }
}

RecordStore::~RecordStore() {
  sqlite3_finalize(insert_);
  sqlite3_close_v2(db_);
}

void RecordStore::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

void RecordStore::Fail(int code, const char* doing) const {
  const int extended = db_ != nullptr && code != SQLITE_DONE ? sqlite3_extended_errcode(db_) : code;
  const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  throw RecordError(RefineCannotOpen(FaultOf(extended), path_), extended,
                    std::string(doing) + ": " + message);
}

void RecordStore::Execute(const char* sql) {
  char* error = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  sqlite3_free(error);
  if (code != SQLITE_OK) Fail(code, "exec");
}

sqlite3_stmt* RecordStore::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
  if (code != SQLITE_OK) Fail(code, "prepare");
  return statement;
}

void RecordStore::CreateTables() {
  Statement version{Prepare("PRAGMA user_version")};
  const int step = sqlite3_step(version.handle);
  if (step != SQLITE_ROW) Fail(step, "version");
  if (sqlite3_column_int(version.handle, 0) >= kSchemaVersion) return;
  Execute("BEGIN IMMEDIATE");
  try {
    Execute(kSchema);
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void RecordStore::Append(const std::vector<RecordedAnswer>& answers) {
  if (answers.empty()) return;
  // The write lock first, so that a wait for another program happens here.
  Execute("BEGIN IMMEDIATE");
  try {
    for (const RecordedAnswer& answer : answers) {
      sqlite3_reset(insert_);
      sqlite3_bind_int64(insert_, 1, answer.timeUtc);
      sqlite3_bind_int(insert_, 2, answer.row);
      sqlite3_bind_int(insert_, 3, answer.col);
      sqlite3_bind_int(insert_, 4, answer.alphabet);
      sqlite3_bind_int(insert_, 5, answer.sens);
      sqlite3_bind_int(insert_, 6, answer.mode);
      sqlite3_bind_text(insert_, 7, answer.given.data(), static_cast<int>(answer.given.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_int(insert_, 8, answer.right ? 1 : 0);
      const int code = sqlite3_step(insert_);
      if (code != SQLITE_DONE) Fail(code, "insert");
    }
    sqlite3_reset(insert_);
    Execute("COMMIT");
  } catch (...) {
    sqlite3_reset(insert_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

HistoryGrid RecordStore::LoadHistory() {
  HistoryGrid grid;
  Execute("BEGIN");
  try {
    Statement totals{
        Prepare("SELECT kana_row, kana_col, answers, wrong, last_at FROM kana_totals")};
    Statement recent{
        Prepare("SELECT correct FROM answers WHERE kana_row = ?1 AND kana_col = ?2 "
                "ORDER BY id DESC LIMIT ?3")};
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(totals.handle)) == SQLITE_ROW) {
      const int row = sqlite3_column_int(totals.handle, 0);
      const int col = sqlite3_column_int(totals.handle, 1);
      if (row < 0 || row >= kRows || col < 0 || col >= kCols) continue;
      KanaHistory& history = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      history.answers = sqlite3_column_int64(totals.handle, 2);
      history.wrong = sqlite3_column_int64(totals.handle, 3);
      history.lastTimeUtc = sqlite3_column_int64(totals.handle, 4);

      sqlite3_reset(recent.handle);
      sqlite3_bind_int(recent.handle, 1, row);
      sqlite3_bind_int(recent.handle, 2, col);
      sqlite3_bind_int(recent.handle, 3, static_cast<int>(kTintWindow));
      int recentStep = SQLITE_ROW;
      while ((recentStep = sqlite3_step(recent.handle)) == SQLITE_ROW)
        history.recent.push_back(sqlite3_column_int(recent.handle, 0) != 0);
      if (recentStep != SQLITE_DONE) Fail(recentStep, "recent answers");
    }
    if (step != SQLITE_DONE) Fail(step, "totals");
    LoadDaysAndSlips(grid);
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return grid;
}

// Each kana's days answered and look-alike confusions, from every answer in order.
void RecordStore::LoadDaysAndSlips(HistoryGrid& grid) {
  Statement all{
      Prepare("SELECT kana_row, kana_col, alphabet, answered_at, given, correct FROM answers "
              "ORDER BY id")};
  int step = SQLITE_ROW;
  RecordedAnswer answer;
  while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) {
    const int row = sqlite3_column_int(all.handle, 0);
    const int col = sqlite3_column_int(all.handle, 1);
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) continue;
    answer.row = static_cast<std::uint8_t>(row);
    answer.col = static_cast<std::uint8_t>(col);
    answer.alphabet = sqlite3_column_int(all.handle, 2);
    answer.timeUtc = sqlite3_column_int64(all.handle, 3);
    const auto* given = reinterpret_cast<const char*>(sqlite3_column_text(all.handle, 4));
    answer.given = given != nullptr ? given : "";
    answer.right = sqlite3_column_int(all.handle, 5) != 0;
    AddDayAndSlip(grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)], answer);
  }
  if (step != SQLITE_DONE) Fail(step, "days answered");
}

std::vector<RecordedAnswer> RecordStore::AllAnswers() {
  std::vector<RecordedAnswer> answers;
  Statement all{
      Prepare("SELECT answered_at, kana_row, kana_col, alphabet, direction, mode, given, correct "
              "FROM answers ORDER BY id")};
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) {
    RecordedAnswer answer;
    answer.timeUtc = sqlite3_column_int64(all.handle, 0);
    answer.row = static_cast<std::uint8_t>(sqlite3_column_int(all.handle, 1));
    answer.col = static_cast<std::uint8_t>(sqlite3_column_int(all.handle, 2));
    answer.alphabet = sqlite3_column_int(all.handle, 3);
    answer.sens = sqlite3_column_int(all.handle, 4);
    answer.mode = sqlite3_column_int(all.handle, 5);
    const auto* given = reinterpret_cast<const char*>(sqlite3_column_text(all.handle, 6));
    answer.given = given != nullptr ? given : "";
    answer.right = sqlite3_column_int(all.handle, 7) != 0;
    answers.push_back(std::move(answer));
  }
  if (step != SQLITE_DONE) Fail(step, "answers");
  return answers;
}

std::string MoveRecordAside(const std::string& path, std::int64_t timeUtc) {
  const std::string base = path + ".endommage-" + Stamp(timeUtc);
  std::string aside = base;
  for (int n = 2; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm"); ++n)
    aside = base + "-" + std::to_string(n);
  // The journal files go along: left behind they would be read into the new record.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!Exists(from)) continue;
    if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0) {
      const int error = errno;
      const RecordFault fault = error == EACCES || error == EPERM || error == EROFS
                                    ? RecordFault::kReadOnly
                                    : RecordFault::kOther;
      throw RecordError(fault, error, "rename " + from);
    }
  }
  return aside;
}

}  // namespace torakuni
