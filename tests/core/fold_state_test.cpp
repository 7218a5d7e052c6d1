// SPDX-License-Identifier: MIT
#include "core/fold_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/look_alikes.h"
#include "core/quiz_settings.h"
#include "core/record_fold.h"
#include "tests/support/time_zone.h"

namespace torakuni {
namespace {

// Checks that a fold of practice answers can be stored as bytes and taken up again later. Practice
// makes repeatable random answers, Folded turns them into a RecordFold, and StampOf describes the
// record version, row and calendar the bytes are valid for. The tests encode a fold, then decode
// it under the same stamp, another stamp, or after damage to the bytes. A decoded state must equal
// the one stored and go on folding new answers; a refusal is an empty optional. The stamp reads
// the calendar in place when it is made, so the time zone must not change between encoding and
// decoding.
constexpr std::int64_t kStart = 1'760'000'000;

// Answers over two months on random kana, both alphabets, some naming a
// look-alike, some in quizzes, the clock set back once and one answer at
// each end of time.
std::vector<RecordedAnswer> Practice(std::size_t count, unsigned seed) {
  std::mt19937 engine(seed);
  const GridCell shi = *CellOfRoumaji("shi");
  std::vector<RecordedAnswer> answers;
  std::int64_t time = kStart;
  for (std::size_t i = 0; i < count; ++i) {
    time += static_cast<std::int64_t>(engine() % 20000);
    if (i == count / 2) time -= 40 * 86400;  // the clock set back
    RecordedAnswer a;
    a.timeUtc = time;
    a.row = static_cast<std::uint8_t>(engine() % kRows);
    a.col = static_cast<std::uint8_t>(engine() % kCols);
    a.alphabet = engine() % 2 == 0 ? kHiragana : kKatakana;
    a.right = engine() % 3 != 0;
    a.sens = i % 5 == 0 ? kWritten : kKanaToRoumaji;
    a.given = a.right ? "ok" : "x";
    // Overwrites the random fields after they are drawn, so the engine's sequence stays the same.
    // Answer 0 is written and gives "ツ"; answer 7 is not and gives "tsu".
    if (i % 7 == 0) {
      // シ taken for ツ, typed or drawn.
      a.row = static_cast<std::uint8_t>(shi.row);
      a.col = static_cast<std::uint8_t>(shi.col);
      a.alphabet = kKatakana;
      a.right = false;
      a.given = a.sens == kWritten ? "ツ" : "tsu";
    }
    // About one answer in four has quiz 0; the others go by thirties, so answers 0 to 29 name quiz
    // 1 and 30 to 59 quiz 2.
    a.quiz = engine() % 4 == 0 ? 0 : static_cast<std::int64_t>(i / 30 + 1);
    answers.push_back(a);
  }
  // Needs a count of at least 1, since front() of an empty vector is undefined. The result holds
  // two answers more than asked for: 60 gives 62.
  RecordedAnswer edge = answers.front();
  edge.timeUtc = 0;
  answers.push_back(edge);
  edge.timeUtc = INT64_MAX / 2;
  answers.push_back(edge);
  return answers;
}

FoldStamp StampOf(const RecordFold& fold) { return {2, fold.lastRow, LocalCalendarMark()}; }

// lastRow is set by hand and must be set before StampOf, which copies it into the stamp.
RecordFold Folded(const std::vector<RecordedAnswer>& answers, std::int64_t lastRow) {
  RecordFold fold = Fold({}, answers);
  fold.lastRow = lastRow;
  return fold;
}

// Swaps the last 8 bytes for the check sum of what precedes them, lowest byte first, so that an
// edited state gets past the sum and meets the decoder's other checks.
std::string Resealed(std::string bytes) {
  bytes.resize(bytes.size() - 8);
  const std::uint64_t sum = FoldStateCheckSum(bytes);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
  return bytes;
}

TEST(FoldStateTest, AStateReadBackCarriesOnAsTheFoldOfEveryAnswer) {
  const std::vector<RecordedAnswer> all = Practice(3000, 1);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, all.size() / 2, all.size()}) {
    SCOPED_TRACE(cut);
    const std::vector<RecordedAnswer> before(all.begin(),
                                             all.begin() + static_cast<std::ptrdiff_t>(cut));
    // The 41 keeps the row apart from the number of answers, so a row merely counted from them
    // would show.
    const RecordFold fold = Folded(before, static_cast<std::int64_t>(cut) + 41);
    const std::optional<RecordFold> read =
        DecodeFoldState(EncodeFoldState(fold, StampOf(fold)), StampOf(fold));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, fold);
    // Only the kana are compared, as lastRow was set by hand on one side only.
    EXPECT_EQ(Fold(*read, {all.begin() + static_cast<std::ptrdiff_t>(cut), all.end()}).kana,
              Fold({}, all).kana);
  }
}

