// SPDX-License-Identifier: MIT
// The settings file on real file systems: odd folder names, long paths, links
// planted by another user, files of other owners, full file systems, saves
// killed half-way, unreadable files and huge hand-made files. Where a test
// needs root (a tmpfs mount, a second user) and does not have it, or the
// machine refuses a mount, it is skipped with the reason; so is, on Windows,
// a test that needs what only POSIX systems have.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_routines.h"
#include "core/settings.h"
#include "core/settings_detail.h"
#include "core/voice.h"
#include "save_faults.h"
#include "temp_folder.h"
#include "tests/support/child_process.h"
#ifndef _WIN32
#include "other_user.h"
#include "tests/support/tied_fork.h"
#endif

namespace torakuni {
namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing::ChildResult;
using testing::kOtherGroup;
using testing::kOtherUser;
using testing::RunInChild;
using testing::RunningAsRoot;
using testing::Say;
#endif

KanaGrid FilledGrid() {
  KanaGrid grid;
  FillKanaTexts(grid);
  return grid;
}

QuizSettings Sample() {
  QuizSettings s;
  s.Alphabet = kKatakana;
  s.Sens = kKanaToRoumaji;
  s.Aff = 3;
  s.Police = kMincho;
  s.Mode = kExamMode;
  s.Niveau = kEasy;
  return s;
}

std::string NewText() { return SettingsFileText(Sample(), FilledGrid()); }

// The same file or folder, as each system compares names: byte for byte on
// POSIX systems; on Windows '/' and '\\' alike, as the system takes them.
bool SamePath(const std::string& a, const std::string& b) {
#ifdef _WIN32
  return files::PathOf(a).lexically_normal() == files::PathOf(b).lexically_normal();
#else
  return a == b;
#endif
}

#ifndef _WIN32
// A tmpfs mounted for one test, unmounted (even when the test fails) and its
// mount point removed when the object goes.
class ScratchMount {
 public:
  ~ScratchMount() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  // Empty on success, else why the mount could not be made.
  std::string Mount(const std::string& options, unsigned long flags = 0) {
    char pattern[] = "/tmp/torakuni-mount-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return std::string("mkdtemp: ") + std::strerror(errno);
    path_ = pattern;
    if (::mount("tmpfs", path_.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      return "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) + ")";
    }
    mounted_ = true;
    return {};
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};
#endif

class SettingsOnDisk : public testing::TempFolderTest {
 protected:
#ifndef _WIN32
  void TearDown() override {
    testing::TempFolderTest::TearDown();  // leaves the mounts first
    mounts_.clear();
  }

  // A new tmpfs; its path, or empty with the reason in skipReason_.
  std::string MountTmpfs(const std::string& options, unsigned long flags = 0) {
    if (!RunningAsRoot()) {
      skipReason_ = "mounting a tmpfs needs root";
      return {};
    }
    auto mount = std::make_unique<ScratchMount>();
    skipReason_ = mount->Mount(options, flags);
    if (!skipReason_.empty()) return {};
    mounts_.push_back(std::move(mount));
    return mounts_.back()->path();
  }

  static struct stat Stat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
  }
#endif

  std::string Ini() const { return Path("torakuni.ini"); }

