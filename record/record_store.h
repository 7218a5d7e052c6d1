// SPDX-License-Identifier: MIT
#pragma once
// The learning record on disk: one SQLite database holding every answer, one
// row per question, and the quizzes. The store appends rows and reads them in
// order; every figure drawn from them is the fold of core/record_fold.h. Two programs may write to it at once. Everything here may wait on
// the file: only the record's writer thread calls it (and tests, and tools).
//
// Which file is opened: the path's links are followed under the protected-
// links rule (FollowProtectedLinks), and SQLite is handed the path they lead
// to with SQLITE_OPEN_NOFOLLOW, so that a link put there after the check is
// refused rather than followed. Only a regular file (or a missing one, then
// created, private to the user: mode 0600, which SQLite gives its journals
// too) is opened, and the file found at the name after the opening must be
// the one checked before it. A database whose tables are not a Torakuni
// record's, or that a newer Torakuni wrote, is never written to.
//
// In a sticky folder that anyone may write to (such as /tmp), the record and
// its journals (-wal, -shm, -journal) are used only when they belong to the
// user or to the folder's owner (kNotOwned otherwise): another user's journal
// left beside the record would be played into it. The journals of a record
// opened for writing there are made by this program before SQLite opens it,
// so that no other user can put one at their names meanwhile.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/answer_history.h"
#include "core/file_system.h"
#include "core/progress.h"
#include "core/record_fold.h"

struct sqlite3;
struct sqlite3_stmt;

namespace torakuni {

// What kept the record from being read or written, each with its own words
// in the learner's notice.
enum class RecordFault {
  kMissingFolder,  // the folder that should hold it does not exist
  kNoSpace,        // the disk is full, or has no free inode
  kPermission,     // the file or its folder refuses this user
  kReadOnly,       // on a file system mounted read-only
  kNotRegular,     // a directory, a device, a FIFO or a socket
  kForeign,        // a database, but not a Torakuni record
  kLinkRefused,    // a link another user put in a shared folder
  kLocked,         // another program held it for longer than the wait
  kDamaged,        // not a database, or a damaged one
  kReplaced,       // the file at the name is no longer the one opened
  kAbsent,         // no file yet (only when asked not to create one)
  kNotOwned,       // in a shared folder, the record or a journal of another user
  kNewer,          // a record written by a newer Torakuni: read, never written
  kOther,
};

// What a fault means, in the words of the learner's notices ("le disque est
// plein ou n'a plus d'inode libre"); `file` is the file it concerns, named by
// the faults that say which (a journal of another user).
std::string RecordFaultText(RecordFault fault, const std::string& file = {});

class RecordError : public std::runtime_error {
 public:
  RecordError(RecordFault fault, int code, const std::string& what, std::string file = {},
              bool upgrading = false)
      : std::runtime_error(what),
        fault_(fault),
        code_(code),
        file_(std::move(file)),
        upgrading_(upgrading) {}
  RecordFault fault() const { return fault_; }
  int code() const { return code_; }  // SQLite's extended result code, or errno
  // The file it concerns, when known: the record, or the journal refused.
  const std::string& file() const { return file_; }
  // What it means, in the learner's words (RecordFaultText).
  std::string Text() const { return RecordFaultText(fault_, file_); }
  // Raised while an older record was being brought up to date.
  bool Upgrading() const { return upgrading_; }

 private:
  RecordFault fault_;
  int code_;
  std::string file_;
  bool upgrading_;
};

// Which file a name designates: its device and inode (on Windows, its
// volume's serial number and its file index).
using FileIdentity = files::FileIdentity;

// The identity of the file at `path` itself (a link is not followed); nothing
// when there is none.
std::optional<FileIdentity> IdentityAt(const std::string& path);

class RecordStore {
 public:
  // How long a write waits for another program that holds the record (each
  // holds it for well under a millisecond per marking); longer is a fault,
  // and the writer tries again later.
  static constexpr int kBusyTimeoutMs = 500;

  // Version of the tables, kept in the database's user_version: 1 answers
  // and per-kana totals; 2 adds the quizzes, each answer's quiz and the
  // answers per quarter hour; 3 adds answers that are drawings (direction
  // 12, the kana read in `given`), which releases that know 2 at most would
  // take for answers read: they only read such a file. An older record is
  // brought up to date in one transaction when it is opened for writing.
  static constexpr int kSchemaVersion = 3;

  enum class Opening { kCreate, kExisting, kRead };

  // Opens the record, creating the file and its tables when missing (with
  // kExisting a missing file is the fault kAbsent); with kRead, opens an
  // existing one as it is, read-only, creating and changing nothing, not even
  // a journal beside it (one a newer Torakuni wrote too: what this version
  // knows of it is read); throws RecordError.
  explicit RecordStore(const std::string& path, Opening opening = Opening::kCreate);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // The path SQLite was given: `path` with its links followed under the
  // protected-links rule; throws RecordError (kLinkRefused).
  static std::string Locate(const std::string& path);

  // The quizzes of a run by their number in it (RecordedAnswer::quiz); each
  // one's id is 0 until its row is written.
  using RunQuizzes = std::map<std::int64_t, RecordedQuiz>;

  // Adds the answers of one marking, all or none, in one transaction; throws
  // RecordError. An answer's quiz is looked up in `quizzes`: its row is made
  // with its first answers written, and its id kept there. Before it writes,
  // it checks (under a lock that another instance moving the record aside
  // takes too) that the name still designates the file that was opened, or
  // throws kReplaced.
  void Append(const std::vector<RecordedAnswer>& answers, RunQuizzes* quizzes = nullptr);

