// SPDX-License-Identifier: MIT
#include "record/record_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "record/answer_recorder.h"  // NowUtc
#include "core/fold_state.h"
#include "record/statement.h"

namespace torakuni {

namespace {

// The learner's history is theirs alone; SQLite gives its journals the
// record's mode.
constexpr unsigned kNewFileMode = 0600;

// Windows opens no folder (the writers lock a file beside the record there),
// and SQLite's Windows layer ignores SQLITE_OPEN_NOFOLLOW.
constexpr bool kWindows = files::kNativeStyle == files::PathStyle::kWindows;

// The files SQLite keeps beside a record, and may play into it.
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// The schema objects of a Torakuni record: a database holding anything else
// is another program's.
constexpr const char* kOwnObjects[] = {"answers",        "answers_by_kana", "kana_totals",
                                       "answers_totals", "quizzes",         "answer_slots",
                                       "answers_slots"};

// The fault a system error number stands for.
RecordFault FaultOfErrno(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return RecordFault::kNoSpace;
    case EACCES:
    case EPERM:
      return RecordFault::kPermission;
    case EROFS:
      return RecordFault::kReadOnly;
    case ENOENT:
    case ENOTDIR:
      return RecordFault::kMissingFolder;
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return RecordFault::kNotRegular;
    case ELOOP:
      return RecordFault::kLinkRefused;
    case EBUSY:  // on Windows, open in another program that forbids it (a rename)
      return RecordFault::kLocked;
    default:
      return RecordFault::kOther;
  }
}

// The fault of a SQLite result; the system's error number, when SQLite kept
// one, says more than SQLite's own code about a file that cannot be opened
// or written.
RecordFault FaultOf(int code, int systemError) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordFault::kLocked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return RecordFault::kDamaged;
    case SQLITE_FULL:
      return RecordFault::kNoSpace;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return RecordFault::kPermission;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR: {
      // A link refused at the opening keeps no system error of its own.
      if (code == SQLITE_CANTOPEN_SYMLINK) return RecordFault::kLinkRefused;
      const RecordFault byErrno = FaultOfErrno(systemError);
      if (byErrno != RecordFault::kOther) return byErrno;
      if ((code & 0xff) == SQLITE_READONLY) return RecordFault::kPermission;
      return RecordFault::kOther;
    }
    default:
      return RecordFault::kOther;
  }
}

[[noreturn]] void Refuse(RecordFault fault, int error, const std::string& what,
                         const std::string& file = {}) {
  throw RecordError(fault, error, what, file);
}

bool Exists(const std::string& path) { return files::LinkStatus(path).has_value(); }

std::string FolderOf(const std::string& path) { return files::ParentFolder(path); }

// Why the file at `path` (or a new one there) cannot be written, or kOther.
RecordFault WhyNotWritable(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (files::ReadOnlyVolume(folder)) return RecordFault::kReadOnly;
  if ((Exists(path) && !files::MayWrite(path)) || !files::MayWrite(folder))
    return RecordFault::kPermission;
  return RecordFault::kOther;
}

std::string Stamp(std::int64_t timeUtc) {
  std::tm parts{};
  files::UtcTime(timeUtc, parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// In a shared folder (files::SharedFolder: sticky and writable by all, such
// as /tmp), only a regular file of the user or of the folder's owner is used;
// another one is refused, naming it.
void RefuseUntrusted(const std::string& file, const files::Info& folder) {
  const std::optional<files::Info> info = files::LinkStatus(file);
  if (!info) return;
  if (info->kind != files::Kind::kRegular ||
      (info->owner != files::CurrentUser() && info->owner != folder.owner))
    Refuse(RecordFault::kNotOwned, EPERM, "another user's file", file);
}

// A new file at `path`, made here: a regular file or nothing (never through a
// link), private to the user; 0 or the system's error number.
int MakePrivateFile(const std::string& path) {
  const files::Handle made =
      files::Open(path, files::kRead | files::kWrite | files::kCreate | files::kExclusive |
                            files::kNoFollow,
                  kNewFileMode);
  if (made == files::kNoHandle) return errno;
  files::Close(made);
  return 0;
}

// The write-ahead journals of a record about to be written in a shared
// folder, made here, empty and private, so that no other user can put one at
// their names before SQLite opens them (one already there must be trusted).
void MakeJournals(const std::string& path, const files::Info& folder) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string file = path + suffix;
    const int error = MakePrivateFile(file);
    if (error == 0) continue;
    if (error != EEXIST) Refuse(FaultOfErrno(error), error, "journal", path);
    RefuseUntrusted(file, folder);
  }
}

