// SPDX-License-Identifier: MIT
// The answers table: one row per question answered, in the order they were
// given; its schema and upgrades, its insert (Append, in record_store.cpp,
// under the store's locks) and its reading in order from a row id, which
// every figure of the record is folded from.

#include <sqlite3.h>

#include <functional>
#include <utility>

#include "core/fold_state.h"
#include "record/answer_recorder.h"  // NowUtc
#include "record/record_store.h"
#include "record/statement.h"

namespace torakuni {

namespace {

// Version 1: the answers. The per-kana totals and their trigger are no longer
// read; they are still made and kept, for the releases that read them.
constexpr const char* kAnswers1 = R"sql(
CREATE TABLE IF NOT EXISTS answers (
  id          INTEGER PRIMARY KEY,
  answered_at INTEGER NOT NULL,  -- seconds since 1970-01-01 00:00 UTC
  kana_row    INTEGER NOT NULL CHECK (kana_row BETWEEN 0 AND 15),
  kana_col    INTEGER NOT NULL CHECK (kana_col BETWEEN 0 AND 7),
  alphabet    INTEGER NOT NULL,  -- 72 hiragana, 75 katakana
  direction   INTEGER NOT NULL,  -- 10 roumaji to kana, 11 kana to roumaji, 12 drawn (version 3)
  mode        INTEGER NOT NULL,  -- 30 free, 31 exam, 32 timed exam
  given       TEXT    NOT NULL,  -- roumaji given, empty when nothing was; drawn: the kana read
  correct     INTEGER NOT NULL CHECK (correct IN (0, 1))
);
-- A kana's latest answers: its rows in the order they were recorded.
CREATE INDEX IF NOT EXISTS answers_by_kana ON answers (kana_row, kana_col);
-- Running totals per kana, kept by the trigger in the same transaction.
CREATE TABLE IF NOT EXISTS kana_totals (
  kana_row INTEGER NOT NULL,
  kana_col INTEGER NOT NULL,
  answers  INTEGER NOT NULL,
  wrong    INTEGER NOT NULL,
  last_at  INTEGER NOT NULL,
  PRIMARY KEY (kana_row, kana_col)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS answers_totals AFTER INSERT ON answers BEGIN
  INSERT INTO kana_totals VALUES (NEW.kana_row, NEW.kana_col, 1, 1 - NEW.correct, NEW.answered_at)
  ON CONFLICT (kana_row, kana_col) DO UPDATE SET
    answers = answers + 1,
    wrong = wrong + excluded.wrong,
    last_at = max(last_at, excluded.last_at);
END;
)sql";

// Version 2: each answer's quiz, and the answers per quarter hour, filled
// from the answers already there (answers given before belong to no quiz).
// The sums and each quiz's latest answer, kept by the trigger, are no longer
// read either.
constexpr const char* kAnswers2 = R"sql(
ALTER TABLE answers ADD COLUMN quiz_id INTEGER REFERENCES quizzes (id);
CREATE TABLE answer_slots (
  slot    INTEGER PRIMARY KEY,  -- answered_at / 900, rounded down
  answers INTEGER NOT NULL,
  correct INTEGER NOT NULL
);
-- Summed row by row rather than grouped: a grouping sorts every answer
-- through a temporary file, which may lie on another, smaller disk.
INSERT INTO answer_slots
  SELECT answered_at / 900 - (answered_at < 0 AND answered_at % 900 != 0), 1, correct
  FROM answers WHERE true
  ON CONFLICT (slot) DO UPDATE SET
    answers = answers + 1,
    correct = correct + excluded.correct;
CREATE TRIGGER answers_slots AFTER INSERT ON answers BEGIN
  INSERT INTO answer_slots
  VALUES (NEW.answered_at / 900 - (NEW.answered_at < 0 AND NEW.answered_at % 900 != 0), 1,
          NEW.correct)
  ON CONFLICT (slot) DO UPDATE SET
    answers = answers + 1,
    correct = correct + excluded.correct;
  UPDATE quizzes SET last_answer_at = max(coalesce(last_answer_at, NEW.answered_at), NEW.answered_at)
  WHERE id = NEW.quiz_id;
END;
)sql";

}  // namespace

