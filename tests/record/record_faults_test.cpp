// SPDX-License-Identifier: MIT
// The learning record where it must not write: each fault told in its own
// words, once, with nothing written or created where it does not belong; a
// damaged record moved aside only when it is the one found damaged; the
// answers waiting in memory capped to the newest. Real files, real links
// planted by another user, real mounts and real second processes. On
// Windows the causes and cases that need what only POSIX systems have
// (another user, FIFOs, sockets, devices, mounts, sticky folders) are
// skipped, saying so.

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/core/temp_folder.h"
#include "tests/record/record_support.h"
#include "tests/support/child_process.h"
#include "tests/support/links.h"
#ifndef _WIN32
#include "tests/core/other_user.h"
#include "tests/support/tied_fork.h"
#endif

namespace torakuni {
namespace {

namespace fs = std::filesystem;
using namespace torakuni::testing;

// Holds the record in SQLite's exclusive locking mode until it is killed,
// having told the test 'y' once it holds it ('n' when it could not).
TORAKUNI_CHILD(HoldLocked) {
  if (arguments.size() != 1) return 2;
  sqlite3* db = nullptr;
  sqlite3_open(arguments[0].c_str(), &db);
  const int rc = sqlite3_exec(
      db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM answers;",
      nullptr, nullptr, nullptr);
  TellParent(rc == SQLITE_OK ? "y" : "n");
  WaitToBeKilled();
}

// A process that holds the record in SQLite's exclusive locking mode until
// the returned guard goes.
std::shared_ptr<void> HoldLocked(const std::string& path) {
  auto holder = std::make_shared<ChildProcess>();
  EXPECT_TRUE(holder->StartChild("HoldLocked", {path})) << holder->why();
  EXPECT_EQ(holder->Receive(), 'y');
  return holder;  // killed as it goes
}

// A run of the program (as the other user when the second argument is
// "other"), given two markings beside the record named by the first: it tells
// the notices (a second one would follow the first after a "|"), and "<box>"
// for every error box shown instead.
TORAKUNI_CHILD(NoticesOfARun) {
  if (arguments.size() != 2) return 2;
  std::string told;
#ifndef _WIN32
  if (arguments[1] == "other" && !DropRoot()) {
    TellParent("<cannot drop root>");
    return 0;
  }
#endif
  SetErrorBoxHandler([&told](const std::string&, const std::string&) { told += "<box>"; });
  AnswerRecorder recorder(arguments[0]);
  recorder.Record({Answer(1, 1, false)});
  recorder.Settle();
  if (auto notice = recorder.TakeNotice()) told += *notice;
  recorder.Record({Answer(1, 2, true)});
  recorder.Settle();
  if (auto notice = recorder.TakeNotice()) told += "|" + *notice;
  if (recorder.History()[1][2].answers != 1) told += "<answer not shown>";
  TellParent(told);
  return 0;
}

// What a run of the program tells, given two markings beside the record at
// `path`, run in a child process (as the other user when asked).
std::string NoticesOfARun(const std::string& path, bool asOtherUser) {
  ChildProcess run;
  if (!run.StartChild("NoticesOfARun", {path, asOtherUser ? "other" : "self"})) {
    return "<not started: " + run.why() + ">";
  }
  const std::string told = run.ReadAll();
  run.Wait();
  return told;
}

class RecordFaultsTest : public torakuni::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
#ifndef _WIN32
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);  // the other user may go in
#endif
  }
};

// One row per cause: what is put at the record's place, the words the notice
// must hold, and what must still be true afterwards (nothing created beside
// it, a foreign file unchanged).
struct FaultCase {
  const char* name;
  bool asOtherUser;
  bool needsRoot;
  // Prepares `folder`; returns the record's path, or "" when this machine
  // cannot make the case (said as a skip).
  std::function<std::string(const std::string& folder, std::shared_ptr<void>& keep)> setup;
  const char* words;
  std::function<void(const std::string& folder, const std::string& path)> after;
};

#ifdef _WIN32
// The causes only POSIX systems can make, said as they are skipped.
constexpr const char* kPosixOnlyFaults =
    "[a FIFO, a socket, a link to a device at the record's name: Windows makes none in a "
    "folder] [a link planted by another user in a shared folder, a folder, a file or a "
    "per-user folder the user cannot write: another user, permission bits, sticky folders] "
    "[a read-only mount, no free inode: tmpfs mounts]";