  // Names in a folder that look like temporary files of a save.
  static std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(files::PathOf(folder))) {
      const std::string name = files::Utf8Of(e.path().filename());
      if (name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
  }

#ifndef _WIN32
  std::string skipReason_;
  std::vector<std::unique_ptr<ScratchMount>> mounts_;
#endif
};

#ifndef _WIN32
#define SKIP_UNLESS_ROOT(what) \
  if (RunningAsRoot()) {       \
  } else                       \
    GTEST_SKIP() << "needs root, for " << what
#endif

// ---- where the file is ----------------------------------------------------

TEST_F(SettingsOnDisk, UnknownExecutablePathGivesThePerUserFile) {
  const std::string xdg = Path("xdg");
  const std::string home = Path("home");
  // An executable path whose settings path the system could not take.
  const std::string tooLong = Path(std::string(PATH_MAX, 'x'));
  struct Case {
    const char* name;
    std::string exe, xdg, home, expected;
  };
  const Case cases[] = {
      {"empty, XDG_CONFIG_HOME", "", xdg, home, Under(xdg, {"torakuni", "torakuni.ini"})},
      {"empty, HOME only", "", "", home, Under(home, {".config", "torakuni", "torakuni.ini"})},
      {"relative", "torakuni", "", home, Under(home, {".config", "torakuni", "torakuni.ini"})},
      {"too long for the system", tooLong, xdg, home, Under(xdg, {"torakuni", "torakuni.ini"})},
      {"empty, nothing else known", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveSettingsPath(c.exe, c.xdg, c.home), c.expected) << c.name;
  }
  // With no place at all, a save says so instead of writing ".ini" here.
  ASSERT_EQ(files::ChangeFolder(folder_), 0);
  EXPECT_EQ(SaveSettings("", Sample(), FilledGrid()), -2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].first, "Torakuni");
  EXPECT_NE(boxes_[0].second.find("aucun emplacement"), std::string::npos);
  EXPECT_TRUE(FolderEntries().empty());
}

#ifndef _WIN32
// Runs the probe (a copy placed in `dir`, started as ./name from that folder,
// the current directory holding a decoy ".ini") and returns what it printed.
std::string ProbeFrom(const std::string& cwd, const std::string& home) {
  const ChildResult r = RunInChild(::geteuid(), ::getegid(), [&](int out) {
    if (::chdir(cwd.c_str()) != 0) return 2;
    if (::dup2(out, STDOUT_FILENO) < 0) return 3;
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::execl("./probe", "probe", static_cast<char*>(nullptr));
    return 4;
  });
  EXPECT_EQ(r.status, 0);
  return r.text;
}

#endif

// The probe's path, made absolute before any test changes the current folder
// (under Wine a path from "/" is read on the current folder's drive).
const fs::path kProbe = fs::absolute(files::PathOf(TORAKUNI_SETTINGS_PATH_PROBE));

void CopyProbeTo(const std::string& destination) {
  fs::copy_file(kProbe, files::PathOf(destination), fs::copy_options::overwrite_existing);
}

// Windows names are UTF-16: there the odd folder is one whose name the ANSI
// code page cannot write.
TEST_F(SettingsOnDisk, ExecutableInAFolderWhoseNameIsNotUtf8) {
#ifdef _WIN32
  const std::string odd = Path("café かな");
  const std::string probe = odd + "/probe.exe";
#else
  const std::string odd = Path("caf\xE9 kana");
  const std::string probe = odd + "/probe";
#endif
  ASSERT_EQ(files::MakeFolder(odd, 0755), 0);
  CopyProbeTo(probe);
  // Started from a folder holding ".ini": that file must stay out of it.
  ASSERT_EQ(files::MakeFolder(Path("elsewhere"), 0755), 0);
  WriteFile(Path("elsewhere/.ini"), "not ours");
  testing::ChildProcess run;
  ASSERT_TRUE(run.Start(probe, {}, Path("elsewhere"))) << run.why();
  const std::string printed = run.ReadAll();
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_TRUE(SamePath(printed, odd + "/probe.ini")) << printed;
  EXPECT_EQ(ReadFile(Path("elsewhere/.ini")), "not ours");

  // The file is found, read and saved there, bytes and all.
  const std::string ini = odd + "/probe.ini";
  WriteFile(ini, "[Param]\r\nAlphabet=75\r\n");
  QuizSettings loaded;
  KanaGrid grid = FilledGrid();
  ASSERT_EQ(LoadSettings(ini, loaded, grid), 0);
  EXPECT_EQ(loaded.Alphabet, kKatakana);
  ASSERT_EQ(SaveSettings(ini, Sample(), FilledGrid()), 0);
  EXPECT_EQ(ReadFile(ini), NewText());
}

