// SPDX-License-Identifier: MIT
// The record's version 2 against real files: a version-1 record made by the
// version-1 store (tests/record/fixtures) brought up to date, the quizzes
// and their answers, and the progress figures read back against the answers
// that made them.

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/file_system.h"
#include "core/quiz_settings.h"
#include "core/record_fold.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/core/temp_folder.h"
#include "tests/record/record_support.h"
#include "tests/support/child_process.h"
#ifndef _WIN32
#include "tests/support/tied_fork.h"
#endif

namespace torakuni {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFixtureAnswers = 256;

// Runs statements through a connection of its own; returns the first
// column of the last row, or "<error: ...>".
std::string Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return "<error: open>";
  }
  sqlite3_busy_timeout(db, 5000);
  const char* rest = sql.c_str();
  while (rest != nullptr && *rest != '\0') {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, rest, -1, &statement, &rest) != SQLITE_OK) {
      result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
      break;
    }
    if (statement == nullptr) break;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      result = text != nullptr ? text : "<null>";
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
      result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
      break;
    }
  }
  sqlite3_close_v2(db);
  return result;
}

class RecordProgressTest : public testing::TempFolderTest {
 protected:
  std::string RecordPath() const { return Path("torakuni.sqlite"); }

  // The version-1 fixture, copied; with `extra` more answers added by plain
  // SQL (the version-1 triggers keep the totals), one per quarter hour.
  std::string Version1(const std::string& path, int extra = 0) const {
    fs::copy_file(std::string(TORAKUNI_RECORD_FIXTURES) + "/record-v1.sqlite", path);
    if (extra > 0) {
      const std::string sql =
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
          std::to_string(extra) +
          ") INSERT INTO answers (answered_at, kana_row, kana_col, alphabet, direction, mode, "
          "given, correct) SELECT 1600000000 + i * 900, i % 10, i % 5, 72, 11, 31, 'ka', i % 3 > 0 "
          "FROM n; PRAGMA wal_checkpoint(TRUNCATE);";
      EXPECT_EQ(Sql(path, sql).rfind("<error", 0), std::string::npos);
    }
    EXPECT_EQ(Sql(path, "PRAGMA user_version"), "1");
    return path;
  }

  // The file is whole: readable, every answer there, and at one version or
  // the other, never between.
  static void ExpectWhole(const std::string& path, std::size_t answers) {
    EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM answers"), std::to_string(answers));
    const std::string version = Sql(path, "PRAGMA user_version");
    const std::string tables =
        Sql(path,
            "SELECT count(*) FROM sqlite_master WHERE name IN ('quizzes', 'answer_slots', "
            "'answers_slots')");
    if (version == "1") {
      EXPECT_EQ(tables, "0");
    } else {
      EXPECT_EQ(version, std::to_string(RecordStore::kSchemaVersion));
      EXPECT_EQ(tables, "3");
      EXPECT_EQ(Sql(path, "SELECT sum(answers) FROM answer_slots"), std::to_string(answers));
    }
  }
};

TEST_F(RecordProgressTest, AVersion1FileIsBroughtUpToDateKeepingEveryAnswer) {
  const std::string path = Version1(RecordPath());
  const std::int64_t now = 1'766'000'000;
  std::vector<RecordedAnswer> before;
  ProgressRecord readAsVersion1;
  {
    RecordStore reader(path, RecordStore::Opening::kRead);
    before = reader.AllAnswers();
    readAsVersion1 = reader.LoadProgress(now);
  }
  ASSERT_EQ(before.size(), kFixtureAnswers);
  EXPECT_EQ(Sql(path, "PRAGMA user_version"), "1") << "reading changes nothing";

  const ProgressRecord fromAnswers = ProgressOf(Fold({}, before), {}, now);
  EXPECT_EQ(readAsVersion1, fromAnswers);

  RecordStore store(path);
  EXPECT_EQ(store.SchemaVersion(), RecordStore::kSchemaVersion);
  EXPECT_EQ(store.AllAnswers(), before) << "every answer kept, none tied to a quiz";
  EXPECT_EQ(store.LoadProgress(now), fromAnswers);
  EXPECT_EQ(store.LoadHistory(), FoldAnswers(before));
  ExpectWhole(path, kFixtureAnswers);

  // The sums stay right as answers come after the change.
  std::vector<RecordedAnswer> more = before;
  for (auto& answer : more) answer.timeUtc += 86400 * 30;
  store.Append(more);
  std::vector<RecordedAnswer> all = before;
  all.insert(all.end(), more.begin(), more.end());
  const ProgressRecord expected = ProgressOf(Fold({}, all), {}, now + 86400 * 31);
  EXPECT_EQ(store.LoadProgress(now + 86400 * 31), expected);
}

