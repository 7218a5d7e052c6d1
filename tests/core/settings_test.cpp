// SPDX-License-Identifier: MIT
#include "core/settings.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/ini_file.h"
#include "core/settings_detail.h"
#ifndef _WIN32
#include "other_user.h"
#endif
#include "save_faults.h"
#include "temp_folder.h"
#include "tests/support/links.h"

namespace torakuni {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives a grid with the kana texts in place and nothing selected, so each test sets just the
// selections it is about.
KanaGrid FilledGrid() {
  KanaGrid grid;
  FillKanaTexts(grid);
  return grid;
}

using HookGuard = testing::SaveHookGuard;

// The rule is textual and the paths need not exist. The last dot after the last slash starts the
// extension: /a/b.c.d becomes /a/b.c.ini, while the dot in /opt/tk.d is passed over and .ini is
// appended to the name. A leading dot counts as well, so /a/.hidden loses its whole name and gives
// /a/.ini.
TEST(SettingsPathFor, ReplacesOrAppendsTheExtension) {
  struct Case {
    const char* exe;
    const char* ini;
  };
  const Case cases[] = {
      {"/opt/tk/torakuni.exe", "/opt/tk/torakuni.ini"},
      {"/opt/tk/torakuni", "/opt/tk/torakuni.ini"},
      {"/opt/tk.d/torakuni", "/opt/tk.d/torakuni.ini"},  // a dot in a folder is no extension
      {"/a/b.c.d", "/a/b.c.ini"},
      {"torakuni", "torakuni.ini"},
      {"./torakuni", "./torakuni.ini"},
      {"/a/.hidden", "/a/.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsPathFor(c.exe), c.ini) << c.exe;
}

// Fixture for saving and loading in a temporary folder. The base class supplies the folder
// (folder_), the path and file helpers, and boxes_, the messages shown during the test, each as a
// title and a text. Many tests check that boxes_ stays empty, because several failures are
// reported by the return code alone.
class Settings : public testing::TempFolderTest {
 protected:
  // A settings block with values both inside and outside their code lists.
  static QuizSettings Sample() {
    // NbKanas is not set here, since a load counts the selected cells afresh. The other values
    // must come back from a load unchanged, even those outside their lists, so a loader that
    // clamped or replaced them would fail the round trip.
    QuizSettings s;
    s.Alphabet = kKatakana;
    s.Sens = kRoumajiToKana;
    s.Aff = 1;
    s.Police = 25;
    s.Mode = kTimedExamMode;
    s.Niveau = -7;
    return s;
  }

  // Loads into the two members and does not reset them first. A test that loads a second time
  // refills the grid beforehand, so that selections from the earlier load cannot pass for new
  // ones.
  int Load(const std::string& path) { return LoadSettings(path, loaded_, loadedGrid_); }
  std::string Ini() const { return Path("torakuni.ini"); }

  QuizSettings loaded_;
  // Starts with the texts filled in, because the default selection depends on which cells hold
  // one.
  KanaGrid loadedGrid_ = FilledGrid();
};

// A missing file returns -1 and selects the 104 cells that have a text. That differs from an
// existing but empty file, which returns 0 with the same defaults and no cell selected.
TEST_F(Settings, NoFileAppliesTheDefaultsAndCreatesNothing) {
  loadedGrid_[0][5].selected = 0;  // an empty cell stays as it was
  EXPECT_EQ(Load(Ini()), -1);
  QuizSettings expected;
  expected.Alphabet = 72;
  expected.Sens = 11;
  expected.Aff = 5;
  expected.NbKanas = 104;
  expected.Police = 20;
  expected.Mode = 30;
  expected.Niveau = 6;
  EXPECT_EQ(loaded_, expected);
  EXPECT_EQ(CountSelected(loadedGrid_), 104);
  EXPECT_EQ(CountEligible(loadedGrid_), 104);
  // Loading must not leave a file behind: defaults reach the disk through a save.
  EXPECT_FALSE(fs::exists(files::PathOf(Ini())));
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_TRUE(boxes_.empty());

  // A folder where the file should be is no file either.
  ASSERT_EQ(files::MakeFolder(Path("dir.ini"), 0755), 0);
  EXPECT_EQ(Load(Path("dir.ini")), -1);
}

TEST_F(Settings, SaveThenLoadGivesTheSameSettingsAndSelection) {
  KanaGrid grid = FilledGrid();
  grid[0][0].selected = 1;
  grid[3][2].selected = 1;
  grid[15][7].selected = 1;
  grid[9][4].selected = 1;
  QuizSettings saved = Sample();
  saved.NbKanas = 999;  // not stored: recounted on load
  ASSERT_EQ(SaveSettings(Ini(), saved, grid), 0);
  // The file must match SettingsFileText byte for byte, so later tests can use that function to
  // state the expected content.
  EXPECT_EQ(ReadFile(Ini()), SettingsFileText(saved, grid));
  // A save leaves the process in the folder of the saved file. Callers that use relative paths
  // afterwards have to allow for this.
  EXPECT_EQ(CurrentDir(), folder_);

  EXPECT_EQ(Load(Ini()), 0);
  // Four cells were selected above, so the count after loading is 4 and the 999 has no effect.
  saved.NbKanas = 4;
  EXPECT_EQ(loaded_, saved);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) EXPECT_EQ(CellAt(loadedGrid_, r, c).selected, CellAt(grid, r, c).selected);

  // Deselecting a cell removes its key.
  grid[0][0].selected = 0;
  // The file is rewritten as a whole, not merged with the old one, so the key of a deselected cell
  // disappears.
  ASSERT_EQ(SaveSettings(Ini(), saved, grid), 0);
  EXPECT_EQ(ReadFile(Ini()).find("Table0000"), std::string::npos);
  loadedGrid_ = FilledGrid();
  EXPECT_EQ(Load(Ini()), 0);
  EXPECT_EQ(loadedGrid_[0][0].selected, 0);
  EXPECT_EQ(loaded_.NbKanas, 3);
  EXPECT_EQ(FolderEntries().size(), 1u);  // no temporary file left
}

// Pins the exact format: CRLF line ends, this order of the parameters, no NbKanas line, then one
// key per selected cell. A key is Table, two digits for the row and two for the column, so row 1,
// column 5 is Table0105, and its value is the text of the cell.
TEST_F(Settings, OnlyRowOneSelectedGivesExactlyThisText) {
  KanaGrid grid = FilledGrid();
  for (KanaCell& cell : grid[1]) cell.selected = 1;
  QuizSettings s;
  s.Alphabet = 72;
  s.Mode = 30;
  s.Aff = 5;
  s.Niveau = 6;
  s.Police = 20;
  s.Sens = 11;
  s.NbKanas = 8;
  const std::string expected =
      "[Param]\r\nAlphabet=72\r\nMode=30\r\nAff=5\r\nNiveau=6\r\nPolice=20\r\nSens=11\r\n"
      "Table0100=ka\r\nTable0101=ki\r\nTable0102=ku\r\nTable0103=ke\r\nTable0104=ko\r\n"
      "Table0105=kya\r\nTable0106=kyu\r\nTable0107=kyo\r\n";
  EXPECT_EQ(SettingsFileText(s, grid), expected);
  ASSERT_EQ(SaveSettings(Ini(), s, grid), 0);
  EXPECT_EQ(ReadFile(Ini()), expected);
}

// The loader accepts whatever it finds: each of these files returns 0 without a message, and a
// value it cannot use falls back to its own default without affecting the others.
TEST_F(Settings, HandEditedFiles) {
  struct Case {
    const char* name;
    std::string content;
    QuizSettings expected;  // NbKanas included
    std::vector<std::pair<int, int>> selected;
  };
  // In field order: Alphabet, Sens, Aff, NbKanas, Police, Mode, Niveau. NbKanas is 0 because a
  // file without table keys selects nothing.
  const QuizSettings defaults{72, 11, 5, 0, 20, 30, 6};
  // Returns a changed copy of the defaults, so each case states just the fields that differ from
  // them.
  auto with = [&](auto change) {
    QuizSettings s = defaults;
    change(s);
    return s;
  };
  const std::string tenMegabytes(10 * 1024 * 1024, 'z');
  // The s suffix on the junk bytes keeps the zero byte and what follows it; a plain literal would
  // end there. In the case cut by the size bound, the text before Alphabet takes 10 + (bound - 22)
  // + 2 = bound - 10 bytes, so the bound falls right after "Alphabet=7". A loader that read the
  // cut line would set 7; the expected result is the default 72. The smallest int is written as
  // -2147483647 - 1 because 2147483648 does not fit an int. Aff overflows and takes its default,
  // 5.
  const Case cases[] = {
      {"empty file", "", defaults, {}},
      {"junk bytes", "\x01\xff\x00[\x80=\x7f]\r\r\n=="s, defaults, {}},
      {"missing section", "Alphabet=75\nTable0000=a\n", defaults, {}},
      {"other letter case",
       "[pArAm]\nALPHABET=75\nmode=31\nTABLE0302=x\ntable1507=pyo\n",
       with([](QuizSettings& s) { s.Alphabet = 75; s.Mode = 31; s.NbKanas = 2; }),
       {{3, 2}, {15, 7}}},
      {"any non-empty value selects",
       "[Param]\nTable0302=not tsu\nTable0000=\nTable0001\n",
       with([](QuizSettings& s) { s.NbKanas = 1; }), {{3, 2}}},
      {"unreadable integers take their defaults",
       "[Param]\nAff=five\nPolice=25\nSens=\nMode=0x1F\n",
       with([](QuizSettings& s) { s.Police = 25; s.Mode = 31; }), {}},
      {"key of an empty cell",
       "[Param]\nTable0005=x\nTable1007=y\n",
       with([](QuizSettings& s) { s.NbKanas = 2; }), {{0, 5}, {10, 7}}},
      {"ten megabyte line: what stands past the first mebibyte is not read",
       "[Param]\nSens=10\nAff=" + tenMegabytes + "\nTable0100=" + tenMegabytes + "\nMode=31\n",
       with([](QuizSettings& s) { s.Sens = 10; }), {}},
      {"a line cut by the size bound is dropped, not read truncated",
       "[Param]\r\n;" + std::string(kMaxSettingsFileBytes - 22, 'c') + "\r\nAlphabet=75\r\n",
       defaults, {}},
      {"out of range", "[Param]\nAff=99999999999\nNiveau=-2147483648\n",
       with([](QuizSettings& s) { s.Niveau = -2147483647 - 1; }), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Ini(), c.content);
    // Both targets are reset for each case, so a value left by the previous one cannot hide a
    // setting that was not applied.
    loadedGrid_ = FilledGrid();
    loaded_ = QuizSettings{};
    EXPECT_EQ(Load(Ini()), 0);
    EXPECT_EQ(loaded_, c.expected);
    // The whole grid is compared, which also catches cells selected by mistake, not just those
    // that are missing.
    KanaGrid expectedGrid = FilledGrid();
    for (auto [r, c2] : c.selected) CellAt(expectedGrid, r, c2).selected = 1;
    for (int r = 0; r < kRows; ++r)
      for (int col = 0; col < kCols; ++col)
        EXPECT_EQ(CellAt(loadedGrid_, r, col).selected, CellAt(expectedGrid, r, col).selected) << r << "," << col;
  }
  EXPECT_TRUE(boxes_.empty());
}

// The saved value is the text of the cell, which is empty here, and the loader takes an empty
// value as not selected. The selection therefore survives the save as a key but not the following
// load.
TEST_F(Settings, SelectedEmptyCellIsSavedEmptyAndDropsOnTheNextLoad) {
  WriteFile(Ini(), "[Param]\nTable0005=x\n");
  ASSERT_EQ(Load(Ini()), 0);
  EXPECT_EQ(loaded_.NbKanas, 1);
  ASSERT_EQ(SaveSettings(Ini(), loaded_, loadedGrid_), 0);
  // The line ends on both sides make this match the complete line, with nothing after the equals
  // sign.
  EXPECT_NE(ReadFile(Ini()).find("\r\nTable0005=\r\n"), std::string::npos);
  loadedGrid_ = FilledGrid();
  ASSERT_EQ(Load(Ini()), 0);
  EXPECT_EQ(loaded_.NbKanas, 0);
  EXPECT_EQ(loadedGrid_[0][5].selected, 0);
}

TEST_F(Settings, SaveKeepsTheModeOfTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and the umask (a replaced file's rights on "
                  "Windows come from its folder)";
#else
  WriteFile(Ini(), "old");
  // 0600 differs from the 0644 a new file gets below. The save puts a new file in place of the old
  // one, so the mode has to be carried over on purpose; otherwise a private file would become
  // readable to others.
  ASSERT_EQ(::chmod(Ini().c_str(), 0600), 0);
  ASSERT_EQ(SaveSettings(Ini(), Sample(), FilledGrid()), 0);
  struct stat info {};
  ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // The umask belongs to the whole process, so it is set to a known value for this save and put
  // back afterwards. A new file gets 0666 without the bits of 022, which is 0644.
  const mode_t mask = ::umask(022);
  ASSERT_EQ(SaveSettings(Path("fresh.ini"), Sample(), FilledGrid()), 0);
  ::umask(mask);
  ASSERT_EQ(::stat(Path("fresh.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
#endif
}

// A folder that does not exist gives -2 and one message naming it, with its trailing slash. The
// save must not create the folder.
TEST_F(Settings, SaveIntoABadFolderShowsTheDirectoryBox) {
  EXPECT_EQ(SaveSettings(Path("missing/x.ini"), Sample(), FilledGrid()), -2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].first, "SetCurrentDirFromPath");
  EXPECT_EQ(boxes_[0].second, Path("missing/") + " n'est pas un répertoire valide !");
  EXPECT_FALSE(fs::exists(files::PathOf(Path("missing"))));
}

TEST_F(Settings, SaveOverAWriteProtectedFileChangesNothing) {
  const std::string old = "[Param]\r\nAlphabet=77\r\n";
  WriteFile(Ini(), old);
  // No write bit for anyone, refused even for root; the read-only attribute on Windows.
  fs::permissions(files::PathOf(Ini()),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Checks the precondition: if the file did not count as write-protected, the refusal below would
  // prove nothing.
  ASSERT_TRUE(files::Status(Ini())->writeProtected);
  // Renaming over a file needs rights on the folder, not on the file, so a save by replacement
  // would succeed here unless it looked at the protection first. The refusal is -2 without a
  // message, unlike the missing folder.
  EXPECT_EQ(SaveSettings(Ini(), Sample(), FilledGrid()), -2);
  EXPECT_EQ(ReadFile(Ini()), old);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(FolderEntries().size(), 1u);

  ASSERT_EQ(files::MakeFolder(Path("sub.ini"), 0755), 0);  // a folder in the file's place
  EXPECT_EQ(SaveSettings(Path("sub.ini"), Sample(), FilledGrid()), -2);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Settings, SaveInAFolderThatRefusesNewFilesWritesTheFileInPlace) {
  // The old content is longer than the new text. If the in-place write did not shorten the file, a
  // tail of semicolons would remain and the comparison below would fail.
  const std::string old = "[Param]\r\nMode=32\r\n" + std::string(4000, ';');
  WriteFile(Ini(), old);
  {
    HookGuard guard;
    // Fails as creating a file in a closed folder does: -1 with errno set to EACCES. The save then
    // has to fall back to writing the existing file directly.
    guard.hooks.createTemporary = [](const char*, mode_t) {
      errno = EACCES;
      return -1;
    };
    EXPECT_EQ(SaveSettings(Ini(), Sample(), FilledGrid()), 0);
  }
  EXPECT_EQ(ReadFile(Ini()), SettingsFileText(Sample(), FilledGrid()));
  EXPECT_TRUE(boxes_.empty());
}

// A folder closed to the user (root passes folder permissions, so as root
// the user is nobody, owning the file): the file is written in place; a
// file that does not exist cannot be made there: nothing, no message.
TEST_F(Settings, SaveInAFolderClosedToTheUserWritesTheFileInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it closes the folder through its permission bits and saves as "
                  "another user (fork, setuid)";
#else
  const std::string old = "[Param]\r\nMode=32\r\n" + std::string(4000, ';');
  WriteFile(Ini(), old);
  // As root the child process runs as another user, who must own the file to be able to write it
  // once the folder is closed.
  if (testing::RunningAsRoot()) {
    ASSERT_EQ(::chown(Ini().c_str(), testing::kOtherUser, testing::kOtherGroup), 0);
  }
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  // The saves run in a child process, so changes to boxes_ there are not seen by this one. The two
  // return codes and the number of messages are sent back as text instead.
  const testing::ChildResult closed = testing::RunAsUnprivileged([&](int out) {
    const int inPlace = SaveSettings(Ini(), Sample(), FilledGrid());
    const int created = SaveSettings(Path("new.ini"), Sample(), FilledGrid());
    testing::Say(out, std::to_string(inPlace) + " " + std::to_string(created) + " " +
                          std::to_string(boxes_.size()) + " boxes");
    return 0;
  });
  // Opened again before the checks, so that the folder can be cleaned up whatever they find.
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.text, "0 -2 0 boxes");
  EXPECT_EQ(ReadFile(Ini()), SettingsFileText(Sample(), FilledGrid()));
  EXPECT_EQ(FolderEntries().size(), 1u);
#endif
}

// A write that fails midway throws SettingsWriteError, whereas a target refused beforehand returns
// -2. For each fault the old file must stay whole and the temporary file must be gone.
TEST_F(Settings, FailedWriteLeavesTheOldFileAndRaises) {
  const std::string old = "[Param]\r\nAlphabet=75\r\nTable0000=a\r\n";
  for (const testing::SaveFault& fault : testing::SaveFaults()) {
    SCOPED_TRACE(fault.name);
    WriteFile(Ini(), old);
    HookGuard guard;
    fault.breakIt(guard.hooks);
    // Caught by hand rather than with a throw macro, because the message has to name the path as
    // well.
    try {
      SaveSettings(Ini(), Sample(), FilledGrid());
      ADD_FAILURE() << "no error raised";
    } catch (const SettingsWriteError& error) {
      EXPECT_EQ(std::string(error.what()), "Impossible d'écrire dans " + Ini());
    }
    EXPECT_EQ(ReadFile(Ini()), old);
    EXPECT_EQ(FolderEntries().size(), 1u);
  }
  EXPECT_TRUE(boxes_.empty());
}

// The save has to follow the link before it replaces anything. Renaming onto the link itself would
// turn it into a plain file and leave the real settings stale.
TEST_F(Settings, SaveThroughASymlinkKeepsTheLink) {
  ASSERT_EQ(files::MakeFolder(Path("real"), 0755), 0);
  WriteFile(Path("real/settings.ini"), "old");
  TORAKUNI_MAKE_LINK("real/settings.ini", Ini());  // relative link
  KanaGrid grid = FilledGrid();
  grid[2][1].selected = 1;
  ASSERT_EQ(SaveSettings(Ini(), Sample(), grid), 0);
  EXPECT_TRUE(fs::is_symlink(files::PathOf(Ini())));
  EXPECT_EQ(fs::read_symlink(files::PathOf(Ini())), files::PathOf("real/settings.ini"));
  EXPECT_EQ(ReadFile(Path("real/settings.ini")), SettingsFileText(Sample(), grid));
  // Counts the entries beside the real file: a temporary file left there would make it 2.
  std::size_t inReal = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(files::PathOf(Path("real")))) ++inReal;
  EXPECT_EQ(inReal, 1u);

  // A link to a file that does not exist yet creates that file.
  TORAKUNI_MAKE_LINK(Path("real/later.ini"), Path("dangling.ini"));
  ASSERT_EQ(SaveSettings(Path("dangling.ini"), Sample(), grid), 0);
  EXPECT_TRUE(fs::is_symlink(files::PathOf(Path("dangling.ini"))));
  EXPECT_EQ(ReadFile(Path("real/later.ini")), SettingsFileText(Sample(), grid));
}

// Settings kept behind relative links in other folders (a link farm): the save
// replaces the file the chain leads to, each link read from its own folder, and
// leaves every link as it was.
TEST_F(Settings, SaveThroughRelativeLinksInOtherFoldersReachesTheFileTheyName) {
  // A name found nowhere but here, so that a wrong turn meets nothing.
  const std::string farm = files::Utf8Of(files::PathOf(folder_).filename()) + "-farm";
  for (const std::string& folder : {"home"s, farm, farm + "/real"}) {
    fs::create_directory(files::PathOf(Path(folder)));
  }
  WriteFile(Path(farm + "/real/torakuni.ini"), "old");
  TORAKUNI_MAKE_LINK("../" + farm + "/torakuni.ini", Path("home/torakuni.ini"));
  TORAKUNI_MAKE_LINK("real/torakuni.ini", Path(farm + "/torakuni.ini"));
  // Moves away from the test folder, so that a link wrongly read from the current folder leads
  // nowhere instead of working by luck.
  ASSERT_EQ(files::ChangeFolder("/"), 0);
  KanaGrid grid = FilledGrid();
  grid[2][1].selected = 1;
  ASSERT_EQ(SaveSettings(Path("home/torakuni.ini"), Sample(), grid), 0);
  EXPECT_EQ(ReadFile(Path(farm + "/real/torakuni.ini")), SettingsFileText(Sample(), grid));
  EXPECT_EQ(fs::read_symlink(files::PathOf(Path("home/torakuni.ini"))),
            files::PathOf("../" + farm + "/torakuni.ini"));
  EXPECT_EQ(fs::read_symlink(files::PathOf(Path(farm + "/torakuni.ini"))),
            files::PathOf("real/torakuni.ini"));
  // Reading the second link from home would lead to home/real. symlink_status does not follow
  // links, so even a dangling one there would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(files::PathOf(Path("home/real")))));
  // The save has changed the current folder, so it is moved away again before the load is tested
  // on the same chain.
  ASSERT_EQ(files::ChangeFolder("/"), 0);
  ASSERT_EQ(Load(Path("home/torakuni.ini")), 0);
  EXPECT_EQ(loaded_.Alphabet, Sample().Alphabet);
  EXPECT_EQ(loadedGrid_[2][1].selected, 1);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Settings, InterruptedSaveLeavesTheOldFileAndTheNextSaveWorks) {
  const std::string old = "[Param]\r\nAlphabet=77\r\nTable0000=a\r\n";
  WriteFile(Ini(), old);
  std::string leftover;
  {
    HookGuard guard;
    // Returning false stops the save after the temporary file is written and before it is renamed,
    // the state a crash at that point would leave.
    guard.hooks.beforeRename = [&](const std::string& temporary) {
      leftover = temporary;
      return false;
    };
    SaveSettings(Ini(), Sample(), FilledGrid());
  }
  EXPECT_EQ(ReadFile(Ini()), old);
  ASSERT_FALSE(leftover.empty());
  // The temporary file must stand in the same folder as its target: a rename replaces a file in
  // one step only within one file system.
  EXPECT_EQ(files::PathOf(leftover).parent_path(), files::PathOf(folder_));
  // The temporary file is already complete at this point, so the rename never puts a half-written
  // file in place.
  EXPECT_EQ(ReadFile(leftover), SettingsFileText(Sample(), FilledGrid()));

  ASSERT_EQ(Load(Ini()), 0);
  EXPECT_EQ(loaded_.Alphabet, 77);
  EXPECT_EQ(loaded_.NbKanas, 1);

  // The hook ends with its guard, and the leftover file is still there: it must not block this
  // save.
  KanaGrid grid = FilledGrid();
  grid[4][4].selected = 1;
  ASSERT_EQ(SaveSettings(Ini(), Sample(), grid), 0);
  EXPECT_EQ(ReadFile(Ini()), SettingsFileText(Sample(), grid));
}

TEST_F(Settings, RelativePathIsSavedWhereItPointedBeforeTheDirectoryChange) {
  ASSERT_EQ(files::MakeFolder(Path("sub"), 0755), 0);
  ASSERT_EQ(files::ChangeFolder(folder_), 0);
  // The path has to be made absolute before the save changes folder. Resolved afterwards, from
  // inside sub, it would mean sub/sub/rel.ini.
  ASSERT_EQ(SaveSettings("sub/rel.ini", Sample(), FilledGrid()), 0);
  EXPECT_TRUE(fs::exists(files::PathOf(Path("sub/rel.ini"))));
  EXPECT_EQ(CurrentDir(), Under(folder_, {"sub"}));
  // An empty path names no file and is refused with -2.
  EXPECT_EQ(SaveSettings("", Sample(), FilledGrid()), -2);
}

// Both missing levels, config and config/torakuni, are created here, unlike the missing folder in
// the bad-folder test.
TEST_F(Settings, SaveCreatesAMissingPerUserFolderOnly) {
  const std::string user = Path("config/torakuni/torakuni.ini");
  ASSERT_EQ(SaveSettings(user, Sample(), FilledGrid()), 0);
  EXPECT_EQ(ReadFile(user), SettingsFileText(Sample(), FilledGrid()));
  EXPECT_TRUE(boxes_.empty());
#ifndef _WIN32  // no permission bits there: the folders' rights come from their parent
  for (const char* created : {"config", "config/torakuni"}) {
    struct stat info {};
    ASSERT_EQ(::stat(Path(created).c_str(), &info), 0);
    // The created folders are for the user alone, and that holds for the upper level as well as
    // the last one.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
  }
#endif

  // config exists by now and one level is missing, yet the save is refused with a message. The
  // path differs from the first in its folder name, other instead of torakuni.
  EXPECT_EQ(SaveSettings(Path("config/other/torakuni.ini"), Sample(), FilledGrid()), -2);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(fs::exists(files::PathOf(Path("config/other"))));
}

TEST_F(Settings, ResolveSettingsPathPrefersThePortableFile) {
  ASSERT_EQ(files::MakeFolder(Path("bin"), 0755), 0);
  const std::string exe = Path("bin/torakuni");
  const std::string portable = Path("bin/torakuni.ini");
  const std::string xdg = Path("xdg");
  const std::string home = Path("home");

  // A writable folder beside the executable wins, with or without the file.
  EXPECT_EQ(ResolveSettingsPath(exe, xdg, home), portable);
  WriteFile(portable, "");
  EXPECT_EQ(ResolveSettingsPath(exe, xdg, home), portable);

  // A folder that cannot take the file sends it to the per-user location.
  const std::string lost = Path("gone/torakuni");
  struct Case {
    const char* name;
    std::string xdg, home, expected;
  };
  // An absolute XDG_CONFIG_HOME comes first, then .config under HOME. A relative XDG_CONFIG_HOME
  // is ignored, as the XDG rules require. With neither usable, the path beside the executable is
  // returned even though its folder is missing.
  const Case cases[] = {
      {"XDG_CONFIG_HOME", xdg, home, Under(xdg, {"torakuni", "torakuni.ini"})},
      {"no XDG_CONFIG_HOME", "", home, Under(home, {".config", "torakuni", "torakuni.ini"})},
      {"relative XDG_CONFIG_HOME", "rel/cfg", home,
       Under(home, {".config", "torakuni", "torakuni.ini"})},
      {"nothing usable", "", "", Path("gone/torakuni.ini")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveSettingsPath(lost, c.xdg, c.home), c.expected) << c.name;
  }
}

// A folder closed to the user (as root, to nobody: root passes folder
// permissions). An existing file is kept in use even there; without one,
// the per-user location is used.
TEST_F(Settings, ResolveSettingsPathInAFolderClosedToTheUser) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it closes the folder through its permission bits and resolves "
                  "as another user (fork, setuid)";
#else
  const std::string xdg = Path("xdg");
  const std::string home = Path("home");
  // The other user needs search permission on this folder to reach ro inside it.
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("ro").c_str(), 0755), 0);
  // The order matters: the first pass creates the file that the second one removes.
  for (const bool fileThere : {true, false}) {
    // The previous pass left the folder closed, and without root rights the file could not be
    // removed from it.
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0755), 0);
    if (fileThere) {
      WriteFile(Path("ro/torakuni.ini"), "");
    } else {
      ASSERT_EQ(::unlink(Path("ro/torakuni.ini").c_str()), 0);
    }
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
    // Resolved in the child process, whose rights are the ones under test; the path comes back as
    // text.
    const testing::ChildResult resolved = testing::RunAsUnprivileged([&](int out) {
      testing::Say(out, ResolveSettingsPath(Path("ro/torakuni"), xdg, home));
      return 0;
    });
    EXPECT_EQ(resolved.status, 0);
    EXPECT_EQ(resolved.text, fileThere ? Path("ro/torakuni.ini") : xdg + "/torakuni/torakuni.ini")
        << (fileThere ? "with the file" : "without the file");
  }