TEST_F(SettingsOnDisk, ExecutablePathLongerThanTheSystemCanTell) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: folders nested past PATH_MAX, reached step by step through chdir, and the probe started there by a relative name with HOME set (fork, exec)";
#else
  // Folders of 200 bytes, nested until the path passes PATH_MAX; made and
  // removed step by step, since no single path to them can be used.
  const std::string part(200, 'd');
  const int depth = PATH_MAX / 200 + 2;
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(part.c_str()), 0);
  }
  {
    std::ifstream in(TORAKUNI_SETTINGS_PATH_PROBE, std::ios::binary);
    std::ofstream out("probe", std::ios::binary);
    out << in.rdbuf();
  }
  ASSERT_EQ(::chmod("probe", 0755), 0);
  WriteFile(".ini", "not ours");
  const std::string printed = ProbeFrom(".", Path("home"));
  EXPECT_EQ(printed, Path("home") + "/.config/torakuni/torakuni.ini");
  EXPECT_EQ(ReadFile(".ini"), "not ours");
  ::unlink("probe");
  ::unlink(".ini");
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(part.c_str()), 0);
  }
#endif
}

TEST_F(SettingsOnDisk, PathTooLongToSaveIsRefusedWithAMessage) {
  const std::string tooLong = Path(std::string(PATH_MAX, 'x') + "/torakuni.ini");
  EXPECT_EQ(SaveSettings(tooLong, Sample(), FilledGrid()), -2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].second,
            "Impossible d'enregistrer la configuration : le chemin du fichier "
            "torakuni.ini dépasse " +
                std::to_string(PATH_MAX - 1) + " octets !");
}

// ---- links, owners ---------------------------------------------------------

TEST_F(SettingsOnDisk, LinksInASharedStickyFolderAreFollowedOnlyWhenTrusted) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: links planted by another user in a sticky folder (root, setuid); Windows has no sticky folders";
#else
  SKIP_UNLESS_ROOT("links owned by another user");
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, kOtherUser, false},
      {"the saver's own link there", 01777, 0, 0, true},
      {"a link of the folder's owner", 01777, kOtherUser, kOtherUser, true},
      {"another user's link in a shared folder without the sticky bit", 0777, 0, kOtherUser, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shared = Path("shared" + std::to_string(n));
    const std::string victim = Path("victim" + std::to_string(n++));
    WriteFile(victim, "root's own file");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    const std::string link = shared + "/torakuni.ini";
    // The link is made by its owner, as another user would plant it.
    const ChildResult made = RunInChild(c.linkOwner, c.linkOwner, [&](int) {
      return ::symlink(victim.c_str(), link.c_str()) == 0 ? 0 : 1;
    });
    ASSERT_EQ(made.status, 0);
    if (c.followed) {
      EXPECT_EQ(SaveSettings(link, Sample(), FilledGrid()), 0);
      EXPECT_EQ(ReadFile(victim), NewText());
    } else {
      try {
        SaveSettings(link, Sample(), FilledGrid());
        ADD_FAILURE() << "the link was followed";
      } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Impossible d'écrire dans " + link);
      }
      EXPECT_EQ(ReadFile(victim), "root's own file");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(Temporaries(shared).empty());
  }
#endif
}

TEST_F(SettingsOnDisk, RootKeepsTheOwnerGroupAndModeOfAUsersFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: owners, groups and permission bits (root, setuid)";
#else
  SKIP_UNLESS_ROOT("a file owned by another user");
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  const std::string home = Path("home");
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherGroup), 0);
  const std::string ini = home + "/torakuni.ini";
  WriteFile(ini, "[Param]\r\n");
  ASSERT_EQ(::chown(ini.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);

  ASSERT_EQ(SaveSettings(ini, Sample(), FilledGrid()), 0);
  struct stat info = Stat(ini);
  EXPECT_EQ(info.st_uid, kOtherUser);
  EXPECT_EQ(info.st_gid, kOtherGroup);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(ini), NewText());

  // The user's own next save still reaches the file.
  KanaGrid grid = FilledGrid();
  grid[5][5].selected = 1;
  const ChildResult user = RunInChild(
      kOtherUser, kOtherGroup, [&](int) { return SaveSettings(ini, Sample(), grid) == 0 ? 0 : 1; });
  EXPECT_EQ(user.status, 0);
  EXPECT_EQ(ReadFile(ini), SettingsFileText(Sample(), grid));