// The first bytes of SQLite's header, its own name for its format.
constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr std::size_t kHeaderStart = 20;

// The first kHeaderStart bytes of the file at `path`: how many were read, -1
// when it cannot be opened or read.
ssize_t ReadHeaderStart(const std::string& path, unsigned char (&header)[kHeaderStart]) {
  const files::Handle handle =
      files::Open(path, files::kRead | files::kNoFollow | files::kNonBlocking);
  if (handle == files::kNoHandle) return -1;
  const ssize_t read = files::ReadAt(handle, header, kHeaderStart, 0);
  files::Close(handle);
  return read;
}

// Whether the database at `path` is in WAL mode with no journal beside it:
// then no program has it open, the file holds all of it, and it is read as
// an immutable file, so that no journal is made beside it just to read it.
bool QuietWalDatabase(const std::string& path) {
  unsigned char header[kHeaderStart] = {};
  const bool read = ReadHeaderStart(path, header) == static_cast<ssize_t>(kHeaderStart);
  const bool wal = read && std::equal(std::begin(kSqliteMagic), std::end(kSqliteMagic), header) &&
                   header[18] == 2 && header[19] == 2;
  return wal && !Exists(path + "-wal") && !Exists(path + "-journal");
}

// A path as an SQLite URI ("file:///..."; "file:///C:/..." on Windows).
std::string UriOf(const std::string& path) {
  std::error_code error;
  const std::string absolute =
      files::Utf8Of(std::filesystem::absolute(files::PathOf(path), error));
  std::string uri = "file://";
  const std::string& full = error ? path : absolute;
  if (kWindows && !full.starts_with('/')) uri += '/';  // "C:/..." has no root of its own
  for (const char c : full) {
    if (kWindows && c == '\\') {
      uri += '/';
    } else if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri;
}

// What the writers lock: the record's folder itself on POSIX, as every
// release did (so that two releases keep apart); on Windows, which opens no
// folder, a file beside the record named after it (kWritersLockSuffix),
// made by the first writer and left there.
constexpr const char* kWritersLockSuffix = "-verrou";

files::Handle OpenWritersLock(const std::string& path) {
  if (kWindows) {
    return files::Open(path + kWritersLockSuffix,
                       files::kRead | files::kWrite | files::kCreate | files::kNoFollow,
                       kNewFileMode);
  }
  return files::Open(FolderOf(path), files::kFolder);
}

// Holds the writers' lock for as long as it lives. Every writer holds it
// shared for one transaction; moving a damaged record aside holds it alone.
class FolderLock {
 public:
  FolderLock(files::Handle folder, bool exclusive) : folder_(folder) {
    for (int tries = 0; tries < kTries; ++tries) {
      const int error = files::Lock(folder_, exclusive);
      if (error == 0) {
        held_ = true;
        return;
      }
      if (error != EWOULDBLOCK && error != EINTR) return;  // no lock here: go on without
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    Refuse(RecordFault::kLocked, EWOULDBLOCK, "folder lock");
  }
  ~FolderLock() {
    if (held_) files::Unlock(folder_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  static constexpr int kTries = 200;
  static constexpr int kPauseMs = 10;
  files::Handle folder_;
  bool held_ = false;
};

bool DamageConfirmed(const std::string& path);

// Refuses to write when the name no longer designates the file opened, or
// when another program has damaged the file since: SQLite keeps the header
// in its cache and, in WAL mode, would write on into a file no fresh
// connection can read. A header overwritten while the journal still holds
// the first page is no damage (the next checkpoint writes it back): a fresh
// connection decides, only when the header is not SQLite's. (On Windows no
// other instance can move the file aside while this one has it open, as
// SQLite opens it without FILE_SHARE_DELETE: the instance that holds it has
// to find the damage by itself.)
void RefuseIfReplaced(const std::string& path, FileIdentity opened) {
  if (IdentityAt(path) != std::optional<FileIdentity>(opened))
    Refuse(RecordFault::kReplaced, 0, "the record was moved or replaced");
  unsigned char header[kHeaderStart] = {};
  const ssize_t read = ReadHeaderStart(path, header);
  // An empty file is a database still to be made; one that cannot be read
  // is SQLite's to report.
  const bool sqliteHeader =
      read <= 0 || (read >= static_cast<ssize_t>(sizeof kSqliteMagic) &&
                    std::equal(std::begin(kSqliteMagic), std::end(kSqliteMagic), header));
  if (!sqliteHeader && DamageConfirmed(path))
    Refuse(RecordFault::kDamaged, 0, "the record was damaged while open");
}

// SQLite's Windows layer does not know SQLITE_OPEN_NOFOLLOW: there a link at
// the name is refused before SQLite is handed it (and the file found after
// the opening is checked, as everywhere).
void RefuseLinkWhereSqliteFollows(const std::string& path) {
  if (!kWindows) return;
  const std::optional<files::Info> info = files::LinkStatus(path);
  if (info && info->kind == files::Kind::kLink)
    Refuse(RecordFault::kLinkRefused, ELOOP, "a link at the record's name");
}

// Whether a fresh connection finds the file at `path` damaged too.
bool DamageConfirmed(const std::string& path) {
  sqlite3* db = nullptr;
  bool damaged = false;
  RefuseLinkWhereSqliteFollows(path);
  int code =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_busy_timeout(db, RecordStore::kBusyTimeoutMs);
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code == SQLITE_OK) {
      code = sqlite3_step(check);
      if (code == SQLITE_ROW) {
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        damaged = result == nullptr || std::string(result) != "ok";
      }
    }
    sqlite3_finalize(check);
  }
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
  if (!damaged && (code & 0xff) != SQLITE_OK && (code & 0xff) != SQLITE_ROW)
    damaged = FaultOf(extended, 0) == RecordFault::kDamaged;
  sqlite3_close_v2(db);
  return damaged;
}

// Where the file system that holds `path` is mounted: its folder's highest
// parent on the same device.
std::string MountPointOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path folder = fs::absolute(files::PathOf(FolderOf(path)), error);
  const std::optional<files::Info> info =
      error ? std::nullopt : files::Status(files::Utf8Of(folder));
  if (!info) return FolderOf(path);
  while (folder.has_relative_path()) {
    const std::optional<files::Info> up = files::Status(files::Utf8Of(folder.parent_path()));
    if (!up || up->identity.volume != info->identity.volume) break;
    folder = folder.parent_path();
  }
  return files::Utf8Of(folder);
}

}  // namespace

