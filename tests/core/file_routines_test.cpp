// SPDX-License-Identifier: MIT
#include "core/file_routines.h"

#include <gtest/gtest.h>
#include "tests/support/windows_api.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_folder.h"
#include "tests/support/links.h"

namespace torakuni {
namespace {

namespace fs = std::filesystem;

// Paths as POSIX systems write them ('/' alone); Windows' separators are
// checked in PathSeparators.SplitFileNameKeepsEachFoldersSeparator.
TEST(SplitFileName, Parts) {
  // Part 1 is the folder with its final separator, 2 the name without extension, 3 the whole name
  // and 4 the extension with its dot. Other numbers return the path as it came. So "/a/b.c.d"
  // splits into "/a/", "b.c", "b.c.d" and ".d".
  struct Case {
    const char* path;
    std::uint8_t part;
    const char* expected;
  };
  const Case cases[] = {
      {"/opt/tk/torakuni.exe", 1, "/opt/tk/"},
      {"/opt/tk/torakuni.exe", 2, "torakuni"},
      {"/opt/tk/torakuni.exe", 3, "torakuni.exe"},
      {"/opt/tk/torakuni.exe", 4, ".exe"},
      {"/opt/tk/torakuni.exe", 0, "/opt/tk/torakuni.exe"},
      {"/opt/tk/torakuni.exe", 5, "/opt/tk/torakuni.exe"},
      {"/a/b.c.d", 2, "b.c"},       // cut before the last dot only
      {"/a/b.c.d", 4, ".d"},
      {"/a/.ini", 2, ""},           // starts with its only dot
      {"/a/.ini", 4, ".ini"},
      {"/a/.ini", 3, ".ini"},
      {"/a.b/c", 2, ""},            // a dot in a folder is no extension
      {"/a.b/c", 4, ""},
      {"/a.b/c", 1, "/a.b/"},
      {"name.txt", 1, "/"},         // no delimiter: the root
      {"name.txt", 3, "name.txt"},
      {"", 1, "/"},
      {"", 3, ""},
      {"/", 1, "/"},
      {"/", 3, ""},
      {"/a/b/", 1, "/a/b/"},
      {"/a/b/", 3, ""},
      {"rel/x.ini", 1, "rel/"},
      {"/a/b.", 2, "b"},
      {"/a/b.", 4, "."},
  };
  for (const Case& c : cases) {
    // The part is an 8-bit integer, which a stream would print as a character, hence the
    // conversion to int.
    SCOPED_TRACE(::testing::Message() << '"' << c.path << "\" part " << int(c.part));
    // The style is passed explicitly so that these cases give the same result on every platform.
    EXPECT_EQ(SplitFileName(c.path, c.part, files::PathStyle::kPosix), c.expected);
  }
}

TEST(ShowErrorBox, WithoutHandlerWritesToStandardError) {
  // A null handler selects the fallback to standard error. The handler it replaces is kept and put
  // back below, because the setting outlives this test.
  const ErrorBoxHandler previous = SetErrorBoxHandler(nullptr);
  ::testing::internal::CaptureStderr();
  ShowErrorBox("Légende", "Texte du message");
  const std::string written = ::testing::internal::GetCapturedStderr();
  SetErrorBoxHandler(previous);
  EXPECT_NE(written.find("Légende"), std::string::npos);
  EXPECT_NE(written.find("Texte du message"), std::string::npos);
}

TEST(ShowErrorBox, HandlerReceivesCaptionAndMessageAndCanBeSwapped) {
  std::string seen;
  // The lambda holds a reference to the local string, so it must be uninstalled before this test
  // returns.
  const ErrorBoxHandler previous =
      SetErrorBoxHandler([&](const std::string& c, const std::string& m) { seen = c + "|" + m; });
  ShowErrorBox("A", "B");
  EXPECT_EQ(seen, "A|B");
  // Installing a handler hands back the one it replaces. This restores the earlier handler and
  // shows that the lambda was the one in place.
  const ErrorBoxHandler mine = SetErrorBoxHandler(previous);
  EXPECT_TRUE(static_cast<bool>(mine));
}

TEST(ReadablePath, KeepsUtf8AndEscapesEverythingElse) {
  struct Case {
    std::string path;
    std::string shown;
  };
  // Valid UTF-8 stays as it is; each byte outside a valid sequence, and each control character
  // including DEL, becomes \x and two capital hex digits. Only the offending byte is escaped: in
  // "\xC3(" the bracket is kept. Overlong forms, surrogates and values past the Unicode limit
  // count as invalid even though their bytes look well formed.
  const Case cases[] = {
      {"/home/léa/torakuni.ini", "/home/léa/torakuni.ini"},
      {"/opt/かな/😀", "/opt/かな/😀"},
      {"/tmp/caf\xE9/torakuni.ini", "/tmp/caf\\xE9/torakuni.ini"},  // Latin-1 folder name
      {"/a/\xC3", "/a/\\xC3"},                                     // cut sequence
      {"/a/\xC3(", "/a/\\xC3("},                                   // bad continuation
      {"/a/\xC0\xAF", "/a/\\xC0\\xAF"},                            // overlong '/'
      {"/a/\xED\xA0\x80", "/a/\\xED\\xA0\\x80"},                   // surrogate
      {"/a/\xF4\x90\x80\x80", "/a/\\xF4\\x90\\x80\\x80"},          // past U+10FFFF
      {"/a/\xFF\xFE", "/a/\\xFF\\xFE"},
      {"/a/line\nbreak\t\x7F", "/a/line\\x0Abreak\\x09\\x7F"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadablePath(c.path), c.shown) << c.shown;
}

TEST(RunningExecutablePath, IsTheAbsolutePathOfThisProgram) {
  const std::string path = RunningExecutablePath();
  ASSERT_FALSE(path.empty());
#ifdef _WIN32
  // The system's other account of it: the process's image, not the module's.
  wchar_t image[32768];
  // The length goes in as the buffer's capacity and comes back as the number of characters
  // written, without the terminator. That is why the string below is built from it.
  DWORD length = 32768;
  ASSERT_TRUE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, image, &length));
  EXPECT_TRUE(files::PathOf(path).is_absolute()) << path;
  EXPECT_EQ(std::filesystem::canonical(files::PathOf(path)),
            std::filesystem::canonical(std::filesystem::path(std::wstring(image, length))));
#else
  EXPECT_EQ(path.front(), '/');
  // Both sides are made canonical, so links on the way to the program cannot make equal files look
  // different.
  EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical("/proc/self/exe"));
#endif
}

