// SPDX-License-Identifier: MIT
// The one unit that touches files, on the system the tests run on (Linux, or
// Windows under Wine), and the path and text conversions of both systems.
#include "core/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "core/file_routines.h"
#include "core/kana_table.h"
#include "core/settings.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/windows_api.h"
#include "tests/support/time_zone.h"

namespace torakuni {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    folder_ = files::PathOf(scratch_.path());
  }
  std::string Path(const std::string& utf8Name) const {
    return files::Utf8Of(folder_ / files::PathOf(utf8Name));
  }
  static void Put(const std::string& path, const std::string& bytes) {
    const files::Handle handle =
        files::Open(path, files::kWrite | files::kCreate | files::kTruncate);
    ASSERT_NE(handle, files::kNoHandle) << path;
    ASSERT_EQ(files::Write(handle, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(files::Flush(handle), 0);
    ASSERT_EQ(files::Close(handle), 0);
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(files::PathOf(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  testing::ScratchFolder scratch_{"torakuni-fs-"};
  fs::path folder_;
};

TEST(PathSeparators, BothStylesFindTheLastOne) {
  struct Case {
    const char* path;
    files::PathStyle style;
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {"/opt/tk/torakuni", files::PathStyle::kPosix, 7},
      {"C:\\tk\\torakuni.exe", files::PathStyle::kPosix, std::string::npos},
      {"C:\\tk\\torakuni.exe", files::PathStyle::kWindows, 5},
      {"C:/Users/x/tk/", files::PathStyle::kWindows, 13},
      {"C:torakuni.ini", files::PathStyle::kWindows, 1},
      {"torakuni.ini", files::PathStyle::kWindows, std::string::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(files::LastSeparator(c.path, c.style), c.expected) << c.path;
}

// The folder of a file, as the learning record finds the disk and the lock
// of its file: a root stays a root, a bare name is in the current folder.
TEST(PathSeparators, ParentFolderOfEitherStyle) {
  struct Case {
    const char* path;
    files::PathStyle style;
    const char* expected;
  };
  const auto posix = files::PathStyle::kPosix;
  const auto win = files::PathStyle::kWindows;
  const std::vector<Case> cases = {
      {"/home/élodie/.config/torakuni/torakuni.sqlite", posix, "/home/élodie/.config/torakuni"},
      {"/torakuni.sqlite", posix, "/"},
      {"torakuni.sqlite", posix, "."},
      {"C:\\tk\\torakuni.sqlite", posix, "."},
      {"a/b/", posix, "a/b"},
      {"C:/Users/Élodie/AppData/Roaming/torakuni/torakuni.sqlite", win,
       "C:/Users/Élodie/AppData/Roaming/torakuni"},
      {"C:\\tk\\torakuni.sqlite", win, "C:\\tk"},
      {"C:/tk\\torakuni.sqlite", win, "C:/tk"},
      {"C:\\torakuni.sqlite", win, "C:\\"},
      {"C:/torakuni.sqlite", win, "C:/"},
      {"C:torakuni.sqlite", win, "C:"},
      {"/torakuni.sqlite", win, "/"},
      {"torakuni.sqlite", win, "."},
  };
  for (const Case& c : cases) EXPECT_EQ(files::ParentFolder(c.path, c.style), c.expected) << c.path;
}

// Qt hands out "C:/…/x/" on Windows: the folder keeps its own separator and
// gains no "\" (a folder "C:/…/x/\" fails the folder check of every save).
TEST(PathSeparators, SplitFileNameKeepsEachFoldersSeparator) {
  struct Case {
    const char* path;
    std::uint8_t part;
    files::PathStyle style;
    const char* expected;
  };
  const auto win = files::PathStyle::kWindows;
  const std::vector<Case> cases = {
      {"C:/Users/Élodie/torakuni/torakuni.ini", 1, win, "C:/Users/Élodie/torakuni/"},
      {"/opt/tk/torakuni.exe", 1, win, "/opt/tk/"},
      {"C:\\tk\\torakuni.exe", 1, win, "C:\\tk\\"},
      {"C:/tk\\torakuni.exe", 1, win, "C:/tk\\"},
      {"C:torakuni.ini", 1, win, "C:"},
      {"torakuni.ini", 1, win, "\\"},
      {"C:/tk\\torakuni.exe", 3, win, "torakuni.exe"},
      {"C:/t.k/torakuni", 4, win, ""},
      {"C:\\t.k\\torakuni.ini", 2, win, "torakuni"},
      {"/opt/tk/torakuni", 1, files::PathStyle::kPosix, "/opt/tk/"},
      {"a\\b/c.ini", 3, files::PathStyle::kPosix, "c.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitFileName(c.path, c.part, c.style), c.expected) << c.path << " part " << int{c.part};
  }
}

TEST(TextBoundary, Utf8AndUtf16RoundTrip) {
  const std::vector<std::string> texts = {"", "torakuni.ini", "Élodie-か.txt", "カタカナ",
                                          "\xF0\x9F\x8E\x8C banner"};
  for (const std::string& text : texts) {
    EXPECT_EQ(files::Utf16ToUtf8(files::Utf8ToUtf16(text)), text) << text;
  }
  EXPECT_EQ(files::Utf8ToUtf16("Élodie-か"), std::u16string(u"Élodie-か"));
  EXPECT_EQ(files::Utf8ToUtf16("\xF0\x9F\x8E\x8C"), std::u16string(u"\U0001F38C"));
}

TEST(TextBoundary, BrokenSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(files::Utf8ToUtf16("a\xFF" "b"), std::u16string(u"a\uFFFDb"));
  EXPECT_EQ(files::Utf8ToUtf16("\xC3"), std::u16string(u"\uFFFD"));
  EXPECT_EQ(files::Utf8ToUtf16("\xED\xA0\x80"), std::u16string(u"\uFFFD\uFFFD\uFFFD"));  // a surrogate
  EXPECT_EQ(files::Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

// Names reach the system in UTF-16, not in the ANSI code page.
TEST_F(FileSystemTest, NamesKeepEveryCharacter) {
  const std::string name = "Élodie-か.txt";
  Put(Path(name), "x");
  std::vector<std::string> seen;
  for (const auto& entry : fs::directory_iterator(folder_)) seen.push_back(files::Utf8Of(entry.path().filename()));
  EXPECT_EQ(seen, std::vector<std::string>{name});
  const std::optional<files::Info> info = files::Status(Path(name));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, files::Kind::kRegular);
  EXPECT_EQ(info->size, 1);
}

// Binary mode: no "\r" added, and Ctrl-Z does not end a read.
TEST_F(FileSystemTest, FilesAreReadAndWrittenAsBytes) {
  const std::string bytes = "[Param]\nMode=1\r\nx\x1Ay\n";
  Put(Path("a.ini"), bytes);
  EXPECT_EQ(Get(Path("a.ini")), bytes);
  const files::Handle handle = files::Open(Path("a.ini"), files::kRead);
  ASSERT_NE(handle, files::kNoHandle);
  std::string back(64, '\0');
  const ssize_t got = files::Read(handle, back.data(), back.size());
  files::Close(handle);
  ASSERT_EQ(got, static_cast<ssize_t>(bytes.size()));
  back.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(back, bytes);
  std::string text;
  EXPECT_EQ(ReadFileStart(Path("a.ini"), 1000, text), 0);
  EXPECT_EQ(text, bytes);
}

// A rename must replace the file in place on every system (rename alone
// refuses on Windows: every save after the first failed there).
TEST_F(FileSystemTest, ReplaceByRenameReplacesAnExistingFile) {
  Put(Path("torakuni.ini"), "old");
  Put(Path(".torakuni.ini.1-0.tmp"), "new");
  ASSERT_EQ(files::ReplaceByRename(Path(".torakuni.ini.1-0.tmp"), Path("torakuni.ini")), 0);
  EXPECT_EQ(Get(Path("torakuni.ini")), "new");
  EXPECT_FALSE(files::Status(Path(".torakuni.ini.1-0.tmp")));
  Put(Path("second.tmp"), "newer");
  ASSERT_EQ(files::ReplaceByRename(Path("second.tmp"), Path("torakuni.ini")), 0);
  EXPECT_EQ(Get(Path("torakuni.ini")), "newer");
}

TEST_F(FileSystemTest, ExclusiveCreationRefusesAnExistingName) {
  Put(Path("a"), "1");
  errno = 0;
  EXPECT_EQ(files::Open(Path("a"), files::kWrite | files::kCreate | files::kExclusive), files::kNoHandle);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_EQ(files::Open(Path("missing"), files::kRead), files::kNoHandle);
  EXPECT_EQ(errno, ENOENT);
}

// A file keeps its identity through a rename; another file has another one.
TEST_F(FileSystemTest, IdentityFollowsTheFileNotTheName) {
  Put(Path("a"), "1");
  Put(Path("b"), "2");
  const auto a = files::Status(Path("a"));
  const auto b = files::Status(Path("b"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->identity, b->identity);
  EXPECT_NE(a->identity.file, 0u);
  ASSERT_EQ(files::ReplaceByRename(Path("a"), Path("c")), 0);
  const auto c = files::Status(Path("c"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->identity, a->identity);
  const files::Handle handle = files::Open(Path("c"), files::kRead);
  ASSERT_NE(handle, files::kNoHandle);
  EXPECT_EQ(files::HandleStatus(handle)->identity, a->identity);
  files::Close(handle);
}

TEST_F(FileSystemTest, ResizeAndPositionedWrites) {
  Put(Path("a"), "0123456789");
  const files::Handle handle = files::Open(Path("a"), files::kRead | files::kWrite);
  ASSERT_NE(handle, files::kNoHandle);
  EXPECT_EQ(files::WriteAt(handle, "ab", 2, 4), 2);
  char two[2] = {};
  EXPECT_EQ(files::ReadAt(handle, two, 2, 8), 2);
  EXPECT_EQ(std::string(two, 2), "89");
  EXPECT_EQ(files::Resize(handle, 6), 0);
  EXPECT_EQ(files::Close(handle), 0);
  EXPECT_EQ(Get(Path("a")), "0123ab");
}

TEST_F(FileSystemTest, FoldersVolumesAndRemoval) {
  const std::string sub = Path("sous-dossier");
  EXPECT_EQ(files::MakeFolder(sub, 0700), 0);
  EXPECT_EQ(files::MakeFolder(sub, 0700), EEXIST);
  EXPECT_EQ(files::Status(sub)->kind, files::Kind::kFolder);
  EXPECT_TRUE(files::MayWrite(sub));
  EXPECT_FALSE(files::ReadOnlyVolume(sub));
  const std::optional<std::uint64_t> free = files::FreeBytes(sub);
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  Put(Path("gone"), "x");
  EXPECT_EQ(files::RemoveFile(Path("gone")), 0);
  EXPECT_EQ(files::RemoveFile(Path("gone")), ENOENT);
}

// Every save of the settings replaces the file (on Windows only the first one
// worked), byte for byte, in a folder whose name is not ASCII.
TEST_F(FileSystemTest, EverySettingsSaveReplacesTheLastOne) {
  const fs::path previousFolder = fs::current_path();
  std::vector<std::string> boxes;
  const ErrorBoxHandler previous = SetErrorBoxHandler(
      [&boxes](const std::string&, const std::string& message) { boxes.push_back(message); });
  ASSERT_EQ(files::MakeFolder(Path("Élodie-か"), 0700), 0);
  const std::string ini = Path("Élodie-か/torakuni.ini");
  KanaGrid grid{};
  FillKanaTexts(grid);
  QuizSettings settings{};
  std::string last;
  for (int save = 0; save < 3; ++save) {
    settings.Aff = 3 + save;
    grid[0][static_cast<std::size_t>(save)].selected = 1;
    EXPECT_EQ(SaveSettings(ini, settings, grid), 0) << "save " << save;
    last = SettingsFileText(settings, grid);
  }
  fs::current_path(previousFolder);
  SetErrorBoxHandler(previous);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(Get(ini), last);
  EXPECT_EQ(last.find("\r\r"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(files::PathOf(Path("Élodie-か")))) {
    names.push_back(files::Utf8Of(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"torakuni.ini"});  // no temporary file left
  QuizSettings loaded{};
  KanaGrid loadedGrid{};
  FillKanaTexts(loadedGrid);
  EXPECT_EQ(LoadSettings(ini, loaded, loadedGrid), 0);
  EXPECT_EQ(loaded.Aff, 5);
  EXPECT_EQ(loaded.NbKanas, 3);
}

// Two writers of one record: the second is refused while the first holds the
// lock, readers share it, and closing the handle frees it.
TEST_F(FileSystemTest, LockFilesKeepWritersApart) {
  const std::string lock = Path("record.lock");
  const files::Handle first = files::LockFile(lock, true);
  ASSERT_NE(first, files::kNoHandle);
  errno = 0;
  EXPECT_EQ(files::LockFile(lock, true), files::kNoHandle);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(files::LockFile(lock, false), files::kNoHandle);
  files::Close(first);
  const files::Handle reader = files::LockFile(lock, false);
  const files::Handle otherReader = files::LockFile(lock, false);
  EXPECT_NE(reader, files::kNoHandle);
  EXPECT_NE(otherReader, files::kNoHandle);
  EXPECT_EQ(files::LockFile(lock, true), files::kNoHandle);
  files::Close(reader);
  files::Close(otherReader);
  const files::Handle again = files::LockFile(lock, true);
  EXPECT_NE(again, files::kNoHandle);
  files::Close(again);
}

// The lock of an open handle, taken and given back as each of a record's
// writes does: two handles share it, an exclusive one waits for neither,
// and an unlocked handle no longer stands in the way. On POSIX the handle
// may be a folder's (the record's writers lock its folder there).
TEST_F(FileSystemTest, LocksOnOpenHandlesComeAndGo) {
  Put(Path("record-lock"), "");
  const bool folders = files::kNativeStyle == files::PathStyle::kPosix;
  const auto open = [&] {
    return folders ? files::Open(files::Utf8Of(folder_), files::kFolder)
                   : files::Open(Path("record-lock"), files::kRead | files::kWrite);
  };
  const files::Handle a = open();
  const files::Handle b = open();
  ASSERT_NE(a, files::kNoHandle);
  ASSERT_NE(b, files::kNoHandle);
  EXPECT_EQ(files::Lock(a, false), 0);
  EXPECT_EQ(files::Lock(b, false), 0) << "two writers share it";
  files::Unlock(b);
  EXPECT_EQ(files::Lock(b, true), EWOULDBLOCK) << "one holds it shared";
  files::Unlock(a);
  EXPECT_EQ(files::Lock(b, true), 0) << "freed by Unlock";
  EXPECT_EQ(files::Lock(a, false), EWOULDBLOCK) << "one holds it alone";
  files::Unlock(b);
  EXPECT_EQ(files::Lock(a, true), 0);
  files::Unlock(a);
  EXPECT_EQ(files::Lock(files::kNoHandle, false), EBADF);
  files::Close(a);
  files::Close(b);
}

// Only a sticky folder that anyone may write to is shared: a fresh private
// folder never is, nor any folder on Windows; the files this process makes
// are its user's.
TEST_F(FileSystemTest, SharedFoldersAndTheCurrentUser) {
  const std::optional<files::Info> own = files::Status(files::Utf8Of(folder_));
  ASSERT_TRUE(own);
  EXPECT_FALSE(files::SharedFolder(*own));
  Put(Path("mine"), "x");
  EXPECT_EQ(files::LinkStatus(Path("mine"))->owner, files::CurrentUser());
  files::Info sticky = *own;
  sticky.mode = 01777;
  files::Info openToAll = *own;
  openToAll.mode = 0777;
  EXPECT_FALSE(files::SharedFolder(openToAll)) << "not sticky";
  if (files::kNativeStyle == files::PathStyle::kPosix) {
    EXPECT_TRUE(files::SharedFolder(sticky));
    const std::optional<files::Info> tmp = files::Status("/tmp");
    if (tmp && (tmp->mode & 01777) == 01777) {
      EXPECT_TRUE(files::SharedFolder(*tmp)) << "/tmp";
    }
  } else {
    EXPECT_FALSE(files::SharedFolder(sticky)) << "Windows has no sticky folders";
  }
}

// The error numbers SQLite keeps from the system are errno values on POSIX
// and GetLastError values on Windows: both come back as errno values.
TEST(SystemErrors, SystemErrorsBecomeErrnoValues) {
  struct Case {
    int system;
    int expected;
  };
#ifdef _WIN32
  // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
  // ERROR_WRITE_PROTECT, ERROR_SHARING_VIOLATION and ERROR_LOCK_VIOLATION (a
  // file in use by another program), ERROR_DISK_FULL.
  const std::vector<Case> cases = {{2, ENOENT}, {3, ENOENT}, {5, EACCES},   {19, EROFS},
                                   {32, EBUSY}, {33, EBUSY}, {112, ENOSPC}, {0, 0}};
#else
  const std::vector<Case> cases = {{ENOENT, ENOENT}, {EACCES, EACCES}, {EROFS, EROFS},
                                   {ENOSPC, ENOSPC}, {ELOOP, ELOOP},   {0, 0}};
#endif
  for (const Case& c : cases) EXPECT_EQ(files::ErrnoOfSystemError(c.system), c.expected) << c.system;
}

TEST(Processes, ThisOneRunsAndAnEndedOneDoesNot) {
  EXPECT_GT(files::CurrentProcess(), 0);
  EXPECT_TRUE(files::ProcessRuns(files::CurrentProcess()));
  EXPECT_FALSE(files::ProcessRuns(0x7FFFFFF0));
}

// The settings beside the program and the voice folder start from it: on
// Windows it was empty.
// The recogniser's library is opened at run time on every system.
TEST(Libraries, OpenedAtRunTimeWithTheirFunctionsOrAReason) {
#ifdef _WIN32
  const char* present = "kernel32.dll";
  const char* function = "GetCurrentProcessId";
#else
  const char* present = "libc.so.6";
  const char* function = "getpid";
#endif
  std::string why;
  void* library = files::OpenLibrary(present, why);
  ASSERT_NE(library, nullptr) << why;
  EXPECT_NE(files::LibraryFunction(library, function), nullptr);
  EXPECT_EQ(files::LibraryFunction(library, "torakuni_no_such_function"), nullptr);
  EXPECT_EQ(files::OpenLibrary("torakuni-no-such-library-0", why), nullptr);
  EXPECT_FALSE(why.empty());
}

#ifdef _WIN32
// A library of the name asked for lying in the current folder, which may be
// anyone's (a download folder, a shared folder), is never loaded: only the
// program's folder and the system's are searched.
TEST(Libraries, NeverTakenFromTheCurrentFolder) {
  const testing::ScratchFolder scratch("torakuni-library");
  ASSERT_FALSE(scratch.path().empty());
  // A loadable image: this test program under a library's name.
  std::error_code error;
  std::filesystem::copy_file(files::PathOf(files::ExecutablePath()),
                             files::PathOf(scratch.Path("torakuni-planted-0.dll")), error);
  ASSERT_FALSE(error) << error.message();
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(files::ChangeFolder(scratch.path()), 0);
  std::string why;
  void* planted = files::OpenLibrary("torakuni-planted-0.dll", why);
  // Loaded by its whole name, the same file is a library all the same.
  void* named = files::OpenLibrary(scratch.Path("torakuni-planted-0.dll"), why);
  std::filesystem::current_path(before);
  EXPECT_EQ(planted, nullptr);
  EXPECT_NE(named, nullptr) << why;
  if (named != nullptr) FreeLibrary(static_cast<HMODULE>(named));  // so the folder can go
}
#endif

TEST(ProgramPlace, ExecutablePathNamesThisTestProgram) {
  const std::string path = files::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(files::PathOf(path).is_absolute()) << path;
  EXPECT_NE(path.find("core_tests"), std::string::npos) << path;
  const std::optional<files::Info> info = files::Status(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, files::Kind::kRegular);
  EXPECT_EQ(RunningExecutablePath(), path);
}

// Sets an environment variable for the length of a test, then puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    const std::u16string name = files::Utf8ToUtf16(name_);
    const std::u16string wide = files::Utf8ToUtf16(value != nullptr ? value : "");
    _wputenv_s(reinterpret_cast<const wchar_t*>(name.c_str()),
               reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
    if (value != nullptr) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

TEST(ProgramPlace, UserConfigFolderFollowsTheSystemsRule) {
#ifdef _WIN32
  const ScopedVariable appData("APPDATA", "C:\\Users\\Élodie\\AppData\\Roaming");
  EXPECT_EQ(files::UserConfigFolder(), "C:/Users/Élodie/AppData/Roaming");
  const ScopedVariable none("APPDATA", nullptr);
  EXPECT_EQ(files::UserConfigFolder(), "");
#else
  const ScopedVariable home("HOME", "/home/élodie");
  {
    const ScopedVariable xdg("XDG_CONFIG_HOME", "/srv/conf");
    EXPECT_EQ(files::UserConfigFolder(), "/srv/conf");
  }
  {
    const ScopedVariable xdg("XDG_CONFIG_HOME", "relatif");
    EXPECT_EQ(files::UserConfigFolder(), "/home/élodie/.config");
  }
  const ScopedVariable noXdg("XDG_CONFIG_HOME", nullptr);
  const ScopedVariable noHome("HOME", nullptr);
  EXPECT_EQ(files::UserConfigFolder(), "");
#endif
}

// The calendar of both zones, before 1970 too (localtime_s refuses those).
TEST(CalendarParts, UtcAndLocalTimesCoverEveryYear) {
  struct Case {
    std::int64_t time;
    int year, month, day, weekday, yearDay;
  };
  const std::vector<Case> cases = {
      {0, 1970, 1, 1, 4, 0},
      {-86400, 1969, 12, 31, 3, 364},
      {951782400 + 3600, 2000, 2, 29, 2, 59},
      {-2208988800, 1900, 1, 1, 1, 0},
      {4102444800 + 86399, 2100, 1, 1, 5, 0},
  };
  for (const Case& c : cases) {
    std::tm parts{};
    ASSERT_TRUE(files::UtcTime(c.time, parts)) << c.time;
    EXPECT_EQ(parts.tm_year + 1900, c.year) << c.time;
    EXPECT_EQ(parts.tm_mon + 1, c.month) << c.time;
    EXPECT_EQ(parts.tm_mday, c.day) << c.time;
    EXPECT_EQ(parts.tm_wday, c.weekday) << c.time;
    EXPECT_EQ(parts.tm_yday, c.yearDay) << c.time;
    std::tm local{};
    ASSERT_TRUE(files::LocalTime(c.time, local)) << c.time;
    // Whatever the zone, within a day of UTC.
    EXPECT_LE(std::abs((local.tm_year - parts.tm_year) * 366 + local.tm_yday - parts.tm_yday), 1)
        << c.time;
  }
}

}  // namespace
}  // namespace torakuni

namespace torakuni {
namespace {

// LocalTime goes through the conversion a test puts in place, and through
// the system's again once it is taken away.
TEST(LocalTimeConversion, LocalTimeFollowsTheConversionInPlace) {
  constexpr std::int64_t kNoonUtc = 1'766'059'200;  // 2025-12-18 12:00 UTC
  std::tm system{};
  ASSERT_TRUE(files::SystemLocalTime(kNoonUtc, system));
  files::SetLocalTimeConversion(&testing::zone_rules::Tokyo);
  std::tm tokyo{};
  const bool converted = files::LocalTime(kNoonUtc, tokyo);
  files::SetLocalTimeConversion(nullptr);
  ASSERT_TRUE(converted);
  EXPECT_EQ(tokyo.tm_hour, 21);
  EXPECT_EQ(tokyo.tm_mday, 18);
  std::tm back{};
  ASSERT_TRUE(files::LocalTime(kNoonUtc, back));
  EXPECT_EQ(back.tm_hour, system.tm_hour);
  EXPECT_EQ(back.tm_mday, system.tm_mday);
}

// The zones' rules that the tests put in place where TZ is not read give the
// local times of the system's zone database, summer time included.
TEST(LocalTimeConversion, TheTestsZoneRulesGiveTheZoneDatabasesTimes) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the zone database they are checked against is read through TZ";
#else
  for (const char* zone : {"UTC", "Europe/Paris", "Asia/Tokyo"}) {
    SCOPED_TRACE(zone);
    if (!testing::ZoneKnown(zone)) GTEST_SKIP() << "no time zone data (Debian package tzdata)";
    const testing::ZoneGuard guard(zone);
    const files::LocalTimeConversion rule = testing::zone_rules::RuleOf(zone);
    ASSERT_NE(rule, nullptr);
    // From late 2023 to early 2028, every three hours and a bit.
    for (std::int64_t t = 1'700'000'000; t < 1'830'000'000; t += 3 * 3600 + 17) {
      std::tm expected{};
      std::tm got{};
      ASSERT_TRUE(files::SystemLocalTime(t, expected));
      ASSERT_TRUE(rule(t, got));
      ASSERT_EQ(std::make_tuple(got.tm_year, got.tm_mon, got.tm_mday, got.tm_hour, got.tm_min,
                                got.tm_sec, got.tm_isdst),
                std::make_tuple(expected.tm_year, expected.tm_mon, expected.tm_mday,
                                expected.tm_hour, expected.tm_min, expected.tm_sec,
                                expected.tm_isdst))
          << "at " << t;
    }
  }
#endif
}

}  // namespace
}  // namespace torakuni