#endif
}

// Installed in a prefix (the package's /usr, cmake --install's /usr/local),
// the program keeps its settings with the user even when it could write beside
// itself, as root can; an existing file beside it still wins.
TEST_F(Settings, ResolveSettingsPathOfAnInstalledProgramIsPerUser) {
  // Parents stand before their children, so each folder has a place to be created in.
  for (const char* folder : {"usr", "usr/bin", "usr/share", "usr/share/applications", "other",
                             "other/bin", "other/share"}) {
    ASSERT_EQ(files::MakeFolder(Path(folder), 0755), 0) << folder;
  }
  // This menu entry, found from bin at ../share/applications, is what marks usr as an installed
  // prefix. The prefix other has the same bin folder but no entry.
  WriteFile(Path("usr/share/applications/torakuni.desktop"), "[Desktop Entry]\n");
  const std::string xdg = Path("xdg");
  const std::string home = Path("home");

  EXPECT_EQ(ResolveSettingsPath(Path("usr/bin/torakuni"), xdg, home),
            Under(xdg, {"torakuni", "torakuni.ini"}));
  EXPECT_EQ(ResolveSettingsPath(Path("usr/bin/torakuni"), "", home),
            Under(home, {".config", "torakuni", "torakuni.ini"}));
  // A prefix without the menu entry is a copied folder: portable.
  EXPECT_EQ(ResolveSettingsPath(Path("other/bin/torakuni"), xdg, home),
            Path("other/bin/torakuni.ini"));
  // Even an empty file beside the executable is enough: its presence decides, not its content.
  WriteFile(Path("usr/bin/torakuni.ini"), "");
  EXPECT_EQ(ResolveSettingsPath(Path("usr/bin/torakuni"), xdg, home), Path("usr/bin/torakuni.ini"));
}

}  // namespace
}  // namespace torakuni