TEST(FoldStateTest, AStateMadeForAnotherRowVersionOrCalendarIsRefused) {
  const RecordFold fold = Folded(Practice(200, 2), 200);
  const FoldStamp made = StampOf(fold);
  const std::string bytes = EncodeFoldState(fold, made);
  struct Case {
    const char* what;
    FoldStamp expected;
  };
  // Rows 199 and 201 both fail against 200: the row must match exactly, not just be recent enough.
  const std::vector<Case> cases{
      {"another row (rows added or taken away since)", {made.recordVersion, 199, made.calendar}},
      {"a later row", {made.recordVersion, 201, made.calendar}},
      {"another record version", {3, made.row, made.calendar}},
      {"another calendar", {made.recordVersion, made.row, made.calendar ^ 1}},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeFoldState(bytes, c.expected)) << c.what;
  EXPECT_TRUE(DecodeFoldState(bytes, made));
}

TEST(FoldStateTest, ACutOrChangedStateIsRefused) {
  const RecordFold fold = Folded(Practice(60, 3), 60);
  const std::string bytes = EncodeFoldState(fold, StampOf(fold));
  for (std::size_t size = 0; size < bytes.size(); ++size)
    ASSERT_FALSE(DecodeFoldState(bytes.substr(0, size), StampOf(fold))) << "cut at " << size;
  ASSERT_FALSE(DecodeFoldState(bytes + '\0', StampOf(fold)));
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (const int flip : {0x01, 0x80}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      ASSERT_FALSE(DecodeFoldState(changed, StampOf(fold))) << "byte " << at;
    }
  }
}

// A hand-made state that passes the check sum is bad input all the same:
// whatever it holds, decoding ends, and what it accepts is a state the fold
// can carry on.
TEST(FoldStateTest, AnyResealedStateIsRefusedOrAStateTheFoldCanCarryOn) {
  const std::vector<RecordedAnswer> more = Practice(50, 4);
  const RecordFold fold = Folded(Practice(100, 5), 100);
  const FoldStamp stamp = StampOf(fold);
  const std::string bytes = EncodeFoldState(fold, stamp);
  std::mt19937 engine(6);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string changed = bytes;
    const int edits = 1 + static_cast<int>(engine() % 4);
    for (int e = 0; e < edits; ++e) {
      // Spares the first 4 bytes and the last 8, which Resealed rewrites: with 112 bytes,
      // positions run from 4 to 103.
      const std::size_t at = 4 + engine() % (changed.size() - 12);
      switch (engine() % 3) {
        case 0: changed[at] = static_cast<char>(engine()); break;
        case 1: changed.erase(at, 1 + engine() % 3); break;
        default: changed.insert(at, 1 + engine() % 3, static_cast<char>(engine())); break;
      }
    }
    const std::optional<RecordFold> read = DecodeFoldState(Resealed(changed), stamp);
    if (!read) continue;
    ++accepted;
    for (const auto& line : read->kana) {
      for (const KanaHistory& kana : line) {
        ASSERT_LE(kana.recent.size(), kTintWindow);
        ASSERT_LE(kana.wrong, kana.answers);
        for (std::size_t d = 1; d < kana.days.size(); ++d)
          ASSERT_LT(kana.days[d - 1].day, kana.days[d].day);
      }
    }
    for (std::size_t q = 1; q < read->quarters.size(); ++q)
      ASSERT_LT(read->quarters[q - 1].slot, read->quarters[q].slot);
    const RecordFold carried = Fold(*read, more);
    // An empty optional never equals a fold, so a refusal fails here too.
    ASSERT_EQ(DecodeFoldState(EncodeFoldState(carried, stamp), stamp), carried);
  }
  // At least one round must be refused, or the decoder would be checking nothing beyond the sum.
  EXPECT_LT(accepted, 20000);
}

TEST(FoldStateTest, TheCalendarMarkFollowsTheTimeZone) {
  if (!testing::ZoneGuard("UTC").Set()) GTEST_SKIP() << testing::kZoneSkip;
  const auto markIn = [](const char* zone) {
    // The guard lives until the mark has been computed, so each mark belongs to its own zone.
    const testing::ZoneGuard guard(zone);
    return LocalCalendarMark();
  };
  const std::uint64_t utc = markIn("UTC");
  const std::uint64_t paris = markIn("Europe/Paris");
  const std::uint64_t tokyo = markIn("Asia/Tokyo");
  // Asked again after Tokyo, Paris must give the same mark: it depends on the zone, not on earlier
  // calls.
  EXPECT_EQ(markIn("Europe/Paris"), paris);
  EXPECT_NE(utc, paris);
  EXPECT_NE(paris, tokyo);
  EXPECT_NE(utc, tokyo);
}

}  // namespace
}  // namespace torakuni
