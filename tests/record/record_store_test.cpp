// SPDX-License-Identifier: MIT
// The learning record against real SQLite files in a temporary folder.

#include "record/record_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/file_system.h"
#include "record/answer_recorder.h"
#include "tests/core/temp_folder.h"
#include "tests/record/record_support.h"
#include "tests/support/big_record.h"
#include "tests/support/child_process.h"
#include "tests/support/links.h"
#ifndef _WIN32
#include "tests/support/tied_fork.h"
#endif

namespace torakuni {
namespace {

namespace fs = std::filesystem;
using namespace torakuni::testing;

class RecordStoreTest : public torakuni::testing::TempFolderTest {
 protected:
  std::string RecordPath() const { return Path("torakuni.sqlite"); }
};

TEST_F(RecordStoreTest, AnswersWrittenAreReadBackAndSummedPerKana) {
  const std::vector<RecordedAnswer> first{Answer(1, 0, false, 100, "ki"), Answer(1, 0, true, 101)};
  const std::vector<RecordedAnswer> second = RandomAnswers(3000, 7);
  {
    RecordStore store(RecordPath());
    store.Append(first);
    store.Append(second);
    store.Append({});
  }
  // A new connection, as the next run of the program opens it.
  RecordStore store(RecordPath());
  std::vector<RecordedAnswer> all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_EQ(store.AllAnswers(), all);
  EXPECT_EQ(store.LoadHistory(), FoldAnswers(all));
  EXPECT_EQ(Query(RecordPath(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Query(RecordPath(), "SELECT count(*) FROM answers"), "3002");
  // The per-kana query walks the index, not the table.
  EXPECT_NE(Query(RecordPath(),
                  "EXPLAIN QUERY PLAN SELECT correct FROM answers WHERE kana_row = 1 AND "
                  "kana_col = 0 ORDER BY id DESC LIMIT 5",
                  3)
                .find("answers_by_kana"),
            std::string::npos);
}

constexpr int kWriterEvents = 150;
constexpr int kRowsPerEvent = 3;

// A writing program: opens the record named by its first argument, says 'y',
// waits for the test's word, then writes kWriterEvents batches of answers
// drawn from the seed in its second argument; a write that finds the other
// holding the record tries again, as the writer thread does.
TORAKUNI_CHILD(Writer) {
  if (arguments.size() != 2) return 2;
  const auto seed = static_cast<unsigned>(std::stoul(arguments[1]));
  RecordStore store(arguments[0]);
  TellParent("y");
  if (HearFromParent() == '\0') return 3;
  for (int e = 0; e < kWriterEvents; ++e) {
    const auto answers = RandomAnswers(kRowsPerEvent, seed + static_cast<unsigned>(e));
    for (;;) {
      try {
        store.Append(answers);
        break;
      } catch (const RecordError& error) {
        if (error.fault() != RecordFault::kLocked) return 4;
      }
    }
  }
  return 0;
}

// Two programs write at once: each starts only when both are ready, and a
// write that finds the other holding the record tries again, as the writer
// thread does; so nothing depends on how fast the machine is. The writers'
// lock is the record's folder (flock) on POSIX systems, a file beside the
// record (LockFileEx) on Windows.
TEST_F(RecordStoreTest, TwoProgramsWritingAtOnceLoseNothing) {
  { RecordStore created(RecordPath()); }  // created before, as by an earlier run
  ChildProcess a;
  ChildProcess b;
  ASSERT_TRUE(a.StartChild("Writer", {RecordPath(), "1"})) << a.why();
  ASSERT_TRUE(b.StartChild("Writer", {RecordPath(), "100000"})) << b.why();
  ASSERT_EQ(a.Receive(), 'y');
  ASSERT_EQ(b.Receive(), 'y');
  ASSERT_TRUE(a.Send("g"));
  ASSERT_TRUE(b.Send("g"));
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);

  RecordStore store(RecordPath());
  const std::vector<RecordedAnswer> all = store.AllAnswers();
  EXPECT_EQ(all.size(), 2u * kWriterEvents * kRowsPerEvent);
  EXPECT_EQ(store.LoadHistory(), FoldAnswers(all));
}

TEST_F(RecordStoreTest, AWriterHeldTooLongIsALockFault) {
  RecordStore store(RecordPath());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(RecordPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    store.Append({Answer(0, 0, true)});
    ADD_FAILURE() << "written while another program held the record";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.fault(), RecordFault::kLocked);
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.Append({Answer(0, 0, true)});  // free again
  EXPECT_EQ(store.AllAnswers().size(), 1u);
}

constexpr std::size_t kKilledBatch = 4000;  // one transaction takes some milliseconds

// Writes batches of answers into the record named by its argument until it
// is killed, having said 'y' once the first is in.
TORAKUNI_CHILD(WriterUntilKilled) {
  if (arguments.size() != 1) return 2;
  const std::vector<RecordedAnswer> batch = RandomAnswers(kKilledBatch, 3);
  RecordStore store(arguments[0]);
  store.Append(batch);
  TellParent("y");
  for (;;) store.Append(batch);
}

// Each child says when its first transaction is in and is killed some time
// later, in the middle of another: the kill is the test's, never an abort
// or an early exit of the child (both of which the status tells apart).
TEST_F(RecordStoreTest, AChildKilledMidWriteLeavesAWholeReadableRecord) {
  const std::vector<RecordedAnswer> batch = RandomAnswers(kKilledBatch, 3);
  RecordStore(RecordPath()).Append(batch);
  std::mt19937 engine(11);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ChildProcess writer;
    ASSERT_TRUE(writer.StartChild("WriterUntilKilled", {RecordPath()})) << writer.why();
    ASSERT_EQ(writer.Receive(), 'y') << "the child failed before its first write";
    std::this_thread::sleep_for(std::chrono::milliseconds(engine() % 40u));
    writer.Kill();
    ASSERT_TRUE(writer.EndedByKill()) << "status " << writer.Wait();
  }
  EXPECT_EQ(Query(RecordPath(), "PRAGMA integrity_check"), "ok");
  RecordStore store(RecordPath());
  const std::vector<RecordedAnswer> all = store.AllAnswers();
  EXPECT_GE(all.size(), 13 * kKilledBatch);
  EXPECT_EQ(all.size() % kKilledBatch, 0u) << "a transaction was kept half-way";
  EXPECT_EQ(store.LoadHistory(), FoldAnswers(all));
  store.Append({Answer(3, 3, false)});
}

TEST_F(RecordStoreTest, ADamagedFileIsMovedAsideWithTheTimeAndANewRecordStarts) {
  struct Damage {
    const char* what;
    std::function<void(const std::string&)> apply;
  };
  const std::vector<Damage> damages{
      {"not a database", [](const std::string& path) { WriteFile(path, "Alphabet=72\n"); }},
      {"pages scrambled",
       [](const std::string& path) {
         {
           RecordStore store(path);
           store.Append(RandomAnswers(20000, 5));
         }
         Query(path, "PRAGMA wal_checkpoint");  // the journal's pages into the file
         std::string bytes = ReadFile(path);
         ASSERT_GT(bytes.size(), 200000u);
         for (std::size_t i = 8192; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(i * 7);
         fs::remove(path + "-wal");
         fs::remove(path + "-shm");
         WriteFile(path, bytes);
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path());
    damage.apply(RecordPath());
    const std::string damagedBytes = ReadFile(RecordPath());

    AnswerRecorder recorder(RecordPath());
    ASSERT_TRUE(recorder.Settle());
    const HistoryGrid history = recorder.History();
    EXPECT_EQ(history, HistoryGrid{}) << "a damaged record shows nothing";
    const auto notice = recorder.TakeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("endommagé"), std::string::npos) << *notice;
    EXPECT_NE(notice->find(RecordPath()), std::string::npos) << *notice;

    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("torakuni.sqlite.endommage-", 0) == 0 &&
          name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
        aside.push_back(Path(name));  // as the record's path is written (on Windows, "C:\…/x")
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damagedBytes) << "the damaged file is kept as it was";
    EXPECT_NE(notice->find(aside[0]), std::string::npos) << *notice;

    recorder.Record({Answer(4, 4, false)});
    ASSERT_TRUE(recorder.Settle());
    EXPECT_TRUE(IsWeak(recorder.History()[4][4]));
    EXPECT_EQ(RecordStore(RecordPath()).AllAnswers(),
              std::vector<RecordedAnswer>{Answer(4, 4, false)});
    EXPECT_FALSE(recorder.TakeNotice().has_value()) << "told once per run";
  }
}

// Moving aside takes only the file found damaged: not a healthy one, not a
// new file that has taken the name since (on Windows a file's identity is
// its volume's serial number and its file index: the inode number the C
// library gives there is always 0, and every file was the one found).
TEST_F(RecordStoreTest, OnlyTheFileFoundDamagedIsMovedAside) {
  const std::string path = Path("torakuni.sqlite");
  RecordStore(path).Append({Answer(1, 1, true)});
  const std::string healthy = ReadFile(path);
  EXPECT_FALSE(MoveRecordAside(path, *IdentityAt(path), 1).has_value()) << "not damaged";
  EXPECT_EQ(ReadFile(path), healthy);

  WriteFile(Path("damaged"), "ceci n'est pas une base");
  const FileIdentity damaged = *IdentityAt(Path("damaged"));
  EXPECT_FALSE(MoveRecordAside(path, damaged, 1).has_value()) << "another file at the name";
  EXPECT_EQ(ReadFile(path), healthy);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".endommage-"), std::string::npos) << name;
  }
}