void RecordStore::UpgradeAnswers(int version) {
  if (version < 1) Execute(kAnswers1);
  if (version < 2) Execute(kAnswers2);
  // Version 3 changes no table: its answers may be drawings, and the
  // version number keeps older releases from writing beside them.
}

const char* const RecordStore::kInsertAnswer =
    "INSERT INTO answers (answered_at, kana_row, kana_col, alphabet, direction, mode, given, "
    "correct, quiz_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

void RecordStore::EachAnswerAfter(
    std::int64_t row, const std::function<void(const RecordedAnswer&, std::int64_t)>& each,
    std::int64_t limit) {
  // A version-1 file read as it is has no quizzes.
  Statement all{Prepare(
      SchemaVersion() >= 2
          ? "SELECT id, answered_at, kana_row, kana_col, alphabet, direction, mode, given, "
            "correct, coalesce(quiz_id, 0) FROM answers WHERE id > ?1 ORDER BY id LIMIT ?2"
          : "SELECT id, answered_at, kana_row, kana_col, alphabet, direction, mode, given, "
            "correct, 0 FROM answers WHERE id > ?1 ORDER BY id LIMIT ?2")};
  sqlite3_bind_int64(all.handle, 1, row);
  sqlite3_bind_int64(all.handle, 2, limit);
  int step = SQLITE_ROW;
  RecordedAnswer answer;
  while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) {
    answer.timeUtc = sqlite3_column_int64(all.handle, 1);
    answer.row = static_cast<std::uint8_t>(sqlite3_column_int(all.handle, 2));
    answer.col = static_cast<std::uint8_t>(sqlite3_column_int(all.handle, 3));
    answer.alphabet = sqlite3_column_int(all.handle, 4);
    answer.sens = sqlite3_column_int(all.handle, 5);
    answer.mode = sqlite3_column_int(all.handle, 6);
    const auto* given = reinterpret_cast<const char*>(sqlite3_column_text(all.handle, 7));
    answer.given = given != nullptr ? given : "";
    answer.right = sqlite3_column_int(all.handle, 8) != 0;
    answer.quiz = sqlite3_column_int64(all.handle, 9);
    each(answer, sqlite3_column_int64(all.handle, 0));
  }
  if (step != SQLITE_DONE) Fail(step, "answers");
}

RecordFold RecordStore::FoldFrom(RecordFold fold) {
  const std::int64_t now = NowUtc();
  EachAnswerAfter(fold.lastRow, [&fold, now](const RecordedAnswer& answer, std::int64_t id) {
    FoldRecordedAnswer(fold, answer, now);
    fold.lastRow = id;
  });
  return fold;
}

std::int64_t RecordStore::FoldSome(RecordFold& fold, std::int64_t limit) {
  const std::int64_t now = NowUtc();
  std::int64_t folded = 0;
  EachAnswerAfter(
      fold.lastRow,
      [&fold, &folded, now](const RecordedAnswer& answer, std::int64_t id) {
        FoldRecordedAnswer(fold, answer, now);
        fold.lastRow = id;
        ++folded;
      },
      limit);
  return folded;
}

RecordStore::Rows RecordStore::AnswersAfter(std::int64_t row) {
  Rows rows;
  rows.lastRow = row;
  EachAnswerAfter(row, [&rows](const RecordedAnswer& answer, std::int64_t id) {
    rows.answers.push_back(answer);
    rows.lastRow = id;
  });
  return rows;
}

HistoryGrid RecordStore::LoadHistory() { return FoldFrom({}).kana; }