std::string RecordFaultText(RecordFault fault, const std::string& file) {
  switch (fault) {
    case RecordFault::kMissingFolder:
      return "son dossier n'existe pas";
    case RecordFault::kNoSpace:
      if (file.empty()) return "le disque est plein ou n'a plus d'inode libre";
      return "le disque monté sur " + ReadablePath(MountPointOf(file)) +
             " est plein ou n'a plus d'inode libre";
    case RecordFault::kPermission:
      return "le fichier ou son dossier est protégé en écriture (permission refusée)";
    case RecordFault::kReadOnly:
      return "le système de fichiers est en lecture seule";
    case RecordFault::kNotRegular:
      return "ce n'est pas un fichier ordinaire (répertoire, périphérique, tube ou socket) : "
             "il n'est pas utilisé";
    case RecordFault::kForeign:
      return "ce fichier n'est pas un historique de Torakuni : il n'est pas modifié";
    case RecordFault::kLinkRefused:
      return "c'est un lien symbolique posé par un autre utilisateur dans un dossier partagé : "
             "il n'est pas suivi";
    case RecordFault::kLocked:
      return "un autre programme le garde verrouillé";
    case RecordFault::kDamaged:
      return "le fichier est endommagé";
    case RecordFault::kNotOwned:
      return "le fichier " + ReadablePath(file) +
             " appartient à un autre utilisateur, dans un dossier où chacun peut écrire : "
             "l'historique n'est pas utilisé";
    case RecordFault::kNewer:
      return "il a été écrit par une version plus récente de Torakuni : il est lu tel qu'il est, "
             "sans que rien n'y soit écrit";
    case RecordFault::kReplaced:
    case RecordFault::kAbsent:
    case RecordFault::kOther:
      break;
  }
  return "erreur de lecture ou d'écriture";
}

std::optional<FileIdentity> IdentityAt(const std::string& path) {
  const std::optional<files::Info> info = files::LinkStatus(path);
  if (!info) return std::nullopt;
  return info->identity;
}