// Another instance moving a damaged record aside holds the writers' lock
// alone: a write waits for it, is refused as locked, and goes through once
// it is free. The lock is the record's folder on POSIX systems (older
// releases lock it too, so two releases keep apart), a file beside the
// record on Windows, which opens no folder.
TEST_F(RecordStoreTest, AWriteWaitsForTheWritersLockHeldAlone) {
  RecordStore store(RecordPath());
#ifdef _WIN32
  const files::Handle lock =
      files::Open(RecordPath() + "-verrou", files::kRead | files::kWrite | files::kCreate);
#else
  const files::Handle lock = files::Open(folder_, files::kFolder);
#endif
  ASSERT_NE(lock, files::kNoHandle);
  ASSERT_EQ(files::Lock(lock, true), 0);
  try {
    store.Append({Answer(0, 0, true)});
    ADD_FAILURE() << "written while another instance held the writers' lock alone";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.fault(), RecordFault::kLocked);
  }
  EXPECT_EQ(store.AllAnswers().size(), 0u);
  files::Unlock(lock);
  store.Append({Answer(0, 0, true)});
  EXPECT_EQ(store.AllAnswers().size(), 1u);
  files::Close(lock);
}

// A link at the name of a record found damaged is never opened through, so
// neither it nor the file it leads to moves aside: SQLite refuses it on
// POSIX systems (SQLITE_OPEN_NOFOLLOW), and on Windows, whose SQLite layer
// ignores that flag, the record refuses it before SQLite is handed the name.
TEST_F(RecordStoreTest, ALinkAtADamagedRecordsNameIsNotOpenedThrough) {
  WriteFile(Path("elsewhere"), "ceci n'est pas une base");
  TORAKUNI_MAKE_LINK(Path("elsewhere"), RecordPath());
  std::optional<std::string> aside;
  try {
    aside = MoveRecordAside(RecordPath(), *IdentityAt(RecordPath()), 1'765'791'000);
  } catch (const RecordError& refused) {
    EXPECT_EQ(refused.fault(), RecordFault::kLinkRefused) << refused.what();
  }
  EXPECT_FALSE(aside.has_value()) << *aside;
  EXPECT_EQ(files::LinkStatus(RecordPath())->kind, files::Kind::kLink);
  EXPECT_EQ(ReadFile(Path("elsewhere")), "ceci n'est pas une base");
}

// A record a newer Torakuni wrote: said to be a newer one's, its history
// read as far as this version knows it, nothing written into it and nothing
// made beside it; another program's database in WAL mode read for the
// progress window leaves nothing beside it either (on Windows, not even the
// writers' lock file).
TEST_F(RecordStoreTest, ANewerRecordIsReadButNeverWrittenAndNothingIsMadeBesideIt) {
  const std::string path = Path("torakuni.sqlite");
  const std::vector<RecordedAnswer> answers = RandomAnswers(200, 3);
  RecordStore(path).Append(answers);
  MakeDatabase(path, ("PRAGMA user_version = " + std::to_string(RecordStore::kSchemaVersion + 1) +
                      "; CREATE TABLE later_things (x); INSERT INTO later_things VALUES (1);")
                         .c_str());
  // As a newer release left it: without the lock file this one writes beside
  // its records on Windows.
  files::RemoveFile(path + "-verrou");
  ASSERT_EQ(Listing(folder_), std::set<std::string>{"torakuni.sqlite"});
  const std::string bytes = ReadFile(path);
  {
    AnswerRecorder recorder(path);
    recorder.Record({Answer(5, 5, true)});
    ASSERT_TRUE(recorder.Settle());
    const auto notice = recorder.TakeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("version plus récente de Torakuni"), std::string::npos) << *notice;
    std::vector<RecordedAnswer> shown = answers;
    shown.push_back(Answer(5, 5, true));
    EXPECT_EQ(recorder.History(), FoldAnswers(shown));
    const ProgressRecord progress = recorder.AskProgress(NowUtc()).get();
    std::int64_t counted = 0;
    for (const HistoryGrid& alphabet : progress.kana)
      for (const auto& line : alphabet)
        for (const KanaHistory& kana : line) counted += kana.answers;
    EXPECT_EQ(counted, static_cast<std::int64_t>(shown.size()));
  }
  EXPECT_TRUE(ReadFile(path) == bytes) << "the newer record was written";
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"torakuni.sqlite"});

  const std::string foreign = Path("notes.sqlite");
  MakeDatabase(foreign, "PRAGMA journal_mode = WAL; CREATE TABLE notes (body TEXT); "
                        "INSERT INTO notes VALUES ('garder');");
  const std::set<std::string> listing = Listing(folder_);
  try {
    ReadProgress(AnswerRecorder::ProgressSnapshot{foreign, {}, {}}, NowUtc());
    ADD_FAILURE() << "another program's database was read";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.fault(), RecordFault::kForeign);
    EXPECT_EQ(error.Text(), "ce fichier n'est pas un historique de Torakuni : il n'est pas modifié");
  }
  EXPECT_EQ(Listing(folder_), listing);
}