RecordedAnswer Answer(std::int64_t time, bool right, int row = 1, int col = 0) {
  RecordedAnswer a;
  a.timeUtc = time;
  a.row = static_cast<std::uint8_t>(row);
  a.col = static_cast<std::uint8_t>(col);
  a.alphabet = kHiragana;
  a.sens = kKanaToRoumaji;
  a.mode = kExamMode;
  a.given = right ? "ka" : "ki";
  a.right = right;
  return a;
}

RecordedQuiz QuizOf(std::int64_t start, std::int32_t mode, std::int32_t questions) {
  RecordedQuiz quiz;
  quiz.startUtc = start;
  quiz.mode = mode;
  quiz.sens = kKanaToRoumaji;
  quiz.alphabet = kBothAlphabets;
  quiz.pageSize = 3;
  quiz.questions = questions;
  return quiz;
}

// A file of the release before takes drawings once brought up to date (the
// version keeps older releases from writing beside them); every answer and
// the kept fold stay, and a drawing reads back as it was given.
TEST_F(RecordProgressTest, AVersion2FileIsBroughtUpToDateAndTakesDrawings) {
  const std::string path = RecordPath();
  std::vector<RecordedAnswer> before;
  for (int i = 0; i < 40; ++i) before.push_back(Answer(1'765'000'000 + i * 60, i % 4 != 0, i % 5, 1));
  RecordStore(path).Append(before);
  ASSERT_EQ(Sql(path, "PRAGMA user_version = 2; PRAGMA user_version"), "2");
  RecordedAnswer drawn = Answer(1'765'100'000, false, 3, 2);
  drawn.alphabet = kKatakana;
  drawn.sens = kWritten;
  drawn.mode = kFreeMode;
  drawn.given = "シ";
  {
    AnswerRecorder recorder(path);
    recorder.Record({drawn});
    ASSERT_TRUE(recorder.Settle());
    EXPECT_FALSE(recorder.TakeNotice().has_value());
    EXPECT_EQ(recorder.HistoryByAlphabet()[1][3][2].written, 1);
  }
  EXPECT_EQ(Sql(path, "PRAGMA user_version"), std::to_string(RecordStore::kSchemaVersion));
  std::vector<RecordedAnswer> all = before;
  all.push_back(drawn);
  RecordStore store(path, RecordStore::Opening::kRead);
  EXPECT_EQ(store.AllAnswers(), all);
  EXPECT_EQ(store.LoadHistory(), FoldAnswers(all));
  const ProgressRecord progress = store.LoadProgress(1'765'200'000);
  EXPECT_EQ(progress.kana[1][3][2].written, 1);
  EXPECT_EQ(progress.kana[1][3][2].writtenWrong, 1);
}

TEST_F(RecordProgressTest, QuizzesAreKeptFinishedOrAbandonedWithTheirAnswers) {
  const std::string path = Version1(RecordPath());
  const std::int64_t t = 1'766'000'000;
  {
    AnswerRecorder recorder(path);
    recorder.StartQuiz(QuizOf(t, kExamMode, 3));  // 1: an exam to its results
    recorder.Record({Answer(t + 10, true), Answer(t + 10, false, 1, 1)});
    recorder.Record({Answer(t + 20, true, 2, 0)});
    recorder.FinishQuiz(66, 2, "6. Epoque Momoyama", t + 21);
    recorder.LeaveQuiz(t + 30);                        // the results closed: still finished
    recorder.StartQuiz(QuizOf(t + 40, kFreeMode, 5));  // 2: left for a new quiz
    recorder.Record({Answer(t + 50, false)});
    recorder.StartQuiz(QuizOf(t + 60, kTimedExamMode, 9));  // 3: no answer, no row
    recorder.StartQuiz(QuizOf(t + 70, kFreeMode, 2));       // 4: free, answered to its end
    recorder.Record({Answer(t + 80, true), Answer(t + 80, true, 1, 1)});
    recorder.LeaveQuiz(t + 90);
    recorder.StartQuiz(QuizOf(t + 100, kExamMode, 4));  // 5: the window closed mid-way
    recorder.Record({Answer(t + 110, true)});
    recorder.LeaveQuiz(t + 120);
    recorder.StartQuiz(QuizOf(t + 130, kExamMode, 4));  // 6: killed: stays running
    recorder.Record({Answer(t + 140, true)});
    EXPECT_FALSE(recorder.TakeNotice().has_value());
  }
  RecordStore store(path);
  const std::vector<RecordedQuiz> quizzes = store.AllQuizzes();
  ASSERT_EQ(quizzes.size(), 5u);
  struct Expected {
    std::int64_t start, end, last;
    std::int32_t mode;
    QuizOutcome outcome;
    std::int32_t percent, points;
    const char* grade;
  };
  const Expected expected[] = {
      {t, t + 21, t + 20, kExamMode, QuizOutcome::kFinished, 66, 2, "6. Epoque Momoyama"},
      {t + 40, t + 60, t + 50, kFreeMode, QuizOutcome::kAbandoned, 0, 0, ""},
      {t + 70, t + 90, t + 80, kFreeMode, QuizOutcome::kFinished, 0, 0, ""},
      {t + 100, t + 120, t + 110, kExamMode, QuizOutcome::kAbandoned, 0, 0, ""},
      {t + 130, 0, t + 140, kExamMode, QuizOutcome::kRunning, 0, 0, ""},
  };
  for (std::size_t i = 0; i < quizzes.size(); ++i) {
    SCOPED_TRACE(i);
    const RecordedQuiz& q = quizzes[i];
    EXPECT_EQ(q.startUtc, expected[i].start);
    EXPECT_EQ(q.endUtc, expected[i].end);
    EXPECT_EQ(q.lastAnswerUtc, expected[i].last);
    EXPECT_EQ(q.mode, expected[i].mode);
    EXPECT_EQ(q.outcome, expected[i].outcome);
    EXPECT_EQ(q.percent, expected[i].percent);
    EXPECT_EQ(q.points, expected[i].points);
    EXPECT_EQ(q.grade, expected[i].grade);
    EXPECT_EQ(q.alphabet, kBothAlphabets);
    EXPECT_EQ(q.pageSize, 3);
  }
  // Each answer tied to its quiz; the earlier ones to none.
  std::vector<std::int64_t> owners;
  for (const RecordedAnswer& answer : store.AllAnswers()) owners.push_back(answer.quiz);
  std::vector<std::int64_t> expectedOwners(kFixtureAnswers, 0);
  const std::int64_t id1 = quizzes[0].id;
  for (std::int64_t owner :
       {id1, id1, id1, quizzes[1].id, quizzes[2].id, quizzes[2].id, quizzes[3].id, quizzes[4].id})
    expectedOwners.push_back(owner);
  EXPECT_EQ(owners, expectedOwners);
  ExpectWhole(path, kFixtureAnswers + 8);

  const Progress progress = ComputeProgress(store.LoadProgress(t + 200), t + 200);
  ASSERT_EQ(progress.exams.size(), 1u);
  EXPECT_EQ(progress.exams[0].percent, 66);
  EXPECT_EQ(progress.totals.quizzes, 5);
  EXPECT_EQ(progress.totals.quizzesAbandoned, 2);
  EXPECT_EQ(progress.totals.quizSeconds, 20 + 10 + 10 + 10 + 10);
}

TEST_F(RecordProgressTest, AnswersAndEndsWaitingInMemoryShowAndAreWrittenLater) {
  const std::string path = Version1(RecordPath());
  const std::int64_t t = 1'766'000'000;
  AnswerRecorder recorder(path);
  recorder.StartQuiz(QuizOf(t, kExamMode, 2));
  // Another program holds the record: the answers and the end wait.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  // The writer thread may be bringing the file up to date or writing the
  // start just now: the other program waits its turn for the lock.
  sqlite3_busy_timeout(holder, 10'000);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  recorder.Record({Answer(t + 5, true), Answer(t + 5, false, 10, 0)});
  recorder.FinishQuiz(50, 1, "8. Epoque Dynasties", t + 6);
  ASSERT_TRUE(recorder.Settle());
  EXPECT_TRUE(recorder.TakeNotice().has_value());

  const ProgressRecord waiting = ReadProgress(recorder.Snapshot(), t + 10);
  ASSERT_EQ(waiting.quizzes.size(), 1u);
  EXPECT_EQ(waiting.quizzes[0].outcome, QuizOutcome::kFinished);
  EXPECT_EQ(waiting.quizzes[0].lastAnswerUtc, t + 5);
  EXPECT_EQ(waiting.kana[0][10][0].answers, 1);

  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(holder);
  recorder.StartQuiz(QuizOf(t + 20, kFreeMode, 1));
  recorder.Record({Answer(t + 25, true)});
  ASSERT_TRUE(recorder.Settle());
  const ProgressRecord written = ReadProgress(recorder.Snapshot(), t + 30);
  EXPECT_TRUE(recorder.Snapshot().pending.empty());
  ASSERT_EQ(written.quizzes.size(), 2u);
  EXPECT_EQ(written.quizzes[0].grade, "8. Epoque Dynasties");
  EXPECT_EQ(written.quizzes[0].outcome, QuizOutcome::kFinished);
  EXPECT_EQ(written.kana[0][10][0].answers, 1);
  ExpectWhole(path, kFixtureAnswers + 3);
}

// While it lives, every connection that only reads `path` has another
// program add one answer (through a connection of its own) each time it ends
// a reading, at most `most` times: another instance writing while the
// progress window reads.
class WriterBetweenReadings {
 public:
  WriterBetweenReadings(std::string path, int most)
      : path_(std::move(path)),
        most_(most),
        layer_("torakuni-writer-between-readings", [](sqlite3_vfs& vfs) { vfs.xOpen = &Open; }) {
    current_ = this;
  }
  void Arm() { armed_ = true; }
  int written() const { return written_; }

 private:
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
    WriterBetweenReadings& self = *current_;
    sqlite3_vfs* base = self.layer_.base();
    const int code = base->xOpen(base, name, file, flags, out);
    if (code == SQLITE_OK && file->pMethods != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0 &&
        (flags & SQLITE_OPEN_READONLY) != 0 && name != nullptr && SameName(self.path_, name)) {
      self.methods_ = *file->pMethods;
      self.baseMethods_ = file->pMethods;
      self.methods_.xShmLock = &ShmLock;
      file->pMethods = &self.methods_;
    }
    return code;
  }
  // SQLite hands its layer the full name, with backslashes on Windows.
  static bool SameName(std::string path, std::string name) {
    if (files::kNativeStyle == files::PathStyle::kWindows) {
      std::replace(path.begin(), path.end(), '/', '\\');
      std::replace(name.begin(), name.end(), '/', '\\');
    }
    return path == name;
  }
  // A reading ends when its connection lets go of its mark in the journal's index.
  static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    WriterBetweenReadings& self = *current_;
    const int code = self.baseMethods_->xShmLock(file, offset, n, flags);
    constexpr int kFirstReadMark = 3;
    if (code == SQLITE_OK && self.armed_ && self.written_ < self.most_ &&
        flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_SHARED) && offset >= kFirstReadMark && n == 1)
      self.WriteOne();
    return code;
  }
  void WriteOne() {
    sqlite3* db = nullptr;
    const std::string sql =
        "INSERT INTO answers (answered_at, kana_row, kana_col, alphabet, direction, mode, given, "
        "correct) VALUES (" + std::to_string(1'766'000'100 + written_) + ", 2, 0, 72, 11, 30, 'sa', 1)";
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, layer_.base()->zName) != SQLITE_OK ||
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "the other program could not write: " << sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    ++written_;
  }

  static inline WriterBetweenReadings* current_ = nullptr;
  std::string path_;
  int most_;
  sqlite3_io_methods methods_{};
  const sqlite3_io_methods* baseMethods_ = nullptr;
  bool armed_ = false;
  int written_ = 0;
  testing::FileLayer layer_;
};

// The progress window's figures are read as of one moment: answers another
// program adds meanwhile count in every figure or in none, so that the
// answers per kana and per quarter hour, and the quizzes, agree.
TEST_F(RecordProgressTest, TheFiguresAgreeWhileAnotherProgramWrites) {
  const std::string path = RecordPath();
  const std::int64_t t = 1'766'000'000;
  {
    AnswerRecorder recorder(path);
    recorder.StartQuiz(QuizOf(t, kFreeMode, 3));
    recorder.Record({Answer(t + 10, true), Answer(t + 10, false, 1, 1)});
    ASSERT_TRUE(recorder.Settle());
  }
  ProgressRecord read;
  int written = 0;
  {
    WriterBetweenReadings writer(path, 1000);
    writer.Arm();
    AnswerRecorder::ProgressSnapshot snapshot;
    snapshot.path = path;
    read = ReadProgress(snapshot, t + 600);
    written = writer.written();
  }
  ASSERT_GT(written, 0) << "no reading was seen to end";
  std::int64_t perKana = 0, perQuarter = 0;
  for (const HistoryGrid& alphabet : read.kana)
    for (const auto& line : alphabet)
      for (const KanaHistory& kana : line) perKana += kana.answers;
  for (const AnswerSlot& slot : read.quarters) perQuarter += slot.answers;
  EXPECT_EQ(perKana, perQuarter) << "answers per kana and per quarter hour disagree";
  EXPECT_LT(perKana, 2 + written) << "the answer written as the reading ended was counted";
}

// The progress window is asked for right after a marking, while the writer
// is putting that marking into the file (or making the file for the first
// one): every answer counts once, never twice (in the file and still
// waiting) nor not at all, and a file half made is never read.
TEST_F(RecordProgressTest, AnswersGivenWhileTheWindowReadsCountOnce) {
  for (const bool fileThere : {false, true}) {
    SCOPED_TRACE(fileThere ? "the file was there" : "no file yet");
    const std::string path = Path(fileThere ? "there.sqlite" : "new.sqlite");
    if (fileThere) RecordStore{path};
    const std::int64_t t = 1'766'000'000;
    AnswerRecorder recorder(path);
    recorder.StartQuiz(QuizOf(t, kFreeMode, 40));
    for (int given = 1; given <= 40; ++given) {
      recorder.Record({Answer(t + given, given % 3 != 0, given % 5, 0)});
      const ProgressRecord read = recorder.AskProgress(t + 60).get();
      std::int64_t counted = 0;
      for (const AnswerSlot& slot : read.quarters) counted += slot.answers;
      ASSERT_EQ(counted, given) << "after answer " << given;
      ASSERT_EQ(read.quizzes.size(), 1u) << "after answer " << given;
    }
  }
}

// Holds the write lock of the record named by its argument (having said 'y')
// until the test's word.
TORAKUNI_CHILD(HoldWriteLock) {
  if (arguments.size() != 1) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open(arguments[0].c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return 1;
  testing::TellParent("y");
  testing::HearFromParent();
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return 0;
}

// Says 'y', then opens the record named by its first argument, which brings
// it up to date, and writes one answer (its time from the second argument).
// 3 when the record was held too long, 4 or 5 for any other failure.
TORAKUNI_CHILD(BringUpToDateAndWrite) {
  if (arguments.size() != 2) return 2;
  const int child = std::stoi(arguments[1]);
  try {
    testing::TellParent("y");
    RecordStore store(arguments[0]);
    store.Append({Answer(1'766'000'000 + child, true)});
  } catch (const RecordError& error) {
    std::fprintf(stderr, "child %d: %s\n", child, error.what());
    return error.fault() == RecordFault::kLocked ? 3 : 4;
  } catch (...) {
    return 5;
  }
  return 0;
}

TEST_F(RecordProgressTest, TwoProgramsBringingTheFileUpToDateAtOnce) {
  const std::string path = Version1(RecordPath());
  // Both programs read version 1 while a third holds the write lock, then
  // both want to change it: the second finds it done. (Each in a process of
  // its own: SQLite's locks belong to a process.)
  // Every wait gives up after a minute: a child that failed never holds the test.
  testing::ChildProcess holder;
  ASSERT_TRUE(holder.StartChild("HoldWriteLock", {path})) << holder.why();
  ASSERT_EQ(holder.Receive(), 'y') << "the third program could not hold the write lock";
  testing::ChildProcess children[2];
  for (int child = 0; child < 2; ++child) {
    ASSERT_TRUE(children[child].StartChild("BringUpToDateAndWrite", {path, std::to_string(child)}))
        << children[child].why();
  }
  for (testing::ChildProcess& child : children) ASSERT_EQ(child.Receive(), 'y');
  // Long enough for both to be waiting on the lock on any machine that is
  // not stalled; shorter than their wait for it. Were they slower, the test
  // would only check less, never fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(holder.Send("g"));
  EXPECT_EQ(holder.Wait(), 0);
  std::size_t written = 0;
  for (testing::ChildProcess& child : children) {
    const int status = child.Wait();
    EXPECT_TRUE(status == 0 || status == 3) << status;
    if (status == 0) ++written;
  }
  EXPECT_GE(written, 1u);
  EXPECT_EQ(Sql(path, "PRAGMA user_version"), std::to_string(RecordStore::kSchemaVersion));
  ExpectWhole(path, kFixtureAnswers + written);
}

TEST_F(RecordProgressTest, AFullDiskDuringTheChangeLeavesAWholeVersion1File) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a small disk";
#else
  constexpr int kExtra = 120000;
  const std::string big = Version1(Path("big.sqlite"), kExtra);
  const std::string disk = Path("disk");
  ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
  const auto size = fs::file_size(big);
  const std::string options = "size=" + std::to_string(size / 1024 + 256) + "k";
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  struct Unmount {
    std::string folder;
    ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string path = disk + "/torakuni.sqlite";
  fs::copy_file(big, path);

  AnswerRecorder recorder(path);
  recorder.Record({Answer(1'766'000'000, true)});
  ASSERT_TRUE(recorder.Settle());
  const auto notice = recorder.TakeNotice();
  ASSERT_TRUE(notice.has_value()) << "the change fitted: the test proves nothing";
  EXPECT_NE(notice->find("le disque monté sur " + disk + " est plein"), std::string::npos)
      << *notice;
  // The file is still read as it is, with the answer waiting in memory.
  std::vector<RecordedAnswer> all = RecordStore(big, RecordStore::Opening::kRead).AllAnswers();
  all.push_back(Answer(1'766'000'000, true));
  EXPECT_EQ(recorder.History(), FoldAnswers(all));
  ExpectWhole(path, kFixtureAnswers + kExtra);
  EXPECT_EQ(Sql(path, "PRAGMA user_version"), "1");
#endif
}

// How many bytes this process has written, all threads together (Linux).
[[maybe_unused]] long long BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// An upgrade that does not fit on the record's disk fails once: it is not
// tried again at each marking, the answers wait, and once the disk has room
// again it is done and they are written.
TEST_F(RecordProgressTest, AnUpgradeThatDoesNotFitIsTriedAgainOnlyOnceThereIsRoom) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a small disk and makes it bigger";
#else
  constexpr int kExtra = 120000;
  const std::string big = Version1(Path("big.sqlite"), kExtra);
  const std::string disk = Path("disk");
  const auto size = fs::file_size(big);
  testing::Mount mount(disk, "size=" + std::to_string(size / 1024 + 256) + "k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  if (BytesWritten() < 0) GTEST_SKIP() << "no /proc/self/io to count the bytes written";
  const std::string path = disk + "/torakuni.sqlite";
  fs::copy_file(big, path);

  AnswerRecorder recorder(path);
  recorder.Record({Answer(1'766'000'000, true)});
  ASSERT_TRUE(recorder.Settle());
  ASSERT_TRUE(recorder.TakeNotice().has_value()) << "the change fitted: the test proves nothing";
  const long long before = BytesWritten();
  for (int i = 1; i <= 3; ++i) {
    recorder.Record({Answer(1'766'000'000 + i, i % 2 == 0)});
    ASSERT_TRUE(recorder.Settle());
  }
  EXPECT_LT(BytesWritten() - before, 128 * 1024) << "the change was tried again at each marking";
  EXPECT_EQ(recorder.Waiting(), 4u);
  EXPECT_EQ(Sql(path, "PRAGMA user_version"), "1");

  const std::string bigger = "size=" + std::to_string(size / 1024 + 16 * 1024) + "k";
  ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, bigger.c_str()), 0);
  recorder.Record({Answer(1'766'000'010, true)});
  ASSERT_TRUE(recorder.Settle());
  EXPECT_EQ(recorder.Waiting(), 0u);
  EXPECT_EQ(Sql(path, "PRAGMA user_version"), std::to_string(RecordStore::kSchemaVersion));
  ExpectWhole(path, kFixtureAnswers + kExtra + 5);
#endif
}

// Bringing a large record up to date needs no temporary folder: a small one
// on a disk of its own (as /var/tmp may be) does not make it fail.
TEST_F(RecordProgressTest, BringingALargeFileUpToDateNeedsNoTemporaryFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: it mounts a small temporary folder";
#else
  const std::string temporary = Path("tmp");
  testing::Mount mount(temporary, "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  constexpr int kExtra = 300000;
  const std::string path = Version1(RecordPath(), kExtra);
  struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& folder) {
      sqlite3_temp_directory = sqlite3_mprintf("%s", folder.c_str());
    }
    ~TemporaryFolder() {
      sqlite3_free(sqlite3_temp_directory);
      sqlite3_temp_directory = nullptr;
    }
  } inSmallFolder(temporary);
  EXPECT_EQ(RecordStore(path).SchemaVersion(), RecordStore::kSchemaVersion);
  ExpectWhole(path, kFixtureAnswers + kExtra);
#endif
}

// Opens the record named by its argument, which brings it up to date; 2 when
// that fails.
TORAKUNI_CHILD(BringUpToDate) {
  if (arguments.size() != 1) return 2;
  try {
    RecordStore store(arguments[0]);
  } catch (...) {
    return 2;
  }
  return 0;
}

TEST_F(RecordProgressTest, AKillDuringTheChangeLeavesAWholeFile) {
  constexpr int kExtra = 300000;
  const std::string path = Version1(RecordPath(), kExtra);
  testing::ChildProcess change;
  ASSERT_TRUE(change.StartChild("BringUpToDate", {path})) << change.why();
  // Killed as soon as the change is being written into the journal.
  const fs::path wal = files::PathOf(path + "-wal");
  bool killed = false;
  while (!change.Ended()) {
    std::error_code error;
    if (fs::exists(wal, error) && fs::file_size(wal, error) > 32 * 1024) {
      change.Kill();
      killed = change.EndedByKill();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!killed) ADD_FAILURE() << "the change ended before the kill: status " << change.Wait();
  ExpectWhole(path, kFixtureAnswers + kExtra);
  std::printf("killed with the file at version %s\n", Sql(path, "PRAGMA user_version").c_str());
  RecordStore store(path);
  EXPECT_EQ(store.SchemaVersion(), RecordStore::kSchemaVersion);
  ExpectWhole(path, kFixtureAnswers + kExtra);
}

}  // namespace
}  // namespace torakuni