TEST(SystemErrorText, SaysTheCauseInFrench) {
  EXPECT_EQ(SystemErrorText(EACCES), "permission refusée");
  EXPECT_EQ(SystemErrorText(EROFS), "système de fichiers en lecture seule");
  EXPECT_EQ(SystemErrorText(ENOSPC), "plus de place sur le disque");
  EXPECT_EQ(SystemErrorText(ENOTDIR), "un élément du chemin n'est pas un répertoire");
  EXPECT_EQ(SystemErrorText(EBUSY), "fichier utilisé par un autre programme");
  // A code without a French text of its own falls back to its number, so the user still has
  // something to report.
  EXPECT_EQ(SystemErrorText(4242), "erreur système 4242");
}

using FileRoutines = testing::TempFolderTest;

TEST_F(FileRoutines, MessagesShowPathsThatAreNotUtf8Readably) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: Windows names are UTF-16, so no name there is other than UTF-8";
#endif
  // 0xE9 is "é" in Latin-1, but followed by a slash it is not valid UTF-8.
  const std::string folder = Path("caf\xE9");
  // The folder must not exist yet: this call has to fail and raise the first box. It is made just
  // afterwards, so that the second box comes from the file and not from its folder.
  EXPECT_FALSE(SetCurrentDirFromPath(folder + "/x.ini"));
  ASSERT_EQ(files::MakeFolder(folder, 0755), 0);
  ASSERT_EQ(files::MakeFolder(folder + "/locked.ini", 0755), 0);  // a folder: cannot be opened as a file
  EXPECT_EQ(OpenCheckedFile(folder + "/locked.ini", 2, "C"), kInvalidHandle);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].second, Path("caf\\xE9/") + " n'est pas un répertoire valide !");
  EXPECT_EQ(boxes_[1].second, "Impossible de créer le fichier " + Path("caf\\xE9/locked.ini") + "!");
}

TEST_F(FileRoutines, ReadFileStartReadsNoMoreThanAsked) {
  WriteFile(Path("f"), "0123456789");
  std::string text;
  // Each read replaces the text instead of adding to it. Asking for more than the file holds is no
  // error, and a failure returns the errno value and leaves the text empty, not holding the
  // previous read.
  EXPECT_EQ(ReadFileStart(Path("f"), 4, text), 0);
  EXPECT_EQ(text, "0123");
  EXPECT_EQ(ReadFileStart(Path("f"), 100, text), 0);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(ReadFileStart(Path("missing"), 100, text), ENOENT);
  EXPECT_EQ(text, "");
}