std::string RecordStore::Locate(const std::string& path) {
  std::optional<std::string> resolved = FollowProtectedLinks(path);
  if (!resolved) Refuse(RecordFault::kLinkRefused, EACCES, "link not followed");
  return std::move(*resolved);
}

RecordStore::RecordStore(const std::string& path, Opening opening) : path_(Locate(path)) {
  try {
    Open(opening);
  } catch (...) {
    CloseAll();
    throw;
  }
}

RecordStore::~RecordStore() { CloseAll(); }

void RecordStore::CloseAll() {
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
  if (folder_ != files::kNoHandle) files::Close(folder_);
  folder_ = files::kNoHandle;
}

void RecordStore::Open(Opening opening) {
  std::optional<files::Info> before = files::LinkStatus(path_);
  const bool existed = before.has_value();
  // Reading makes nothing: no file, no folder, no fault.
  if (!existed && opening != Opening::kCreate) Refuse(RecordFault::kAbsent, ENOENT, "absent");
  const std::optional<files::Info> folder = files::Status(FolderOf(path_));
  if (!folder) {
    const int error = errno;
    Refuse(FaultOfErrno(error) == RecordFault::kOther ? RecordFault::kMissingFolder
                                                      : FaultOfErrno(error),
           error, "folder");
  }
  if (folder->kind != files::Kind::kFolder) Refuse(RecordFault::kMissingFolder, ENOTDIR, "folder");
  if (existed && before->kind != files::Kind::kRegular)
    Refuse(before->kind == files::Kind::kLink ? RecordFault::kLinkRefused
                                              : RecordFault::kNotRegular,
           0, "not a regular file");
  const bool shared = files::SharedFolder(*folder);
  if (shared) {
    RefuseUntrusted(path_, *folder);
    for (const char* suffix : kJournalSuffixes) RefuseUntrusted(path_ + suffix, *folder);
  }
  if (!existed) {
    // Made here rather than by SQLite: a regular file or nothing (created
    // new, never through a link), and the system's own reason when it
    // cannot be made.
    const int error = MakePrivateFile(path_);
    if (error != 0 && error != EEXIST) Refuse(FaultOfErrno(error), error, "create", path_);
    before = files::LinkStatus(path_);
    if (!before || before->kind != files::Kind::kRegular)
      Refuse(RecordFault::kNotRegular, 0, "not a regular file");
    if (shared) RefuseUntrusted(path_, *folder);  // another user's, made meanwhile
  }
  // The folder, opened for the writers' lock, makes nothing (POSIX).
  if (!kWindows) folder_ = OpenWritersLock(path_);

  if (existed) {
    // What the file is, seen first through a connection that changes and
    // makes nothing: another program's database, or a newer Torakuni's, is
    // refused without a journal made beside it.
    const bool quiet = Connect(path_, SQLITE_OPEN_READONLY, before->identity);
    const bool newer = RefuseForeign(opening);
    // Read as it is, nothing written. This version's record is read under
    // SQLite's locks, as another program may write it meanwhile; a newer
    // Torakuni's only as the file holds it, with nothing made beside it.
    if (opening == Opening::kRead && (!quiet || newer)) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (opening == Opening::kRead) {
      Connect(path_, SQLITE_OPEN_READONLY, before->identity, false);
      return;
    }
  }
  // The lock file beside the record (Windows) is made only for a record this
  // program writes: never for a reading, a newer release's record or another
  // program's database.
  if (kWindows) folder_ = OpenWritersLock(path_);
  if (shared) MakeJournals(path_, *folder);
  Connect(path_, SQLITE_OPEN_READWRITE, before->identity);
  RefuseForeign(opening);
  {
    // The write-ahead journal lets readers and one writer work at once, and
    // a program killed at any moment leaves the last committed state.
    Statement wal{Prepare("PRAGMA journal_mode = WAL")};
    const int step = sqlite3_step(wal.handle);
    if (step != SQLITE_ROW) Fail(step, "journal");
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.handle, 0));
    if (mode == nullptr || std::string(mode) != "wal")
      Refuse(WhyNotWritable(path_) == RecordFault::kOther ? RecordFault::kPermission
                                                          : WhyNotWritable(path_),
             SQLITE_READONLY, "journal: not WAL");
  }
  Execute("PRAGMA synchronous = NORMAL");
  // What SQLite keeps aside while a statement runs (the pages it may have to
  // put back, a few per marking, at most the quarter-hour sums while the file
  // is brought up to date) stays in memory, not in a temporary folder that
  // may lie on another disk.
  Execute("PRAGMA temp_store = MEMORY");
  CreateTables();
  AddFoldColumn();
  insert_ = Prepare(kInsertAnswer);
  ChangedElsewhere();  // the first reading of the version
}