// Questions of an unknown alphabet show no kana (a page of commas): their
// answers say nothing of the learner and are not kept.
TEST_F(RecordStoreTest, AnswersAboutNoKanaShownAreNotKept) {
  AnswerRecorder recorder(Path("torakuni.sqlite"));
  RecordedAnswer unknown = Answer(1, 1, false);
  unknown.alphabet = 77;
  RecordedAnswer none = Answer(1, 2, false);
  none.alphabet = 0;
  recorder.Record({unknown, none});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.History(), HistoryGrid{});
  EXPECT_FALSE(fs::exists(Path("torakuni.sqlite")));
  recorder.Record({unknown, Answer(2, 2, true)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(RecordStore(Path("torakuni.sqlite")).AllAnswers(),
            std::vector<RecordedAnswer>{Answer(2, 2, true)});
}

// Ending the program writes what waits.
TEST_F(RecordStoreTest, WhatWaitsIsWrittenAtTheEnd) {
  const std::string path = Path("torakuni.sqlite");
  {
    AnswerRecorder recorder(path);
    for (int i = 0; i < 50; ++i) recorder.Record({Answer(i % 16, i % 8, true, i)});
  }
  EXPECT_EQ(RecordStore(path).AllAnswers().size(), 50u);
}

// Too many answers waiting (the record could not be written for a long
// time): the newest kMaxPending are kept, and they are the ones written.
TEST_F(RecordStoreTest, TheNewestAnswersWaitWhenTooManyCannotBeWritten) {
  constexpr std::size_t kBatch = 1000;
  constexpr std::size_t kBatches = AnswerRecorder::kMaxPending / kBatch + 2;
  const std::string folder = Path("later");
  AnswerRecorder recorder(folder + "/torakuni.sqlite");
  std::vector<RecordedAnswer> all;
  for (std::size_t b = 0; b < kBatches; ++b) {
    const auto batch =
        RandomAnswers(kBatch, static_cast<unsigned>(b), static_cast<std::int64_t>(b * kBatch));
    all.insert(all.end(), batch.begin(), batch.end());
    recorder.Record(batch);
  }
  ASSERT_TRUE(recorder.Settle());
  ASSERT_TRUE(recorder.TakeNotice().has_value());
  EXPECT_EQ(recorder.Waiting(), AnswerRecorder::kMaxPending);
  const std::vector<RecordedAnswer> newest(
      all.end() - static_cast<std::ptrdiff_t>(AnswerRecorder::kMaxPending), all.end());
  EXPECT_EQ(recorder.History(), FoldAnswers(newest));

  ASSERT_EQ(files::MakeFolder(folder, 0700), 0);
  const RecordedAnswer last = Answer(3, 3, false, 99'999'999);
  recorder.Record({last});
  ASSERT_TRUE(recorder.Settle(std::chrono::seconds(120)));
  EXPECT_EQ(recorder.Waiting(), 0u);
  std::vector<RecordedAnswer> expected(newest.begin() + 1, newest.end());
  expected.push_back(last);
  const std::vector<RecordedAnswer> written = RecordStore(folder + "/torakuni.sqlite").AllAnswers();
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "first written at " << written.front().timeUtc
                                   << ", expected " << expected.front().timeUtc;
}

TEST_F(RecordStoreTest, MovingAsideNeverOverwritesAnEarlierDamagedFile) {
  WriteFile(RecordPath(), "first");
  const auto first = MoveRecordAside(RecordPath(), *IdentityAt(RecordPath()), 1'765'791'000);
  WriteFile(RecordPath(), "second");
  WriteFile(RecordPath() + "-wal", "second journal");
  const auto second = MoveRecordAside(RecordPath(), *IdentityAt(RecordPath()), 1'765'791'000);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, RecordPath() + ".endommage-20251215-093000");
  EXPECT_EQ(*second, *first + "-2");
  EXPECT_EQ(ReadFile(*first), "first");
  EXPECT_EQ(ReadFile(*second), "second");
  EXPECT_EQ(ReadFile(*second + "-wal"), "second journal");
  EXPECT_FALSE(fs::exists(RecordPath()));
  EXPECT_FALSE(fs::exists(RecordPath() + "-wal"));
}

TEST_F(RecordStoreTest, AReadOnlyFolderKeepsThisRunsAnswersInMemoryAndSaysSoOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it needs permission bits and another user (fork, setuid)";
#else
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  // An earlier record, then the folder made read-only; and a folder that
  // never had one.
  RecordStore(RecordPath()).Append({Answer(1, 1, false)});
  const std::string before = ReadFile(RecordPath());
  const std::string empty = Path("empty");
  ASSERT_EQ(::mkdir(empty.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  for (const std::string& path : {empty + "/torakuni.sqlite", RecordPath()}) {
    SCOPED_TRACE(path);
    const int status = InChild([&path] {
      if (!DropRoot()) return kCannotDropRoot;
      AnswerRecorder recorder(path);
      recorder.Record({Answer(0, 0, false)});
      recorder.Record({Answer(0, 1, false)});
      if (!recorder.Settle()) return 16;
      // This run's answers still show, from memory.
      const HistoryGrid history = recorder.History();
      if (history[0][0].answers != 1 || history[0][1].answers != 1) return 15;
      const auto notice = recorder.TakeNotice();
      if (!notice) return 11;
      if (notice->find(path) == std::string::npos) return 12;
      if (notice->find("protégé en écriture") == std::string::npos) return 13;
      if (recorder.TakeNotice()) return 14;
      return 0;
    });
    if (status == kCannotDropRoot) GTEST_SKIP() << "root cannot become an ordinary user here";
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(fs::exists(empty + "/torakuni.sqlite"));
  EXPECT_EQ(ReadFile(RecordPath()), before);
#endif
}

// A small tmpfs stands for a full disk (needs the right to mount; skipped
// otherwise).
TEST_F(RecordStoreTest, AFullDiskKeepsWhatWasWrittenAndSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a small disk in a forked child";
#else
  const std::string disk = Path("disk");
  ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  struct Unmount {
    std::string folder;
    ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string path = disk + "/torakuni.sqlite";
  // Each run of the program in a process of its own. A run whose answers
  // cannot be written leaves its writer trying, past the recorder's end, for
  // as long as it lives: the file is looked at only once that run has ended.
  enum : int { kTold = 0, kNotSettled = 3, kNoNotice, kToldTwice, kNeverFilled, kWrongWords };
  const int filling = InChild([&] {
    AnswerRecorder recorder(path);
    std::size_t kept = 0;
    bool told = false;
    for (unsigned event = 0; event < 400 && !told; ++event) {
      const auto answers = RandomAnswers(20, event);
      recorder.Record(answers);
      if (!recorder.Settle()) return kNotSettled;
      told = recorder.TakeNotice().has_value();
      kept += answers.size();
    }
    if (!told) return kNeverFilled;
    recorder.Record(RandomAnswers(20, 9999));  // told once: no second notice
    if (!recorder.Settle()) return kNotSettled;
    return recorder.TakeNotice().has_value() ? kToldTwice : kTold;
  });
  ASSERT_EQ(filling, kTold) << "3 not settled, 5 told twice, 6 the disk never filled";
  const int next = InChild([&] {
    AnswerRecorder recorder(path);
    recorder.Record(RandomAnswers(5000, 1));
    if (!recorder.Settle()) return kNotSettled;
    const auto notice = recorder.TakeNotice();
    if (!notice) return kNoNotice;
    if (notice->find("le disque monté sur " + disk + " est plein") == std::string::npos ||
        notice->find(path) == std::string::npos) {
      std::fprintf(stderr, "the notice: %s\n", notice->c_str());
      return kWrongWords;
    }
    return kTold;
  });
  ASSERT_EQ(next, kTold) << "3 not settled, 4 no notice, 7 not the words of a full disk";
  // Whatever was committed before is whole and readable: first by the
  // program's own reading, which changes nothing, on the disk still full.
  const HistoryGrid read = RecordStore(path, RecordStore::Opening::kRead).LoadHistory();
  EXPECT_EQ(Query(path, "PRAGMA integrity_check"), "ok");
  RecordStore store(path);
  const std::vector<RecordedAnswer> all = store.AllAnswers();
  EXPECT_GT(all.size(), 0u);
  EXPECT_EQ(all.size() % 20, 0u);
  EXPECT_EQ(store.LoadHistory(), FoldAnswers(all));
  EXPECT_EQ(read, FoldAnswers(all));
#endif
}

TEST_F(RecordStoreTest, AnswersHeldUpByAnotherProgramAreWrittenWithTheNextMarking) {
  AnswerRecorder recorder(RecordPath());
  recorder.Record({Answer(0, 0, true, 1)});
  ASSERT_TRUE(recorder.Settle());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(RecordPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  recorder.Record({Answer(0, 1, false, 2)});
  recorder.Record({Answer(0, 2, false, 3)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.Waiting(), 2u);
  const auto notice = recorder.TakeNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_NE(notice->find("verrouillé"), std::string::npos) << *notice;
  EXPECT_TRUE(IsWeak(recorder.History()[0][1])) << "waiting answers show on the grid";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  recorder.Record({Answer(0, 3, true, 4)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.Waiting(), 0u);
  const std::vector<RecordedAnswer> expected{Answer(0, 0, true, 1), Answer(0, 1, false, 2),
                                             Answer(0, 2, false, 3), Answer(0, 3, true, 4)};
  EXPECT_EQ(RecordStore(RecordPath()).AllAnswers(), expected);
  EXPECT_EQ(recorder.History(), FoldAnswers(expected)) << "nothing counted twice";
}

// A big record on a slow disk takes seconds to read: the answers given
// meanwhile are written between two parts of the reading, not after it, and
// the end of the program, which waits for writing only, keeps them.
TEST_F(RecordStoreTest, AnswersGivenWhileABigRecordIsReadAreWrittenAtOnceAndKeptAtTheEnd) {
  constexpr std::int64_t kRows = 200'000;
  RecordStore{RecordPath()};
  ASSERT_EQ(FillRecord(RecordPath(), kRows), "");
  // About 1 200 pages: some seconds to read them all, more than the end waits.
  const SlowReads slowDisk(RecordPath(), std::chrono::milliseconds(3));
  const std::string written = "SELECT count(*) FROM answers WHERE id > " + std::to_string(kRows);

  // The end comes first, while the record is read (no state of its fold kept yet).
  {
    AnswerRecorder recorder(RecordPath());
    recorder.Record({Answer(3, 1, false, 1'750'000'000)});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(recorder.Reading()) << "the program must end while the record is read";
  }
  EXPECT_EQ(Query(RecordPath(), written), "1") << "the answer given before the end was lost";

  // Then a run that goes on until the record is read.
  {
    AnswerRecorder recorder(RecordPath());
    recorder.Record({Answer(3, 0, false, 1'750'000'001)});
    ASSERT_TRUE(recorder.Reading());
    bool seenWhileReading = false;
    while (recorder.Reading() && !seenWhileReading) {
      seenWhileReading = Query(RecordPath(), written) == "2";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seenWhileReading) << "the answer was written only once the record was read";
    ASSERT_TRUE(recorder.Settle(std::chrono::minutes(1)));
    EXPECT_FALSE(recorder.Reading());
    EXPECT_TRUE(recorder.History() == RecordStore(RecordPath()).LoadHistory())
        << "the record read, with this run's answer counted once";
  }
}

TEST_F(RecordStoreTest, RecorderKeepsARepeatedMarkingOnce) {
  AnswerRecorder recorder(RecordPath());
  const std::vector<RecordedAnswer> page{Answer(0, 0, true, 10), Answer(0, 1, false, 10)};
  std::vector<RecordedAnswer> again = page;
  for (auto& a : again) a.timeUtc = 12;
  recorder.Record(page);
  recorder.Record(again);  // "Vérifier" pressed again on the same line
  std::vector<RecordedAnswer> corrected = page;
  corrected[1].given = "i";
  corrected[1].right = true;
  recorder.Record(corrected);
  recorder.Record(page);
  recorder.StartQuiz(RecordedQuiz{});
  recorder.Record(page);  // the same answers in a new quiz are new answers
  ASSERT_TRUE(recorder.Settle());
  const HistoryGrid history = recorder.History();
  EXPECT_EQ(history[0][0].answers, 4);
  EXPECT_EQ(RecordStore(RecordPath()).AllAnswers().size(), 8u);
  EXPECT_EQ(history[0][1].recent, (std::vector<bool>{false, false, true, false}));
  EXPECT_FALSE(recorder.TakeNotice().has_value());
}

TEST_F(RecordStoreTest, TheFirstAnswerMakesThePerUserFolder) {
  // Installed for everyone: the settings folder does not exist until the
  // first save, and answers may come before it.
  const std::string path = Path("home/.config/torakuni/torakuni.sqlite");
  AnswerRecorder recorder(path);
  EXPECT_EQ(recorder.History(), HistoryGrid{});
  EXPECT_FALSE(fs::exists(Path("home"))) << "reading makes nothing";
  ASSERT_TRUE(recorder.Settle());
  EXPECT_FALSE(fs::exists(Path("home"))) << "reading makes nothing";
  recorder.Record({Answer(2, 2, true)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_FALSE(recorder.TakeNotice().has_value());
  EXPECT_EQ(recorder.History()[2][2].answers, 1);
  EXPECT_EQ(RecordStore(path).AllAnswers().size(), 1u);
#ifndef _WIN32  // no permission bits there: the folder's rights come from its parent
  EXPECT_EQ(fs::status(Path("home/.config/torakuni")).permissions() & fs::perms::all,
            fs::perms::owner_all);
#endif
}

TEST_F(RecordStoreTest, AMissingFolderIsToldWithoutThrowing) {
  const std::string path = Path("absent/torakuni.sqlite");
  AnswerRecorder recorder(path);
  recorder.Record({Answer(0, 0, true)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.History(), FoldAnswers({Answer(0, 0, true)}))
      << "this run's answer, from memory";
  const auto notice = recorder.TakeNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_NE(notice->find("son dossier n'existe pas"), std::string::npos) << *notice;
  EXPECT_FALSE(fs::exists(Path("absent")));
}

TEST_F(RecordStoreTest, NoKnownPlaceKeepsTheAnswersInMemoryAndMakesNoFileHere) {
  // No settings path could be found (no executable path, no home): the record
  // must not turn up as ".sqlite" in whatever folder the program started in.
  const fs::path before = fs::current_path();
  fs::current_path(Path(""));
  AnswerRecorder recorder(RecordPathFor(""));
  recorder.Record({Answer(1, 1, false)});
  recorder.Record({Answer(1, 2, true)});
  const HistoryGrid history = recorder.History();
  fs::current_path(before);
  EXPECT_EQ(history, FoldAnswers({Answer(1, 1, false), Answer(1, 2, true)}));
  const auto notice = recorder.TakeNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_NE(notice->find("aucun emplacement connu"), std::string::npos) << *notice;
  EXPECT_FALSE(recorder.TakeNotice().has_value()) << "said once per run";
  EXPECT_TRUE(fs::is_empty(Path(""))) << "nothing written in the current folder";
}

}  // namespace
}  // namespace torakuni