// Each link of a chain is read from the folder that holds it, as the system
// does, never from the current folder.
TEST_F(FileRoutines, ALinksRelativeTargetIsReadFromTheLinksOwnFolder) {
  // A name found nowhere but here, so that a wrong turn from "/" meets nothing.
  const std::string farm = fs::path(folder_).filename().string() + "-farm";
  // The order matters, as create_directory makes one level only and the farm must exist before its
  // "real" folder.
  for (const std::string& folder : {std::string("home"), farm, farm + "/real"})
    fs::create_directory(files::PathOf(Path(folder)));
  WriteFile(Path(farm + "/real/f.ini"), "x");
  // This link is made before the one it points to, which is allowed because a link's target need
  // not exist. It is followed from "home" to the farm's f.ini, whose own target "real/f.ini" is
  // then read from the farm, ending at real/f.ini inside it.
  TORAKUNI_MAKE_LINK("../" + farm + "/f.ini", Path("home/one-hop.ini"));
  TORAKUNI_MAKE_LINK("real/f.ini", Path(farm + "/f.ini"));
  TORAKUNI_MAKE_LINK(Path(farm + "/f.ini"), Path("home/absolute.ini"));
  TORAKUNI_MAKE_LINK("../" + farm + "/missing.ini", Path("home/dangling.ini"));
  const struct {
    std::string link;
    std::string leadsTo;
  } cases[] = {
      {farm + "/f.ini", farm + "/real/f.ini"},
      {"home/one-hop.ini", farm + "/real/f.ini"},  // two links in two folders
      {"home/absolute.ini", farm + "/real/f.ini"},
      {"home/dangling.ini", farm + "/missing.ini"},  // a file still to be made
      {farm + "/real/f.ini", farm + "/real/f.ini"},
  };
  // Two starting folders expose any use of the current one. From the farm's "real" folder, for
  // instance, "real/f.ini" would wrongly become real/real/f.ini.
  for (const std::string& current : {std::string("/"), Path(farm + "/real")}) {
    ASSERT_EQ(files::ChangeFolder(current), 0);
    for (const auto& c : cases) {
      const std::optional<std::string> target = FollowProtectedLinks(Path(c.link));
      ASSERT_TRUE(target.has_value()) << c.link;
      // A followed path may still contain "home/..", so both sides are normalised as text. This
      // does not touch the disk, and so also works for the target that does not exist.
      EXPECT_EQ(files::PathOf(*target).lexically_normal(), files::PathOf(Path(c.leadsTo)).lexically_normal())
          << c.link << " from " << current;
    }
  }
}

TEST_F(FileRoutines, SetCurrentDirFromPathChangesTheDirectoryAndKeepsIt) {
  // Only the folder part has to exist; whatever.ini is never created.
  ASSERT_TRUE(SetCurrentDirFromPath(Path("whatever.ini")));
  EXPECT_EQ(CurrentDir(), folder_);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FileRoutines, SetCurrentDirFromPathReportsABadFolder) {
  WriteFile(Path("file"), "x");
  // Neither the bad folder's parent nor any folder on the way to it.
  ASSERT_EQ(files::MakeFolder(Path("elsewhere"), 0755), 0);
  // A folder can be bad in two ways: absent, or present but a regular file.
  const std::string bad[] = {Path("missing/x.ini"), Path("file/x.ini")};
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    // Each round starts again from a folder unrelated to the bad path, so even a partial change of
    // directory would show.
    ASSERT_EQ(files::ChangeFolder(Path("elsewhere")), 0);
    const std::string before = CurrentDir();
    // The fixture collects the boxes of the whole test, so the list is emptied before each round
    // is counted.
    boxes_.clear();
    EXPECT_FALSE(SetCurrentDirFromPath(path));
    EXPECT_EQ(CurrentDir(), before);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, "SetCurrentDirFromPath");
    EXPECT_EQ(boxes_[0].second,
              SplitFileName(path, 1) + " n'est pas un répertoire valide !");
  }
}

TEST_F(FileRoutines, CreateModeEmptiesAnExistingFileAndOpensItReadWrite) {
  const std::string path = Path("data.ini");
  // The file starts out large, so the size of 0 checked below can come only from emptying it.
  WriteFile(path, std::string(100000, 'x'));
  const FileHandle handle = OpenCheckedFile(path, 2, "Légende");
  ASSERT_NE(handle, kInvalidHandle);
  EXPECT_EQ(CurrentDir(), folder_);
  const std::optional<files::Info> info = files::HandleStatus(handle);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->size, 0);
  EXPECT_EQ(files::Write(handle, "ab", 2), 2);
  char back[2] = {};
  // Reading back through the same handle shows it is open both ways. The offset is given
  // explicitly, so the position left by the write does not matter.
  EXPECT_EQ(files::ReadAt(handle, back, 2, 0), 2);
  EXPECT_EQ(std::string(back, 2), "ab");
  CloseFileHandle(handle);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FileRoutines, CreateModeCreatesAMissingFile) {
  const FileHandle handle = OpenCheckedFile(Path("new.ini"), 2, "");
  ASSERT_NE(handle, kInvalidHandle);
  CloseFileHandle(handle);
  EXPECT_EQ(ReadFile(Path("new.ini")), "");
}

