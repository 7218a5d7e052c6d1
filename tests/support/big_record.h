// SPDX-License-Identifier: MIT
#pragma once
// Big learning records for the tests, made at once, and a slow disk to read
// them from.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

namespace torakuni::testing {

// Adds `rows` answers to the record at `path` (its tables made already) in
// one transaction, as years of practice would have left them: the kana in
// turn, both alphabets, a third of them wrong, 20 s apart from `firstTime`.
// Returns SQLite's message when it fails, else nothing.
inline std::string FillRecord(const std::string& path, std::int64_t rows,
                              std::int64_t firstTime = 1'700'000'000) {
  sqlite3* db = nullptr;
  const std::string sql =
      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
      std::to_string(rows) +
      ") INSERT INTO answers (answered_at, kana_row, kana_col, alphabet, direction, mode, given, "
      "correct) SELECT " + std::to_string(firstTime) +
      " + 20 * i, i % 16, (i / 16) % 5, 72 + 3 * (i % 2), 11, 31, 'ka', i % 3 != 0 FROM n; COMMIT";
  char* error = nullptr;
  std::string failure;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    failure = error != nullptr ? error : sqlite3_errmsg(db);
  sqlite3_free(error);
  sqlite3_close_v2(db);
  return failure;
}

// A slow disk under one database file: while it lives, the connections that
// other threads than the test's open on `path` wait `delay` before each read
// of the file (a page the connection does not hold yet), as on a busy disk;
// the test's own connections read at full speed.

class SlowReads {
 public:
  SlowReads(std::string path, std::chrono::microseconds delay)
      : path_(std::move(path)) {
    base_ = sqlite3_vfs_find(nullptr);
    layer_ = *base_;
    current_ = this;
    delay_ = delay;
    layer_.zName = "torakuni-slow-reads";
    layer_.xOpen = &Open;
    sqlite3_vfs_register(&layer_, 1);
  }
  ~SlowReads() {
    sqlite3_vfs_unregister(&layer_);
    sqlite3_vfs_register(base_, 1);
    current_ = nullptr;
    // A connection still open on the slow layer (a writer thread left to end
    // on its own) reads on at full speed.
    delay_ = std::chrono::microseconds(0);
  }
  SlowReads(const SlowReads&) = delete;
  SlowReads& operator=(const SlowReads&) = delete;

 private:
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
    SlowReads& self = *current_;
    const int code = base_->xOpen(base_, name, file, flags, out);
    if (code == SQLITE_OK && file->pMethods != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0 &&
        name != nullptr && self.path_ == name && std::this_thread::get_id() != self.test_) {
      methods_ = *file->pMethods;
      baseMethods_ = file->pMethods;
      methods_.xRead = &Read;
      file->pMethods = &methods_;
    }
    return code;
  }
  static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    std::this_thread::sleep_for(delay_.load());
    return baseMethods_->xRead(file, buffer, amount, offset);
  }

  static inline SlowReads* current_ = nullptr;
  // Static: they outlive the object, for the connections that do (one slow
  // disk at a time).
  static inline std::atomic<std::chrono::microseconds> delay_{};
  static inline sqlite3_io_methods methods_{};
  static inline const sqlite3_io_methods* baseMethods_ = nullptr;
  static inline sqlite3_vfs* base_ = nullptr;
  static inline sqlite3_vfs layer_{};
  std::string path_;
  std::thread::id test_ = std::this_thread::get_id();
};

}  // namespace torakuni::testing
