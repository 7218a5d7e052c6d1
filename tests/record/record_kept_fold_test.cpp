// SPDX-License-Identifier: MIT
// The fold's state kept in the record: a start reads it and only the rows
// after it; a state that is damaged, made for another row or calendar, or
// gone with the rows it covered is not believed, and the fold is made again
// from the rows; the file stays one that older releases read and write.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/core/temp_folder.h"
#include "tests/support/time_zone.h"
#include "tests/record/record_support.h"
#include "tests/support/big_record.h"

namespace torakuni {
namespace {

using namespace torakuni::testing;

constexpr std::int64_t kRows = 5000;
constexpr std::int64_t kKeptRow = kRows;

class KeptFoldTest : public TempFolderTest {
 protected:
  std::string RecordPath() const { return Path("torakuni.sqlite"); }

  static void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    char* error = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close_v2(db);
  }

  // A record of kRows answers read once by a run, which keeps the state of
  // its fold on the last row.
  void MakeRecord() {
    RecordStore{RecordPath()};
    ASSERT_EQ(FillRecord(RecordPath(), kRows), "");
    AnswerRecorder recorder(RecordPath());
    ASSERT_TRUE(recorder.Settle());
    ASSERT_EQ(Query(RecordPath(), "SELECT id FROM answers WHERE fold_state IS NOT NULL"),
              std::to_string(kKeptRow));
  }

  // What a new run shows once it has read the record.
  static HistoryGrid Started(const std::string& path) {
    AnswerRecorder recorder(path);
    EXPECT_TRUE(recorder.Settle());
    EXPECT_FALSE(recorder.Reading());
    return recorder.History();
  }
};

TEST_F(KeptFoldTest, AStartFoldsOnlyTheRowsAfterTheKeptState) {
  MakeRecord();
  const HistoryGrid before = RecordStore(RecordPath()).LoadHistory();
  // Rows the kept state covers, changed behind its back: a start that read
  // them again would show them.
  Sql(RecordPath(), "UPDATE answers SET correct = 1 - correct WHERE id < 100");
  ASSERT_FALSE(RecordStore(RecordPath()).LoadHistory() == before);
  EXPECT_TRUE(Started(RecordPath()) == before) << "the rows before the kept state were read again";
}

TEST_F(KeptFoldTest, AStateNotBelievedIsMadeAgainFromTheRows) {
  struct Case {
    const char* what;
    std::string sql;  // after the rows the state covers were changed
    const char* zone = nullptr;
  };
  const std::string last = std::to_string(kKeptRow);
  const std::vector<Case> cases{
      {"a byte of the state changed by hand",
       "UPDATE answers SET fold_state = CAST(substr(fold_state, 1, 40) || CASE WHEN "
       "substr(fold_state, 41, 1) = x'00' THEN x'01' ELSE x'00' END || substr(fold_state, 42) "
       "AS BLOB) WHERE id = " + last},
      {"the state cut short",
       "UPDATE answers SET fold_state = substr(fold_state, 1, 100) WHERE id = " + last},
      {"the state not a state", "UPDATE answers SET fold_state = 'TKFS' WHERE id = " + last},
      {"the state moved to another row",
       "UPDATE answers SET fold_state = (SELECT fold_state FROM answers WHERE id = " + last +
           ") WHERE id = 3; UPDATE answers SET fold_state = NULL WHERE id = " + last},
      {"the rows it covered taken away, others added after",
       "DELETE FROM answers WHERE id > 4000; INSERT INTO answers (answered_at, kana_row, kana_col, "
       "alphabet, direction, mode, given, correct) SELECT answered_at, kana_row, kana_col, "
       "alphabet, direction, mode, given, correct FROM answers WHERE id <= 1500"},
      {"another time zone", "", "Asia/Tokyo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(RecordPath().c_str());
    MakeRecord();
    const HistoryGrid kept = RecordStore(RecordPath()).LoadHistory();
    Sql(RecordPath(), "UPDATE answers SET correct = 1 - correct WHERE id < 100");
    if (!c.sql.empty()) Sql(RecordPath(), c.sql);
    std::optional<ZoneGuard> zone;
    if (c.zone != nullptr) {
      zone.emplace(c.zone);
      if (!zone->Set()) {
        std::printf("case \"%s\" skipped: %s\n", c.what, kZoneSkip);
        continue;
      }
    }
    const HistoryGrid rows = RecordStore(RecordPath()).LoadHistory();
    ASSERT_FALSE(rows == kept);
    EXPECT_TRUE(Started(RecordPath()) == rows) << "a state that is not right was believed";
    EXPECT_EQ(Query(RecordPath(), "SELECT count(*) FROM answers WHERE fold_state IS NOT NULL"), "1")
        << "the state made again replaces those not believed";
  }
}

// Older releases check that every table, index and trigger is one of theirs,
// name the columns they write and only add rows: the kept state is a column,
// and their rows are folded on after it.
TEST_F(KeptFoldTest, AnOlderReleaseStillKnowsTheFileAndItsRowsAreFoldedOn) {
  MakeRecord();
  EXPECT_EQ(Query(RecordPath(), "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                "WHERE name NOT IN ('answers', 'answers_by_kana', 'kana_totals', "
                                "'answers_totals', 'quizzes', 'answer_slots', 'answers_slots'))"),
            "<null>");
  EXPECT_EQ(Query(RecordPath(), "PRAGMA user_version"), std::to_string(RecordStore::kSchemaVersion));
  // What an older release writes, after the rows and before today (an answer
  // stamped in the future counts as given at the moment it is read).
  Sql(RecordPath(),
      "INSERT INTO answers (answered_at, kana_row, kana_col, alphabet, direction, mode, given, "
      "correct, quiz_id) VALUES (1750000000, 3, 3, 75, 11, 31, 'x', 0, NULL)");
  EXPECT_TRUE(Started(RecordPath()) == RecordStore(RecordPath()).LoadHistory());
  EXPECT_EQ(RecordStore(RecordPath()).KeptFold().lastRow, kKeptRow)
      << "one row more than the state kept: not kept again";
}

}  // namespace
}  // namespace torakuni