#endif
}

TEST_F(SettingsOnDisk, AUserNeverTakesOverAFileOfAnotherOwnerOrGroup) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: owners, groups and permission bits (root, setuid)";
#else
  SKIP_UNLESS_ROOT("a second user");
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  const Case cases[] = {
      {"root's file that anyone may write", 0, 0, 0666},
      {"the user's own file, of a group the user is not in", kOtherUser, 0, 0664},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shared = Path("shared" + std::to_string(n++));
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const std::string ini = shared + "/torakuni.ini";
    WriteFile(ini, "[Param]\r\nAlphabet=77\r\n");
    ASSERT_EQ(::chown(ini.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(ini.c_str(), c.mode), 0);
    const ChildResult user = RunInChild(kOtherUser, kOtherGroup, [&](int) {
      return SaveSettings(ini, Sample(), FilledGrid()) == 0 ? 0 : 1;
    });
    EXPECT_EQ(user.status, 0);
    const struct stat info = Stat(ini);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.group);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadFile(ini), NewText());
    EXPECT_TRUE(Temporaries(shared).empty());
  }
#endif
}

// ---- no silent loss ----------------------------------------------------------

TEST_F(SettingsOnDisk, WritableFileInAFolderClosedToTheUserIsWrittenInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a folder closed to another user through its permission bits (root, setuid)";
#else
  SKIP_UNLESS_ROOT("a second user");
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);  // root's folder, closed to the user
  const std::string ini = Ini();
  WriteFile(ini, "[Param]\r\nAlphabet=77\r\n" + std::string(5000, ';'));
  ASSERT_EQ(::chown(ini.c_str(), kOtherUser, kOtherGroup), 0);
  const ChildResult user = RunInChild(kOtherUser, kOtherGroup, [&](int out) {
    boxes_.clear();
    const int saved = SaveSettings(ini, Sample(), FilledGrid());
    // A file the folder will not let the user create: nothing, and no message.
    const int created = SaveSettings(Path("new.ini"), Sample(), FilledGrid());
    Say(out, std::to_string(saved) + " " + std::to_string(created) + " " +
                 std::to_string(boxes_.size()));
    return 0;
  });
  EXPECT_EQ(user.text, "0 -2 0");
  EXPECT_EQ(ReadFile(ini), NewText());  // cut to the new length
  EXPECT_EQ(Stat(ini).st_uid, kOtherUser);
  EXPECT_FALSE(fs::exists(Path("new.ini")));
#endif
}

TEST_F(SettingsOnDisk, NoFreeInodeWritesTheFileInPlaceOrSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a tmpfs with few inodes";
#else
  const std::string disk = MountTmpfs("size=1m,nr_inodes=8,mode=0755");
  if (disk.empty()) GTEST_SKIP() << skipReason_;
  const std::string ini = disk + "/torakuni.ini";
  WriteFile(ini, "[Param]\r\nMode=32\r\n");
  // Takes every inode left.
  for (int i = 0;; ++i) {
    const std::string filler = disk + "/filler" + std::to_string(i);
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      ASSERT_EQ(errno, ENOSPC);
      break;
    }
    ::close(fd);
    ASSERT_LT(i, 100);
  }
  EXPECT_EQ(SaveSettings(ini, Sample(), FilledGrid()), 0);
  EXPECT_EQ(ReadFile(ini), NewText());
  EXPECT_TRUE(Temporaries(disk).empty());

  // A file that does not exist yet cannot be made either: the learner is told.
  const std::string fresh = disk + "/fresh.ini";
  try {
    SaveSettings(fresh, Sample(), FilledGrid());
    ADD_FAILURE() << "a save that wrote nothing said nothing";
  } catch (const SettingsWriteError& error) {
    EXPECT_EQ(std::string(error.what()), "Impossible d'écrire dans " + fresh);
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(boxes_.empty());
#endif
}