TEST_F(FileRoutines, OtherModesOpenAnExistingFileUntouched) {
  WriteFile(Path("keep.ini"), "content");
  // Only mode 2 creates and empties. Every other value tried here, even 255, opens what exists and
  // must leave its content alone.
  for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{255}}) {
    const FileHandle handle = OpenCheckedFile(Path("keep.ini"), mode, "C");
    ASSERT_NE(handle, kInvalidHandle);
    CloseFileHandle(handle);
    EXPECT_EQ(ReadFile(Path("keep.ini")), "content");
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FileRoutines, FailuresNameTheFullPathWhenACaptionIsGiven) {
  ASSERT_EQ(files::MakeFolder(Path("folder"), 0755), 0);
  WriteFile(Path("locked.ini"), "old");
  // No write bit for anyone; on Windows, the read-only attribute.
  fs::permissions(files::PathOf(Path("locked.ini")),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The cases below depend on this protection having taken effect, so it is confirmed first.
  ASSERT_TRUE(files::Status(Path("locked.ini"))->writeProtected);
  struct Case {
    std::string path;
    std::uint8_t mode;
    std::string message;
  };
  // The wording follows the mode: "créer" for 2 and "ouvrir" for the others. A folder given as the
  // file fails in mode 2 as well.
  const Case cases[] = {
      {Path("missing.ini"), 0, "Impossible d'ouvrir le fichier " + Path("missing.ini") + "!"},
      {Path("missing.ini"), 1, "Impossible d'ouvrir le fichier " + Path("missing.ini") + "!"},
      {Path("missing.ini"), 3, "Impossible d'ouvrir le fichier " + Path("missing.ini") + "!"},
      {Path("folder"), 2, "Impossible de créer le fichier " + Path("folder") + "!"},
      // Write-protected: refused even when running as root.
      {Path("locked.ini"), 2, "Impossible de créer le fichier " + Path("locked.ini") + "!"},
      {Path("locked.ini"), 0, "Impossible d'ouvrir le fichier " + Path("locked.ini") + "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes_.clear();
    // Each failure is run twice. With a caption it raises exactly one box under that caption; with
    // an empty caption it returns the same invalid handle silently.
    EXPECT_EQ(OpenCheckedFile(c.path, c.mode, "Sauvegarde"), kInvalidHandle);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, "Sauvegarde");
    EXPECT_EQ(boxes_[0].second, c.message);
    EXPECT_EQ(CurrentDir(), folder_);  // the directory change stays
    boxes_.clear();
    EXPECT_EQ(OpenCheckedFile(c.path, c.mode, ""), kInvalidHandle);
    EXPECT_TRUE(boxes_.empty());
  }
  // Mode 2 was tried on this file too, so the refusal must come before anything is emptied.
  EXPECT_EQ(ReadFile(Path("locked.ini")), "old");
}

TEST_F(FileRoutines, BadFolderShowsOnlyTheDirectoryBoxEvenWithoutCaption) {
  for (const std::string caption : {"", "Sauvegarde"}) {
    boxes_.clear();
    // The change of directory comes first and reports its own failure under its own caption. The
    // open is then given up without a second box, and the empty caption silences only the open's
    // message.
    EXPECT_EQ(OpenCheckedFile(Path("missing/x.ini"), 2, caption), kInvalidHandle);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, "SetCurrentDirFromPath");
    EXPECT_EQ(boxes_[0].second, Path("missing/") + " n'est pas un répertoire valide !");
  }
  // Create mode makes files, not the folders leading to them.
  EXPECT_FALSE(fs::exists(files::PathOf(Path("missing"))));
}

TEST_F(FileRoutines, CloseFileHandleIgnoresTheInvalidHandle) {
  // Closing the invalid handle must do nothing, so callers may close the result of a failed open
  // without testing it.
  CloseFileHandle(kInvalidHandle);
  const FileHandle handle = OpenCheckedFile(Path("c.ini"), 2, "");
  ASSERT_NE(handle, kInvalidHandle);
  CloseFileHandle(handle);
  // The status is asked for straight after the close, before another open could be given the same
  // handle value.
  EXPECT_FALSE(files::HandleStatus(handle).has_value());  // really closed
}

}  // namespace
}  // namespace torakuni