  // Writes how a quiz whose row exists ended, with the same check; throws
  // RecordError.
  void EndQuiz(const RecordedQuiz& quiz);

  // What the progress window shows, read as of one moment: every quiz and
  // the fold of every answer as of `nowUtc`; throws RecordError.
  ProgressRecord LoadProgress(std::int64_t nowUtc);
  // Every quiz, in the order they started, each one's latest answer told by
  // the fold of the answers; throws RecordError.
  std::vector<RecordedQuiz> AllQuizzes();
  int SchemaVersion();

  // `fold` carried on over the answers recorded after its last row, in order
  // (read as of one moment); throws RecordError.
  RecordFold FoldFrom(RecordFold fold);
  // `fold` carried on over at most `limit` of those answers; returns how many
  // it folded (fewer than `limit`: it reached the last row); throws RecordError.
  std::int64_t FoldSome(RecordFold& fold, std::int64_t limit);
  // Every quiz, and `fold` carried on, read as of one moment together.
  struct Contents {
    std::vector<RecordedQuiz> quizzes;
    RecordFold fold;
  };
  Contents ReadFrom(RecordFold fold);
  // The answers recorded after row `row`, in order, and the id of the last.
  struct Rows {
    std::vector<RecordedAnswer> answers;
    std::int64_t lastRow = 0;
  };
  Rows AnswersAfter(std::int64_t row);

  // Every kana's history: the fold of every answer; throws RecordError.
  HistoryGrid LoadHistory();

  // The fold's state kept in the record (core/fold_state.h), so that a start
  // reads what changed rather than every row: a column of the answers table,
  // filled on the last row the state covers. Older releases name the columns
  // they write and only ever add rows: a state then covers fewer rows than
  // there are, and those after its row are folded on.
  //
  // The newest state kept on the rows in (below - count, below] that is
  // believed (whole, made for this version, for its row and on this
  // calendar); `below` moves down past the rows searched, and the rows of
  // the states passed over go to `passedOver` when given. Nothing when there
  // is none there; throws RecordError.
  std::optional<RecordFold> FindKeptFold(std::int64_t& below, std::int64_t count,
                                         std::vector<std::int64_t>* passedOver = nullptr);
  // The newest state kept and believed, searched through every row; an empty
  // fold when there is none; throws RecordError.
  RecordFold KeptFold();
  // The id of the last row, 0 when there is none; throws RecordError.
  std::int64_t LastRow();
  // Keeps the state of `fold` on its last row, and clears those kept before
  // it on the rows from `older` on (none when `older` is 0: a search through
  // every row) and on the rows `stale`; throws RecordError.
  void KeepFold(const RecordFold& fold, std::int64_t older,
                const std::vector<std::int64_t>& stale = {});

  // Whether another connection has written since the last call (or since
  // the opening); throws RecordError.
  bool ChangedElsewhere();

  // Every answer, in the order it was recorded; throws RecordError.
  std::vector<RecordedAnswer> AllAnswers();

  // The file is left behind (moved aside, or replaced at its name): closing
  // must not write into it what its journal holds.
  void Abandon();

  const std::string& ResolvedPath() const { return path_; }
  FileIdentity Identity() const { return identity_; }

 private:
  void Open(Opening opening);
  // Opens the connection; true when a quiet WAL file was opened as it is
  // (immutable), which `quietAsItIs` allows.
  bool Connect(const std::string& path, int access, FileIdentity checked,
               bool quietAsItIs = true);
  bool RefuseForeign(Opening opening);
  void Execute(const char* sql);
  [[noreturn]] void Fail(int code, const char* doing) const;
  sqlite3_stmt* Prepare(const char* sql);
  void CreateTables();
  // One unit per table (answers_table.cpp, quizzes_table.cpp): its schema
  // brought up from `version`, its inserts, updates and readings.
  void UpgradeAnswers(int version);
  static const char* const kInsertAnswer;
  // The column of the fold's kept state, added to a record without it.
  void AddFoldColumn();
  bool HasFoldColumn();
  void WriteKeptFold(const std::string& bytes, std::int64_t row, std::int64_t older,
                     const std::vector<std::int64_t>& stale);
  void UpgradeQuizzes(int version);
  std::int64_t InsertQuiz(const RecordedQuiz& quiz);
  void UpdateQuizEnd(const RecordedQuiz& quiz);
  // The quizzes' rows as they are, in the order they started.
  std::vector<RecordedQuiz> QuizRows();
  void CloseAll();
  // Calls `each` with every answer recorded after row `row` and its row's id,
  // in order; at most `limit` of them when it is not negative.
  void EachAnswerAfter(std::int64_t row,
                       const std::function<void(const RecordedAnswer&, std::int64_t)>& each,
                       std::int64_t limit = -1);

  std::string path_;  // the resolved path
  FileIdentity identity_;
  files::Handle folder_ = files::kNoHandle;  // open for the writers' lock (OpenWritersLock)
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::int64_t dataVersion_ = -1;
};

// Moves the damaged record at `resolvedPath` aside, with its journal files,
// under its name followed by ".endommage-" and the UTC time (and "-2",
// "-3"... should that name be taken), so that a new record can start; nothing
// is deleted. Only the file that was found damaged moves: under a lock on its
// folder that keeps another instance from doing the same at once, the name
// must still designate `found`, and a fresh opening must confirm the damage.
// Returns the new name, or nothing when the file at the name was left where
// it is (another file now, or not damaged); throws RecordError when it cannot.
std::optional<std::string> MoveRecordAside(const std::string& resolvedPath, FileIdentity found,
                                           std::int64_t timeUtc);

}  // namespace torakuni