#endif

std::vector<FaultCase> FaultCases() {
  const auto sameListing = [](std::set<std::string> expected) {
    return [expected](const std::string& folder, const std::string&) {
      EXPECT_EQ(Listing(folder), expected);
    };
  };
  return {
      {"missing folder", false, false,
       [](const std::string& f, auto&) { return f + "/absent/torakuni.sqlite"; },
       "son dossier n'existe pas", sameListing({})},
      {"a directory", false, false,
       [](const std::string& f, auto&) {
         fs::create_directory(files::PathOf(f + "/torakuni.sqlite"));
         return f + "/torakuni.sqlite";
       },
       "pas un fichier ordinaire", sameListing({"torakuni.sqlite"})},
#ifndef _WIN32
      {"a FIFO", false, false,
       [](const std::string& f, auto&) {
         ::mkfifo((f + "/torakuni.sqlite").c_str(), 0666);
         return f + "/torakuni.sqlite";
       },
       "pas un fichier ordinaire", sameListing({"torakuni.sqlite"})},
      {"a socket", false, false,
       [](const std::string& f, std::shared_ptr<void>& keep) -> std::string {
         const std::string path = f + "/torakuni.sqlite";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) return "";
         std::copy(path.begin(), path.end(), address.sun_path);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
         keep = std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
         return path;
       },
       "pas un fichier ordinaire", sameListing({"torakuni.sqlite"})},
      {"a link to a device", false, true,
       [](const std::string& f, auto&) -> std::string {
         // The device lies in the test's folder, so that nothing can be made beside /dev.
         if (::mknod((f + "/zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) return "";
         fs::create_symlink(f + "/zero", f + "/torakuni.sqlite");
         return f + "/torakuni.sqlite";
       },
       "pas un fichier ordinaire", sameListing({"torakuni.sqlite", "zero"})},
#endif
      {"another program's database", false, false,
       [](const std::string& f, auto&) {
         MakeDatabase(f + "/torakuni.sqlite",
                      "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('garder');");
         return f + "/torakuni.sqlite";
       },
       "pas un historique de Torakuni", sameListing({"torakuni.sqlite"})},
      {"a database with a table named like ours", false, false,
       [](const std::string& f, auto&) {
         MakeDatabase(f + "/torakuni.sqlite",
                      "CREATE TABLE answers (question TEXT, reply TEXT); "
                      "INSERT INTO answers VALUES ('q', 'r');");
         return f + "/torakuni.sqlite";
       },
       "pas un historique de Torakuni", sameListing({"torakuni.sqlite"})},
#ifndef _WIN32
      {"a link planted by another user in a shared folder", false, true,
       [](const std::string& f, auto&) {
         // /tmp-like: sticky and writable by all, owned by root; the link
         // leads into a folder its owner cannot write.
         fs::create_directory(f + "/shared");
         fs::create_directory(f + "/closed");
         ::chmod((f + "/shared").c_str(), 01777);
         fs::create_symlink(f + "/closed/torakuni.sqlite", f + "/shared/torakuni.sqlite");
         if (::lchown((f + "/shared/torakuni.sqlite").c_str(), kOtherUser, kOtherUser) != 0)
           return std::string();
         return f + "/shared/torakuni.sqlite";
       },
       "lien symbolique",
       [](const std::string& f, const std::string&) {
         EXPECT_EQ(Listing(f + "/closed"), std::set<std::string>{});
         EXPECT_EQ(Listing(f + "/shared"), std::set<std::string>{"torakuni.sqlite"});
       }},
      {"a folder the user cannot write", true, true,
       [](const std::string& f, auto&) { return f + "/torakuni.sqlite"; }, "protégé en écriture",
       sameListing({})},
      {"a file the user cannot write", true, true,
       [](const std::string& f, auto&) {
         RecordStore(f + "/torakuni.sqlite").Append({Answer(0, 0, true)});
         return f + "/torakuni.sqlite";
       },
       "protégé en écriture", sameListing({"torakuni.sqlite"})},
      {"a per-user folder that cannot be made", true, true,
       [](const std::string& f, auto&) {
         fs::create_directory(f + "/home");  // root's, as a home the learner cannot write
         return f + "/home/.config/torakuni/torakuni.sqlite";
       },
       "Impossible de créer le répertoire",
       [](const std::string& f, const std::string&) { EXPECT_TRUE(fs::is_empty(f + "/home")); }},
      {"a read-only mount", false, true,
       [](const std::string& f, std::shared_ptr<void>& keep) -> std::string {
         auto mount = std::make_shared<Mount>(f + "/disk", "size=1m");
         if (!mount->mounted()) return "";
         RecordStore(f + "/disk/torakuni.sqlite").Append({Answer(0, 0, true)});
         if (!mount->MakeReadOnly()) return "";
         keep = mount;
         return f + "/disk/torakuni.sqlite";
       },
       "lecture seule",
       [](const std::string& f, const std::string&) {
         EXPECT_EQ(Listing(f + "/disk"), std::set<std::string>{"torakuni.sqlite"});
       }},
      {"no free inode", false, true,
       [](const std::string& f, std::shared_ptr<void>& keep) -> std::string {
         auto mount = std::make_shared<Mount>(f + "/disk", "size=1m,nr_inodes=8");
         if (!mount->mounted()) return "";
         for (int i = 0;; ++i) {
           const int fd = ::open((f + "/disk/f" + std::to_string(i)).c_str(),
                                 O_CREAT | O_WRONLY | O_EXCL, 0644);
           if (fd < 0) break;
           ::close(fd);
         }
         keep = mount;
         return f + "/disk/torakuni.sqlite";
       },
       "plus d'inode libre",
       [](const std::string&, const std::string& path) { EXPECT_FALSE(fs::exists(path)); }},
#endif
      {"locked by another program", false, false,
       [](const std::string& f, std::shared_ptr<void>& keep) {
         RecordStore(f + "/torakuni.sqlite").Append({Answer(0, 0, true)});
         keep = HoldLocked(f + "/torakuni.sqlite");
         return f + "/torakuni.sqlite";
       },
       "verrouillé", nullptr},
  };
}

TEST_F(RecordFaultsTest, EachFaultIsToldOnceInItsOwnWordsAndWritesNothingElsewhere) {
  int made = 0;
  std::vector<std::string> skipped;
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
#ifndef _WIN32
    if (c.needsRoot && ::geteuid() != 0) {
      skipped.push_back(c.name);
      continue;
    }
#endif
    const std::string folder = Path(std::to_string(made++));
    ASSERT_EQ(files::MakeFolder(folder, 0755), 0);
    std::shared_ptr<void> keep;
    const std::string path = c.setup(folder, keep);
    if (path.empty()) {
      skipped.push_back(c.name);
      continue;
    }
    std::string foreignBytes;
    if (fs::is_regular_file(files::PathOf(path))) foreignBytes = ReadFile(path);
    const std::string told = NoticesOfARun(path, c.asOtherUser);
    ASSERT_NE(told.find("<cannot drop root>"), 0u) << "root cannot become another user here";
    EXPECT_NE(told.find(c.words), std::string::npos) << told;
    EXPECT_NE(told.find(ReadablePath(path)), std::string::npos) << told;
    EXPECT_EQ(told.find('|'), std::string::npos) << "told twice: " << told;
    EXPECT_EQ(told.find("<box>"), std::string::npos) << "a box besides the notice: " << told;
    EXPECT_EQ(told.find("<answer not shown>"), std::string::npos) << told;
    if (c.after) c.after(folder, path);
    if (!foreignBytes.empty() && std::string(c.words) != "verrouillé") {
      EXPECT_EQ(ReadFile(path), foreignBytes) << "the file was changed";
    }
  }
#ifdef _WIN32
  EXPECT_EQ(made, 5) << "a cause was not tried";
  GTEST_SKIP() << "POSIX only, the other causes: " << kPosixOnlyFaults;
#endif
  if (!skipped.empty()) {
    std::string names;
    for (const auto& n : skipped) names += " [" + n + "]";
    GTEST_SKIP() << "these cases cannot be made on this machine (need root or mounts):" << names;
  }
}

// The same link, owned by the shared folder's owner, is followed: the rule
// refuses other users' links, not links.
TEST_F(RecordFaultsTest, ALinkOfTheSharedFoldersOwnerIsFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a sticky folder given to another user (root, chown); Windows "
                  "has no sticky folders";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  fs::create_directory(Path("shared"));
  fs::create_directory(Path("target"));
  ::chmod(Path("shared").c_str(), 01777);
  ASSERT_EQ(::chown(Path("shared").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chown(Path("target").c_str(), kOtherUser, kOtherUser), 0);
  fs::create_symlink(Path("target/torakuni.sqlite"), Path("shared/torakuni.sqlite"));
  ASSERT_EQ(::lchown(Path("shared/torakuni.sqlite").c_str(), kOtherUser, kOtherUser), 0);
  AnswerRecorder recorder(Path("shared/torakuni.sqlite"));
  recorder.Record({Answer(2, 2, true)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_FALSE(recorder.TakeNotice().has_value());
  EXPECT_EQ(RecordStore(Path("target/torakuni.sqlite")).AllAnswers().size(), 1u);
  EXPECT_TRUE(fs::is_symlink(Path("shared/torakuni.sqlite")));
#endif
}

// While it lives, SQLite's default file layer is one that, at the moment
// SQLite resolves `name` to open it, puts there a link to `decoy` and then
// the file back: a link swapped in between the record's checks and its
// opening, and out again before the check that follows.
class LinkSwappedAtTheOpening {
 public:
  LinkSwappedAtTheOpening(std::string name, std::string decoy)
      : name_(std::move(name)),
        decoy_(std::move(decoy)),
        hidden_(name_ + ".hidden"),
        layer_("torakuni-link-swap", [](sqlite3_vfs& vfs) { vfs.xFullPathname = &FullPathname; }) {
    current_ = this;
  }
  int swaps() const { return swaps_; }

 private:
  static int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    LinkSwappedAtTheOpening& self = *current_;
    const bool ours = self.name_ == name && files::ReplaceByRename(name, self.hidden_) == 0;
    if (ours) {
      ++self.swaps_;
      const std::string why = MakeSymbolicLink(self.decoy_, name);
      if (!why.empty()) ADD_FAILURE() << "no link made: " << why;
    }
    sqlite3_vfs* base = self.layer_.base();
    const int code = base->xFullPathname(base, name, size, out);
    if (ours && (files::RemoveFile(name) != 0 || files::ReplaceByRename(self.hidden_, name) != 0))
      ADD_FAILURE() << "the file was not put back";
    return code;
  }

  static inline LinkSwappedAtTheOpening* current_ = nullptr;
  std::string name_, decoy_, hidden_;
  int swaps_ = 0;
  FileLayer layer_;
};

// A link put at the record's name after it was checked is refused, never
// followed: the file it leads to (another learner's record here) is not
// written, and neither is the record.
TEST_F(RecordFaultsTest, ALinkSwappedInAsTheRecordOpensIsNotFollowed) {
  const std::string path = Path("torakuni.sqlite");
  const std::string decoy = Path("another.sqlite");
  TORAKUNI_MAKE_LINK(decoy, Path("trial-link"));  // the same link, made before the test
  ASSERT_EQ(files::RemoveFile(Path("trial-link")), 0);
  RecordStore(path).Append({Answer(0, 0, true, 1)});
  RecordStore(decoy).Append({Answer(1, 1, true, 2)});
  {
    LinkSwappedAtTheOpening swap(path, decoy);
    try {
      RecordStore store(path);
      store.Append({Answer(2, 2, false, 3)});
      ADD_FAILURE() << "the record was opened through the link";
    } catch (const RecordError& error) {
      EXPECT_EQ(error.fault(), RecordFault::kLinkRefused);
    }
    EXPECT_EQ(swap.swaps(), 1);
  }
  EXPECT_EQ(RecordStore(decoy, RecordStore::Opening::kRead).AllAnswers().size(), 1u);
  EXPECT_EQ(RecordStore(path, RecordStore::Opening::kRead).AllAnswers().size(), 1u);
  EXPECT_FALSE(fs::is_symlink(files::PathOf(path)));
}

// A record behind a relative link (as a link farm makes it) is the file the
// link names from its own folder, whatever the current folder: its history is
// read, the answers are added to it and the progress figures count them, and
// nothing is made anywhere else.
TEST_F(RecordFaultsTest, ARelativeLinkLeadsFromItsOwnFolderWhateverTheCurrentOne) {
  // A folder name found nowhere but here, so that a wrong turn from "/" meets nothing.
  const std::string kept = files::Utf8Of(files::PathOf(folder_).filename()) + "-kept";
  fs::create_directory(files::PathOf(Path(kept)));
  fs::create_directory(files::PathOf(Path("home")));
  RecordStore(Path(kept + "/torakuni.sqlite")).Append({Answer(1, 0, false, 100, "ki")});
  TORAKUNI_MAKE_LINK("../" + kept + "/torakuni.sqlite", Path("home/torakuni.sqlite"));
  ASSERT_EQ(files::ChangeFolder("/"), 0);
  {
    AnswerRecorder recorder(Path("home/torakuni.sqlite"));
    ASSERT_TRUE(recorder.Settle());
    EXPECT_EQ(recorder.History(), FoldAnswers({Answer(1, 0, false, 100, "ki")}))
        << "the history behind the link was not read";
    recorder.Record({Answer(1, 0, true, 200)});
    ASSERT_TRUE(recorder.Settle());
    EXPECT_FALSE(recorder.TakeNotice().has_value());
    EXPECT_EQ(ComputeProgress(recorder.AskProgress(300).get(), 300).totals.answers, 2);
  }
  const std::vector<RecordedAnswer> all = RecordStore(Path(kept + "/torakuni.sqlite")).AllAnswers();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].timeUtc, 200);
  EXPECT_TRUE(fs::is_symlink(files::PathOf(Path("home/torakuni.sqlite"))));
  EXPECT_EQ(Listing(Path("home")), std::set<std::string>{"torakuni.sqlite"});
  EXPECT_FALSE(fs::exists(files::PathOf("/" + kept)));
}

// ---- a folder shared with other users ---------------------------------------

#ifndef _WIN32
constexpr uid_t kThirdUser = 4242;

// Sets fs.protected_regular for one test and puts back the value it had.
// The setting is the whole machine's: test runs of other checkouts may do the
// same at once, so each holds a lock on it meanwhile, lest one keep as "the
// value it had" the other's passing one and leave it behind.
class ProtectedRegular {
 public:
  explicit ProtectedRegular(int value)
      : lock_(::open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return;
    std::ifstream in(kPath);
    if (!(in >> old_)) return;
    set_ = Write(value);
  }
  ~ProtectedRegular() {
    if (set_) Write(old_);
    if (lock_ >= 0) ::close(lock_);  // and its lock with it
  }
  ProtectedRegular(const ProtectedRegular&) = delete;
  ProtectedRegular& operator=(const ProtectedRegular&) = delete;
  bool set() const { return set_; }

 private:
  static constexpr const char* kPath = "/proc/sys/fs/protected_regular";
  static constexpr const char* kLockPath = "/run/lock/torakuni-tests-protected_regular";
  static bool Write(int value) {
    std::ofstream out(kPath);
    out << value << '\n';
    out.close();
    return static_cast<bool>(out);
  }
  int lock_;
  int old_ = -1;
  bool set_ = false;
};

std::string FolderOfTest(const std::string& path) {
  return fs::path(path).parent_path().string();
}

// A copy of the record with all but its first five answers deleted, left as
// an uncommitted journal: what SQLite would play into the record at its next
// opening.
bool PlantCopysJournal(const std::string& record) {
  const std::string copy = FolderOfTest(record) + "/copy.sqlite";
  std::error_code error;
  if (!fs::copy_file(record, copy, error)) return false;
  sqlite3* db = nullptr;
  bool done = sqlite3_open(copy.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                           "DELETE FROM answers WHERE id > 5;",
                           nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  done = done && ::rename((copy + "-wal").c_str(), (record + "-wal").c_str()) == 0;
  ::unlink(copy.c_str());
  ::unlink((copy + "-shm").c_str());
  return done;
}

// In a sticky folder anyone may write to, another user's journal or file at
// the record's names is never used: the record is refused with a notice that
// names it, nothing is played into it or written to it, and the run's answers
// stay in memory. With fs.protected_regular off and on.
#endif

TEST_F(RecordFaultsTest, AnotherUsersFilesBesideTheRecordInASharedFolderAreRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: files planted by other users in a sticky folder (root, setuid, "
                  "fs.protected_regular); Windows has no sticky folders";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two other users";
  struct Case {
    const char* name;
    uid_t learner;
    uid_t attacker;
    bool learnerHasARecord;
    std::function<bool(const std::string& record)> plant;  // run as the attacker
    const char* planted;                                   // the name the notice gives
  };
  const Case cases[] = {
      {"root's record, the copy's journal of nobody", 0, kOtherUser, true, PlantCopysJournal,
       "-wal"},
      {"nobody's record, the copy's journal of another user", kOtherUser, kThirdUser, true,
       PlantCopysJournal, "-wal"},
      {"an empty record made by nobody before root's first run", 0, kOtherUser, false,
       [](const std::string& record) {
         const int fd = ::open(record.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
         return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::close(fd) == 0;
       },
       ""},
      {"a shared memory file of nobody beside root's record", 0, kOtherUser, true,
       [](const std::string& record) {
         const int fd = ::open((record + "-shm").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
         return fd >= 0 && ::close(fd) == 0;
       },
       "-shm"},
  };
  int n = 0;
  for (const int protectedRegular : {0, 1}) {
    ProtectedRegular setting(protectedRegular);
    if (!setting.set()) GTEST_SKIP() << "cannot set fs.protected_regular here";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", fs.protected_regular = " +
                   std::to_string(protectedRegular));
      const std::string shared = Path("shared" + std::to_string(n++));
      ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
      ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
      const std::string record = shared + "/torakuni.sqlite";
      if (c.learnerHasARecord) {
        // A record of an earlier version, readable by all as it was made then.
        ASSERT_EQ(RunInChild(c.learner, c.learner, [&](int) {
                    RecordStore(record).Append(RandomAnswers(500, 7));
                    return ::chmod(record.c_str(), 0644);
                  }).status,
                  0);
      }
      ASSERT_EQ(RunInChild(c.attacker, c.attacker, [&](int) { return c.plant(record) ? 0 : 1; })
                    .status,
                0);
      const std::string before = ReadFile(record);
      const ChildResult run = RunInChild(c.learner, c.learner, [&](int out) {
        AnswerRecorder recorder(record);
        recorder.Record({Answer(4, 4, false)});
        recorder.Settle();
        Say(out, recorder.TakeNotice().value_or("<no notice>"));
        Say(out, recorder.History()[4][4].answers == 1 ? "" : "<answer not shown>");
        return 0;
      });
      ASSERT_EQ(run.status, 0);
      EXPECT_NE(run.text.find("appartient à un autre utilisateur"), std::string::npos) << run.text;
      EXPECT_NE(run.text.find(ReadablePath(record + c.planted)), std::string::npos) << run.text;
      EXPECT_EQ(run.text.find("<answer not shown>"), std::string::npos) << run.text;
      EXPECT_TRUE(ReadFile(record) == before) << "the record was written";
      if (c.learnerHasARecord) {
        // Once the planted file is gone, every answer is there.
        ::unlink((record + "-wal").c_str());
        ::unlink((record + "-shm").c_str());
        EXPECT_EQ(Query(record, "SELECT count(*) FROM answers"), "500");
      }
    }
  }
#endif
}

// The learner's own files there are used; a record and its journals are made
// private (0600), and an existing record keeps its mode.
TEST_F(RecordFaultsTest, TheLearnersOwnRecordInASharedFolderIsUsedAndMadePrivate) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits of a record made by another user in a sticky "
                  "folder (root, setuid)";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
  const std::string shared = Path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const auto modes = [](const std::string& record) {
    std::string text;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat info {};
      text += ::lstat((record + suffix).c_str(), &info) == 0
                  ? std::to_string(info.st_mode & 0777) + " "
                  : std::string("- ");
    }
    return text;
  };
  const std::string mine = std::to_string(0600) + " ";
  const ChildResult run = RunInChild(kOtherUser, kOtherUser, [&](int out) {
    AnswerRecorder recorder(shared + "/torakuni.sqlite");
    recorder.Record({Answer(1, 1, true)});
    recorder.Settle();
    Say(out, recorder.TakeNotice().value_or(""));
    Say(out, "|" + modes(shared + "/torakuni.sqlite"));
    return 0;
  });
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.text, "|" + mine + mine + mine);
  EXPECT_EQ(Query(shared + "/torakuni.sqlite", "SELECT count(*) FROM answers"), "1");

  // An existing record keeps the mode it has.
  const std::string other = Path("torakuni.sqlite");
  RecordStore(other).Append({Answer(1, 1, true)});
  ASSERT_EQ(::chmod(other.c_str(), 0640), 0);
  RecordStore(other).Append({Answer(1, 2, true)});
  struct stat info {};
  ASSERT_EQ(::stat(other.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
#endif
}

// While another program holds the record in exclusive mode (as it was when
// this run started), a marking hands its answers over and returns, and the
// grid shows them from memory; they are written once the other lets go,
// without another marking, after what the file held.
TEST_F(RecordFaultsTest, ALockedRecordHoldsNoMarkingAndWritesLater) {
  const std::string path = Path("torakuni.sqlite");
  RecordStore(path).Append({Answer(0, 0, true, 1)});
  std::shared_ptr<void> holder = HoldLocked(path);
  {
    AnswerRecorder recorder(path);
    recorder.Record({Answer(0, 1, false, 2)});
    EXPECT_EQ(recorder.History(), FoldAnswers({Answer(0, 1, false, 2)}));
    ASSERT_TRUE(recorder.Settle());
    EXPECT_EQ(recorder.Waiting(), 1u);
    const auto notice = recorder.TakeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("verrouillé"), std::string::npos) << *notice;
    holder.reset();
    // The writer tries again by itself.
    for (int i = 0; i < 20 && recorder.Waiting() != 0; ++i)
      std::this_thread::sleep_for(AnswerRecorder::kRetryDelay / 4);
    ASSERT_TRUE(recorder.Settle());
    EXPECT_EQ(recorder.Waiting(), 0u);
    EXPECT_EQ(recorder.History(), FoldAnswers({Answer(0, 0, true, 1), Answer(0, 1, false, 2)}));
  }
  EXPECT_EQ(RecordStore(path).AllAnswers(),
            (std::vector<RecordedAnswer>{Answer(0, 0, true, 1), Answer(0, 1, false, 2)}));
}

// Overwrites the start of the file at `path` (its header, the first 100
// bytes), as another program would, whoever has it open.
void ScrambleHeader(const std::string& path) {
  std::string bytes(100, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
  const files::Handle handle = files::Open(path, files::kWrite);
  ASSERT_NE(handle, files::kNoHandle);
  ASSERT_EQ(files::WriteAt(handle, bytes.data(), bytes.size(), 0), 100);
  files::Close(handle);
}

// The name of the damaged record moved aside in `folder`, or "".
std::string MovedAside(const std::string& folder) {
  for (const auto& name : Listing(folder))
    if (name.find(".endommage-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos)
      return name;
  return {};
}

// A record damaged in place by another program while this one has it open
// (SQLite, holding the header in its cache, would write on into it) is found
// damaged before the next write: moved aside, and the answers go to a new
// record instead of into the file moved aside at the next start.
TEST_F(RecordFaultsTest, ARecordDamagedInPlaceWhileOpenIsMovedAsideBeforeTheNextWrite) {
  const std::string path = Path("torakuni.sqlite");
  // Made by an earlier run: the file holds it all, its first page too.
  RecordStore(path).Append({Answer(0, 0, true, 1)});
  AnswerRecorder recorder(path);
  recorder.Record({Answer(0, 2, true, 2)});
  ASSERT_TRUE(recorder.Settle());
  ASSERT_FALSE(recorder.TakeNotice().has_value());
  ScrambleHeader(path);
  const std::string damagedBytes = ReadFile(path);
  recorder.Record({Answer(0, 1, false, 3)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.Waiting(), 0u);
  const auto notice = recorder.TakeNotice();
  ASSERT_TRUE(notice.has_value()) << "the damage went unnoticed";
  EXPECT_NE(notice->find("endommagé"), std::string::npos) << *notice;
  const std::string aside = MovedAside(folder_);
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadFile(Path(aside)), damagedBytes) << "written into the damaged file";
  EXPECT_EQ(RecordStore(path).AllAnswers(), std::vector<RecordedAnswer>{Answer(0, 1, false, 3)});
}

// A second instance: records an answer, says 'y', waits for the test's word,
// records another and says whether it told a fault ('n', then the notice)
// or not ('y').
TORAKUNI_CHILD(SecondInstance) {
  if (arguments.size() != 1) return 2;
  AnswerRecorder recorder(arguments[0]);
  recorder.Record({Answer(0, 1, true, 2)});
  if (!recorder.Settle() || recorder.Waiting() != 0) return 3;
  TellParent("y");
  if (HearFromParent() == '\0') return 4;
  recorder.Record({Answer(0, 2, false, 4)});
  if (!recorder.Settle() || recorder.Waiting() != 0) return 5;
  const auto notice = recorder.TakeNotice();
  TellParent(notice ? "n" + *notice : "y");
  return 0;
}

// Two instances share one record; a third program damages it. An instance
// started then moves it aside and starts a new one; the instance that had it
// open all along notices the change of file before its next write and writes
// into the new record: never into the file moved aside, and never moving
// the new one aside. (On Windows the roles change, as said below.)
TEST_F(RecordFaultsTest, TwoInstancesAndADamagedRecordLoseNoAnswer) {
  const std::string path = Path("torakuni.sqlite");
  RecordStore(path).Append({Answer(0, 0, true, 1)});
  ChildProcess b;
  ASSERT_TRUE(b.StartChild("SecondInstance", {path})) << b.why();
  ASSERT_EQ(b.Receive(), 'y');
  const std::string walBefore =
      fs::exists(files::PathOf(path + "-wal")) ? ReadFile(path + "-wal") : "";
  // The third program: the header scrambled, with the record open in B.
  ScrambleHeader(path);
  const std::string damagedBytes = ReadFile(path);
  std::string aside;
  std::vector<RecordedAnswer> expected;
  {
    // Instance A, started now.
    AnswerRecorder a(path);
    a.Record({Answer(0, 3, true, 3)});
    ASSERT_TRUE(a.Settle());
    const auto notice = a.TakeNotice();
    ASSERT_TRUE(notice.has_value());
#ifdef _WIN32
    // Windows renames no file another program has open (SQLite opens the
    // record without FILE_SHARE_DELETE): while B holds it, A keeps its answer
    // and says the record is held; B finds the damage at its next write,
    // moves the record aside and starts a new one, and A's writer, trying
    // again by itself, writes into that one.
    EXPECT_NE(notice->find("verrouillé"), std::string::npos) << *notice;
    EXPECT_EQ(a.Waiting(), 1u);
    EXPECT_EQ(MovedAside(folder_), "");
    ASSERT_TRUE(b.Send("g"));
    EXPECT_EQ(b.Receive(), 'n') << "B did not tell the damage";
    const std::string told = b.ReadAll();
    EXPECT_NE(told.find("endommagé"), std::string::npos) << told;
    EXPECT_EQ(b.Wait(), 0);
    for (int i = 0; i < 20 && a.Waiting() != 0; ++i)
      std::this_thread::sleep_for(AnswerRecorder::kRetryDelay / 4);
    ASSERT_TRUE(a.Settle());
    EXPECT_EQ(a.Waiting(), 0u);
    ASSERT_NE(MovedAside(folder_), "");
    aside = Path(MovedAside(folder_));
    expected = {Answer(0, 2, false, 4), Answer(0, 3, true, 3)};
#else
    EXPECT_NE(notice->find("endommagé"), std::string::npos) << *notice;
    ASSERT_NE(MovedAside(folder_), "");
    aside = Path(MovedAside(folder_));
    EXPECT_EQ(ReadFile(aside), damagedBytes);
    ASSERT_TRUE(b.Send("g"));
    EXPECT_EQ(b.Receive(), 'y') << "B told a fault: " << b.ReadAll();
    EXPECT_EQ(b.Wait(), 0);
    expected = {Answer(0, 3, true, 3), Answer(0, 2, false, 4)};
#endif
  }
  EXPECT_EQ(RecordStore(path).AllAnswers(), expected);
  EXPECT_EQ(ReadFile(aside), damagedBytes) << "written into the file moved aside";
  if (!walBefore.empty()) {
    EXPECT_EQ(ReadFile(aside + "-wal"), walBefore) << "its journal too";
  }
}

}  // namespace
}  // namespace torakuni
