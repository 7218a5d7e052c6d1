// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the learning record's tests: answers, queries through a
// connection of their own, SQLite's file layer; on POSIX systems child
// processes (as another user, too) and mounts.

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/answer_history.h"
#include "core/file_system.h"
#include "core/quiz_settings.h"
#ifndef _WIN32
#include "tests/core/other_user.h"  // kOtherUser
#include "tests/support/tied_fork.h"
#endif

namespace torakuni::testing {

inline RecordedAnswer Answer(int row, int col, bool right, std::int64_t time = 1'765'000'000,
                             std::string given = "ka") {
  RecordedAnswer a;
  a.timeUtc = time;
  a.row = static_cast<std::uint8_t>(row);
  a.col = static_cast<std::uint8_t>(col);
  a.alphabet = kKatakana;
  a.sens = kKanaToRoumaji;
  a.mode = kExamMode;
  a.given = std::move(given);
  a.right = right;
  return a;
}

// The names in a folder.
inline std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(files::PathOf(folder), error))
    names.insert(files::Utf8Of(entry.path().filename()));
  return names;
}

// A database of another program (or of a test's making) at `path`.
inline void MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// What the i-th random answer gave: nothing every seventh, else "x0" to "x4".
// (Built piece by piece: GCC 12 sees a false overlap, -Wrestrict, in
// "literal" + std::string at -O3.)
inline std::string RandomGiven(std::size_t i) {
  if (i % 7 == 0) return {};
  std::string given = "x";
  given += std::to_string(i % 5);
  return given;
}

// Answers on random kana cells.
inline std::vector<RecordedAnswer> RandomAnswers(std::size_t count, unsigned seed,
                                                 std::int64_t firstTime = 1'765'000'000) {
  std::mt19937 engine(seed);
  std::vector<RecordedAnswer> answers;
  for (std::size_t i = 0; i < count; ++i) {
    answers.push_back(Answer(static_cast<int>(engine() % 16), static_cast<int>(engine() % 8),
                             engine() % 3 != 0, firstTime + static_cast<std::int64_t>(i),
                             RandomGiven(i)));
  }
  return answers;
}

// One column of a query's rows, joined by "|", read through a connection of
// its own.
inline std::string Query(const std::string& path, const std::string& sql, int column = 0) {
  sqlite3* db = nullptr;
  std::string result = "<error>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      result.clear();
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // Piece by piece, as in RandomGiven.
        if (!result.empty()) result += '|';
        result += text != nullptr ? text : "<null>";
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return result;
}

#ifndef _WIN32
// Runs `child` in a child process and returns its exit status (-1 if killed
// by a signal, 2 for an exception).
template <class Child>
int InChild(Child&& child) {
  const pid_t pid = torakuni::testing::ForkTied();
  if (pid == 0) {
    int status = 1;
    try {
      status = child();
    } catch (...) {
      status = 2;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child, gives up root for the unprivileged user 65534, so that
// permission bits hold as they do for a learner.
inline constexpr int kCannotDropRoot = 77;
// In a child (ForkTied): it stays tied to the test once it is the other user.
inline bool DropRoot() {
  if (::geteuid() != 0) return true;
  const pid_t parent = ::getppid();
  if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return false;
  DieWithParent(parent);
  return true;
}

// A pipe between a parent and its child: one side waits for the other's byte.
class Signal {
 public:
  static constexpr int kPatienceMs = 60000;
  Signal() {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Signal() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void Send(char byte = 'y') const {
    if (::write(ends_[1], &byte, 1) != 1) ::_exit(90);
  }
  // The byte sent, or 0 when none came within a minute (the other side
  // failed: a child then gives up rather than waiting for ever).
  char Wait() const {
    pollfd ready{ends_[0], POLLIN, 0};
    if (::poll(&ready, 1, kPatienceMs) != 1) return '\0';
    char byte = 0;
    return ::read(ends_[0], &byte, 1) == 1 ? byte : '\0';
  }

 private:
  int ends_[2]{-1, -1};
};

#endif  // _WIN32

// While it lives, SQLite's default file layer is a copy of the one before
// it, under another name, with the entries `adjust` replaces: a test's way
// to act at a given step of SQLite's work on the files.
class FileLayer {
 public:
  template <class Adjust>
  FileLayer(const char* name, Adjust adjust) : base_(sqlite3_vfs_find(nullptr)), layer_(*base_) {
    layer_.zName = name;
    adjust(layer_);
    sqlite3_vfs_register(&layer_, 1);
  }
  ~FileLayer() {
    sqlite3_vfs_unregister(&layer_);
    sqlite3_vfs_register(base_, 1);
  }
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;
  sqlite3_vfs* base() const { return base_; }

 private:
  sqlite3_vfs* base_;
  sqlite3_vfs layer_;
};

#ifndef _WIN32
// A tmpfs mounted for one test, unmounted (lazily) when it ends.
class Mount {
 public:
  Mount(const std::string& folder, const std::string& options) : folder_(folder) {
    ::mkdir(folder.c_str(), 0755);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~Mount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() const {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};
#endif  // _WIN32

}  // namespace torakuni::testing