bool RecordStore::Connect(const std::string& path, int access, FileIdentity checked,
                          bool quietAsItIs) {
  // NOFOLLOW: a link put at the name since the check is refused, not followed.
  int flags = access | SQLITE_OPEN_NOFOLLOW;
  std::string name = path;
  const bool quiet = quietAsItIs && access == SQLITE_OPEN_READONLY && QuietWalDatabase(path);
  if (quiet) {
    name = UriOf(path) + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  RefuseLinkWhereSqliteFollows(path);
  const int opened = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (opened != SQLITE_OK) Fail(opened, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The file now at the name is the regular file that was checked or made.
  const std::optional<files::Info> after = files::LinkStatus(path);
  if (!after || after->kind != files::Kind::kRegular || after->identity != checked)
    Refuse(RecordFault::kNotRegular, 0, "the file changed while it was opened");
  identity_ = after->identity;
  return quiet;
}

// A file with tables of its own, or with ours but not written by this
// program (no schema version), is another program's: it is left as it is.
// True for a newer Torakuni's record (read only).
bool RecordStore::RefuseForeign(Opening opening) {
  int version = 0;
  {
    Statement read{Prepare("PRAGMA user_version")};
    const int step = sqlite3_step(read.handle);
    if (step != SQLITE_ROW) Fail(step, "version");
    version = sqlite3_column_int(read.handle, 0);
  }
  if (version > kSchemaVersion) {
    // A newer Torakuni's: read for what this version knows of it, never written.
    if (opening != Opening::kRead) Refuse(RecordFault::kNewer, 0, "newer version");
    return true;
  }
  Statement objects{Prepare("SELECT name FROM sqlite_master")};
  bool any = false;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(objects.handle)) == SQLITE_ROW) {
    any = true;
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(objects.handle, 0));
    const bool own =
        name != nullptr && std::any_of(std::begin(kOwnObjects), std::end(kOwnObjects),
                                       [name](const char* o) { return std::string(o) == name; });
    if (!own) Refuse(RecordFault::kForeign, 0, "foreign table");
  }
  if (step != SQLITE_DONE) Fail(step, "schema");
  if ((any && version == 0) || version < 0) Refuse(RecordFault::kForeign, 0, "foreign version");
  return false;
}

void RecordStore::Abandon() {
  if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

bool RecordStore::ChangedElsewhere() {
  Statement read{Prepare("PRAGMA data_version")};
  const int step = sqlite3_step(read.handle);
  if (step != SQLITE_ROW) Fail(step, "data version");
  const std::int64_t version = sqlite3_column_int64(read.handle, 0);
  const bool changed = dataVersion_ >= 0 && version != dataVersion_;
  dataVersion_ = version;
  return changed;
}

void RecordStore::Fail(int code, const char* doing) const {
  const int extended = db_ != nullptr && code != SQLITE_DONE ? sqlite3_extended_errcode(db_) : code;
  const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  const int systemError =
      db_ != nullptr ? files::ErrnoOfSystemError(sqlite3_system_errno(db_)) : 0;
  RecordFault fault = FaultOf(extended, systemError);
  const int primary = extended & 0xff;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR) &&
      fault != RecordFault::kNoSpace) {
    // SQLite opened it read-only, kept no reason, or tripped on a journal
    // file that is not there: the file system says why.
    const RecordFault why = WhyNotWritable(path_);
    if (why != RecordFault::kOther) {
      fault = why;
    } else if (fault == RecordFault::kMissingFolder) {
      fault = RecordFault::kOther;  // its folder was there when it was opened
    }
  }
  throw RecordError(fault, extended, std::string(doing) + ": " + message, path_);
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

int RecordStore::SchemaVersion() {
  Statement version{Prepare("PRAGMA user_version")};
  const int step = sqlite3_step(version.handle);
  if (step != SQLITE_ROW) Fail(step, "version");
  return sqlite3_column_int(version.handle, 0);
}