TEST_F(SettingsOnDisk, FullDiskDuringAnInPlaceWriteKeepsTheOldFileAndSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a small tmpfs and fills it";
#else
  const std::string disk = MountTmpfs("size=64k,nr_inodes=4,mode=0755");
  if (disk.empty()) GTEST_SKIP() << skipReason_;
  // An empty settings file holds no block; the rest of the disk is filled.
  const std::string ini = disk + "/torakuni.ini";
  WriteFile(ini, "");
  {
    const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  const int lastInode = ::open((disk + "/last").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(lastInode, 0);
  ::close(lastInode);
  EXPECT_THROW(SaveSettings(ini, Sample(), FilledGrid()), SettingsWriteError);
  EXPECT_EQ(ReadFile(ini), "");
  EXPECT_EQ(Stat(ini).st_size, 0);
#endif
}

TEST_F(SettingsOnDisk, FailedInPlaceWritePutsTheOldBytesBack) {
  // The failing writes come from the seam: a real disk cannot be made to fail
  // half-way through a block that the file already holds.
  const std::string old = "[Param]\r\nAlphabet=75\r\nTable0000=a\r\n" + std::string(3000, ';');
  for (const testing::SaveFault& fault : testing::SaveFaults()) {
    SCOPED_TRACE(fault.name);
    WriteFile(Ini(), old);
    {
      testing::SaveHookGuard guard;
      guard.hooks.createTemporary = [](const char*, mode_t) {
        errno = EACCES;
        return -1;
      };
      fault.breakIt(guard.hooks);
      EXPECT_THROW(SaveSettings(Ini(), Sample(), FilledGrid()), SettingsWriteError);
    }
    EXPECT_EQ(ReadFile(Ini()), old);
  }
  EXPECT_TRUE(boxes_.empty());
}

// ---- leftovers of killed saves ------------------------------------------------

// A save that stops for good just before its rename, having told the test
// where its temporary file is: what a save killed half-way leaves behind.
TORAKUNI_CHILD(StuckSave) {
  if (arguments.size() != 1) return 2;
  detail::SaveHooks().beforeRename = [](const std::string& path) {
    testing::TellParent(path + "\n");
    testing::WaitToBeKilled();
    return false;
  };
  SaveSettings(arguments[0], Sample(), FilledGrid());
  return 3;
}

TEST_F(SettingsOnDisk, LeftoversOfKilledSavesGoAtTheNextSaveButNotThoseOfALiveOne) {
  WriteFile(Ini(), "[Param]\r\n");
  // Six saves stopped before their rename, all running at once (a save
  // removes only the leftovers of processes that are gone). Those still
  // running when the test ends are killed with it.
  std::vector<std::unique_ptr<testing::ChildProcess>> saves;
  std::vector<std::string> temporaries;
  for (int i = 0; i < 6; ++i) {
    saves.push_back(std::make_unique<testing::ChildProcess>());
    ASSERT_TRUE(saves.back()->StartChild("StuckSave", {Ini()})) << saves.back()->why();
    const std::optional<std::string> temporary = saves.back()->ReceiveLine();
    ASSERT_TRUE(temporary.has_value()) << "the save did not stop before its rename";
    temporaries.push_back(*temporary);
  }
  // Five are killed as a kill -9 would; the last one keeps running.
  for (int i = 0; i < 5; ++i) saves[static_cast<std::size_t>(i)]->Kill();
  const std::vector<std::string> dead(temporaries.begin(), temporaries.end() - 1);
  const std::string live = temporaries.back();
  // Names that only look alike are not ours to remove.
  const std::string others[] = {Path(".torakuni.ini.x-1.tmp"), Path(".torakuni.ini.1.tmp"),
                                Path(".other.ini.1-0.tmp"), Path("torakuni.ini.1-0.tmp")};
  for (const std::string& other : others) WriteFile(other, "keep");
  for (const std::string& d : dead) ASSERT_TRUE(fs::exists(files::PathOf(d))) << d;

  ASSERT_EQ(SaveSettings(Ini(), Sample(), FilledGrid()), 0);
  for (const std::string& d : dead) EXPECT_FALSE(fs::exists(files::PathOf(d))) << d;
  EXPECT_TRUE(fs::exists(files::PathOf(live)));
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(files::PathOf(other))) << other;

  saves.back()->Kill();
  ASSERT_EQ(SaveSettings(Ini(), Sample(), FilledGrid()), 0);
  EXPECT_FALSE(fs::exists(files::PathOf(live)));
  EXPECT_EQ(ReadFile(Ini()), NewText());
}

// ---- reading -----------------------------------------------------------------------

TEST_F(SettingsOnDisk, UnreadableFileIsNamedWithItsCause) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a file made unreadable through its permission bits, read as another user (fork, setuid)";
#else
  const std::string ini = Ini();
  WriteFile(ini, "[Param]\r\nAlphabet=75\r\nTable0000=a\r\n");
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  // Root reads any file: the reader is then the second user.
  const uid_t reader = RunningAsRoot() ? kOtherUser : ::geteuid();
  if (!RunningAsRoot()) {
    ASSERT_EQ(::chmod(ini.c_str(), 0), 0);
  }
  const ChildResult r =
      RunInChild(reader, RunningAsRoot() ? kOtherGroup : ::getegid(), [&](int out) {
        QuizSettings s;
        KanaGrid grid = FilledGrid();
        std::string problem = "stale";
        const int result = LoadSettings(ini, s, grid, &problem);
        Say(out, std::to_string(result) + "|" + std::to_string(s.NbKanas) + "|" + problem);
        return 0;
      });
  EXPECT_EQ(r.text, "0|0|Impossible de lire le fichier " + ini + " : permission refusée !");

  // A readable file, and a missing one, leave no problem behind.
  QuizSettings s;
  KanaGrid grid = FilledGrid();
  std::string problem = "stale";
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  EXPECT_EQ(LoadSettings(ini, s, grid, &problem), 0);
  EXPECT_EQ(problem, "");
  problem = "stale";
  EXPECT_EQ(LoadSettings(Path("missing.ini"), s, grid, &problem), -1);
  EXPECT_EQ(problem, "");
#endif
}