// The fold's kept state: one column, on the last row it covers (NULL on the
// others), added without a new version: older releases neither read it nor
// mind it.
bool RecordStore::HasFoldColumn() {
  sqlite3_stmt* probe = nullptr;
  const int code = sqlite3_prepare_v2(db_, "SELECT fold_state FROM answers LIMIT 0", -1, &probe,
                                      nullptr);
  sqlite3_finalize(probe);
  return code == SQLITE_OK;
}

void RecordStore::AddFoldColumn() {
  if (HasFoldColumn()) return;
  Execute("BEGIN IMMEDIATE");
  try {
    // Another program may have added it meanwhile.
    if (!HasFoldColumn()) Execute("ALTER TABLE answers ADD COLUMN fold_state BLOB");
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::int64_t RecordStore::LastRow() {
  Statement last{Prepare("SELECT coalesce(max(id), 0) FROM answers")};
  const int step = sqlite3_step(last.handle);
  if (step != SQLITE_ROW) Fail(step, "last row");
  return sqlite3_column_int64(last.handle, 0);
}

std::optional<RecordFold> RecordStore::FindKeptFold(std::int64_t& below, std::int64_t count,
                                                    std::vector<std::int64_t>* passedOver) {
  const std::int64_t top = below;
  below = top > count ? top - count : 0;
  if (top <= 0 || !HasFoldColumn()) {
    below = 0;
    return std::nullopt;
  }
  Statement kept{Prepare(
      "SELECT id, fold_state FROM answers WHERE id <= ?1 AND id > ?2 AND fold_state IS NOT NULL "
      "ORDER BY id DESC")};
  sqlite3_bind_int64(kept.handle, 1, top);
  sqlite3_bind_int64(kept.handle, 2, below);
  const FoldStamp stamp{SchemaVersion(), 0, LocalCalendarMark()};
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(kept.handle)) == SQLITE_ROW) {
    FoldStamp expected = stamp;
    expected.row = sqlite3_column_int64(kept.handle, 0);
    const void* bytes = sqlite3_column_blob(kept.handle, 1);
    const int size = sqlite3_column_bytes(kept.handle, 1);
    // A state that is not believed is passed over: an older one may be.
    if (auto fold = DecodeFoldState(
            std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size)),
            expected)) {
      below = 0;
      return fold;
    }
    if (passedOver != nullptr) passedOver->push_back(expected.row);
  }
  if (step != SQLITE_DONE) Fail(step, "kept fold");
  return std::nullopt;
}

RecordFold RecordStore::KeptFold() {
  std::int64_t below = LastRow();
  while (below > 0)
    if (auto fold = FindKeptFold(below, std::int64_t{1} << 20)) return std::move(*fold);
  return {};
}

void RecordStore::WriteKeptFold(const std::string& bytes, std::int64_t row, std::int64_t older,
                                const std::vector<std::int64_t>& stale) {
  // The rows since the state kept before (some markings' worth), and those
  // of states found not believed: never a search through every row.
  Statement clear{Prepare(
      "UPDATE answers SET fold_state = NULL WHERE id >= ?1 AND id < ?2 AND fold_state IS NOT NULL")};
  const auto Clear = [&](std::int64_t from, std::int64_t to) {
    sqlite3_reset(clear.handle);
    sqlite3_bind_int64(clear.handle, 1, from);
    sqlite3_bind_int64(clear.handle, 2, to);
    const int cleared = sqlite3_step(clear.handle);
    if (cleared != SQLITE_DONE) Fail(cleared, "clearing the kept fold");
  };
  if (older > 0) Clear(older, row);
  for (const std::int64_t id : stale)
    if (id != row) Clear(id, id + 1);
  Statement keep{Prepare("UPDATE answers SET fold_state = ?2 WHERE id = ?1")};
  sqlite3_bind_int64(keep.handle, 1, row);
  sqlite3_bind_blob(keep.handle, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  const int step = sqlite3_step(keep.handle);
  if (step != SQLITE_DONE) Fail(step, "keeping the fold");
}

std::vector<RecordedAnswer> RecordStore::AllAnswers() { return AnswersAfter(0).answers; }

}  // namespace torakuni