void RecordStore::CreateTables() {
  if (SchemaVersion() >= kSchemaVersion) return;
  Execute("BEGIN IMMEDIATE");
  try {
    // Read again under the write lock: another program may have brought the
    // file up to date meanwhile.
    const int version = SchemaVersion();
    // Each table brings itself up to date; the quizzes first, which the
    // answers refer to.
    UpgradeQuizzes(version);
    UpgradeAnswers(version);
    Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    Execute("COMMIT");
  } catch (const RecordError& error) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw RecordError(error.fault(), error.code(), error.what(), error.file(), true);
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void RecordStore::EndQuiz(const RecordedQuiz& quiz) {
  if (quiz.id == 0 || quiz.outcome == QuizOutcome::kRunning) return;
  const FolderLock shared(folder_, false);
  RefuseIfReplaced(path_, identity_);
  UpdateQuizEnd(quiz);
}

void RecordStore::Append(const std::vector<RecordedAnswer>& answers, RunQuizzes* quizzes) {
  if (answers.empty()) return;
  // Another instance moves a damaged record aside only under this lock held
  // alone: while it is held shared, the name keeps designating this file.
  const FolderLock shared(folder_, false);
  RefuseIfReplaced(path_, identity_);
  // The write lock first, so that a wait for another program happens here.
  Execute("BEGIN IMMEDIATE");
  std::map<std::int64_t, std::int64_t> made;  // rows made in this transaction, by number
  try {
    for (const RecordedAnswer& answer : answers) {
      std::int64_t quizId = 0;
      const auto quiz = quizzes != nullptr ? quizzes->find(answer.quiz) : RunQuizzes::iterator{};
      if (quizzes != nullptr && answer.quiz != 0 && quiz != quizzes->end()) {
        quizId = quiz->second.id;
        if (quizId == 0) {
          auto& id = made[answer.quiz];
          if (id == 0) id = InsertQuiz(quiz->second);
          quizId = id;
        }
      }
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
      if (quizId != 0) {
        sqlite3_bind_int64(insert_, 9, quizId);
      } else {
        sqlite3_bind_null(insert_, 9);
      }
      const int code = sqlite3_step(insert_);
      if (code != SQLITE_DONE) Fail(code, "insert");
    }
    sqlite3_reset(insert_);
    Execute("COMMIT");
    for (const auto& [number, id] : made) (*quizzes)[number].id = id;
  } catch (...) {
    sqlite3_reset(insert_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void RecordStore::KeepFold(const RecordFold& fold, std::int64_t older,
                           const std::vector<std::int64_t>& stale) {
  if (fold.lastRow <= 0 || !HasFoldColumn()) return;
  const std::string bytes =
      EncodeFoldState(fold, FoldStamp{SchemaVersion(), fold.lastRow, LocalCalendarMark()});
  const FolderLock shared(folder_, false);
  RefuseIfReplaced(path_, identity_);
  Execute("BEGIN IMMEDIATE");
  try {
    WriteKeptFold(bytes, fold.lastRow, older, stale);
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::optional<std::string> MoveRecordAside(const std::string& resolvedPath, FileIdentity found,
                                           std::int64_t timeUtc) {
  const files::Handle folder = OpenWritersLock(resolvedPath);
  if (folder == files::kNoHandle) Refuse(FaultOfErrno(errno), errno, "folder");
  struct CloseFolder {
    files::Handle handle;
    ~CloseFolder() { files::Close(handle); }
  } closeFolder{folder};
  const FolderLock alone(folder, true);
  // Another instance may have moved it already and started a new record: a
  // healthy file must never take the damaged one's way.
  if (IdentityAt(resolvedPath) != std::optional<FileIdentity>(found)) return std::nullopt;
  if (!DamageConfirmed(resolvedPath)) return std::nullopt;

  const std::string base = resolvedPath + ".endommage-" + Stamp(timeUtc);
  std::string aside = base;
  for (int n = 2; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm"); ++n)
    aside = base + "-" + std::to_string(n);
  // The journal files go along: left behind they would be read into the new record.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = resolvedPath + suffix;
    if (!Exists(from)) continue;
    const int error = files::ReplaceByRename(from, aside + suffix);
    if (error != 0) Refuse(FaultOfErrno(error), error, "rename " + from);
  }
  return aside;
}

}  // namespace torakuni