#ifndef _WIN32
// Bytes this process has read through system calls so far.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}
#endif

TEST_F(SettingsOnDisk, OnlyTheFirstMebibyteOfAHugeFileIsRead) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it counts the bytes read through Linux's /proc/self/io";
#else
  // A sparse file of 256 MiB whose start holds real settings.
  const std::string ini = Ini();
  WriteFile(ini, "[Param]\r\nSens=10\r\nAff=1\r\nTable0100=ka\r\n");
  ASSERT_EQ(::truncate(ini.c_str(), off_t{256} << 20), 0);
  QuizSettings s;
  KanaGrid grid = FilledGrid();
  const long long before = BytesRead();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  ASSERT_EQ(LoadSettings(ini, s, grid), 0);
  const long long read = BytesRead() - before;
  EXPECT_LE(read, static_cast<long long>(kMaxSettingsFileBytes) + 65536);
  EXPECT_EQ(s.Sens, kRoumajiToKana);
  EXPECT_EQ(s.Aff, 1);
  EXPECT_EQ(s.NbKanas, 1);
#endif
}

// ---- the per-user folder -------------------------------------------------------

TEST_F(SettingsOnDisk, PerUserFolderThatCannotBeCreatedSaysWhy) {
  WriteFile(Path("config"), "a file where a folder should be");
  EXPECT_EQ(SaveSettings(Path("config/torakuni/torakuni.ini"), Sample(), FilledGrid()), -2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].first, "Torakuni");
  EXPECT_EQ(boxes_[0].second, "Impossible de créer le répertoire " + Path("config/torakuni") +
                                  " : un élément du chemin n'est pas un répertoire !");
}

TEST_F(SettingsOnDisk, PerUserFolderOnAReadOnlyDiskSaysWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a read-only tmpfs";
#else
  const std::string disk = MountTmpfs("size=64k,mode=0755", MS_RDONLY);
  if (disk.empty()) GTEST_SKIP() << skipReason_;
  boxes_.clear();
  EXPECT_EQ(SaveSettings(disk + "/.config/torakuni/torakuni.ini", Sample(), FilledGrid()), -2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].second, "Impossible de créer le répertoire " + disk +
                                  "/.config : système de fichiers en lecture seule !");
#endif
}

// ---- the voice option, a file of ours beside the settings ----------------------

// The option file "Prononcer les kanas" follows the settings' rules: no fixed
// temporary name another user could plant a link or a file at, another user's
// link in a shared folder never followed, and only a regular file read or
// replaced, never waiting on a FIFO.
TEST_F(SettingsOnDisk, TheVoiceOptionFileFollowsTheSettingsRules) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: files, links and a FIFO planted by another user in a sticky folder (root, setuid)";
#else
  SKIP_UNLESS_ROOT("files planted by another user");
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  const std::string closed = Path("closed");  // root's, closed to the other user
  ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
  struct Case {
    const char* name;
    // What the other user plants in the shared folder before the learner (root) runs.
    std::function<bool(const std::string& shared, const std::string& victim)> plant;
    bool written;  // the choice is kept in a regular file of root's
  };
  const auto symlinkAt = [](const std::string& name) {
    return [name](const std::string& shared, const std::string& victim) {
      return ::symlink(victim.c_str(), (shared + "/" + name).c_str()) == 0;
    };
  };
  const Case cases[] = {
      {"a link at the old fixed temporary name", symlinkAt("torakuni.options.tmp"), true},
      {"a plain file at the old fixed temporary name",
       [](const std::string& shared, const std::string&) {
         const int fd = ::open((shared + "/torakuni.options.tmp").c_str(),
                               O_CREAT | O_WRONLY | O_EXCL, 0666);
         return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::close(fd) == 0;
       },
       true},
      {"a link at the file's own name", symlinkAt("torakuni.options"), false},
      {"a FIFO at the file's own name",
       [](const std::string& shared, const std::string&) {
         return ::mkfifo((shared + "/torakuni.options").c_str(), 0666) == 0;
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shared = Path("shared" + std::to_string(n));
    const std::string victim = closed + "/victim" + std::to_string(n++);
    WriteFile(victim, "[Options]\nPrononcer=1\n");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(RunInChild(kOtherUser, kOtherGroup, [&](int) { return c.plant(shared, victim) ? 0 : 1; })
                  .status,
              0);
    const std::string options = shared + "/torakuni.options";
    // In a child, so that a read or a write that waits for ever fails here
    // instead of holding up the run.
    const ChildResult run = RunInChild(::geteuid(), ::getegid(), [&](int out) {
      ::alarm(20);
      const std::optional<bool> before = LoadVoiceOption(options);
      Say(out, before ? (*before ? "1" : "0") : "-");
      Say(out, SaveVoiceOption(options, false) ? "w" : "n");
      return 0;
    });
    ASSERT_EQ(run.status, 0) << "the option file made the program wait";
    EXPECT_EQ(run.text, c.written ? "-w" : "-n") << "another user's file or link was read or written";
    EXPECT_EQ(ReadFile(victim), "[Options]\nPrononcer=1\n") << "root's own file was written";
    struct stat info {};
    ASSERT_EQ(::lstat(options.c_str(), &info), 0);
    if (c.written) {
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_uid, 0u) << "the option file belongs to the user who planted it";
      EXPECT_EQ(ReadFile(options), VoiceOptionText(false));
      EXPECT_EQ(LoadVoiceOption(options), std::optional<bool>(false));
    } else {
      EXPECT_FALSE(S_ISREG(info.st_mode)) << "the planted file was replaced";
    }
    EXPECT_TRUE(Temporaries(shared).size() <= 1u);  // at most the planted one
  }
#endif
}

}  // namespace
}  // namespace torakuni
