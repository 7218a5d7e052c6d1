// SPDX-License-Identifier: MIT
#pragma once
// The fold of the learner's answers (core/record_fold.h) as bytes, so that
// the record can keep it beside the rows it covers and a later run carry it on
// instead of folding every answer again.
//
// A state is believed only when it is whole (its check sum), of this format,
// made for the same record version, on a calendar that gives the same local
// days (the days answered depend on the time zone), and for the row it is
// kept with; anything else (damaged, hand-edited, another version's) is
// refused, and the fold is made again from the rows. Decoding never trusts a
// size or a value it reads: it is bounded by the bytes there are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/record_fold.h"

namespace torakuni {

// What a state must have been made for.
struct FoldStamp {
  int recordVersion = 0;  // the record's version (its tables)
  std::int64_t row = 0;   // the last row folded, the one the state is kept with
  std::uint64_t calendar = 0;  // LocalCalendarMark() when it was made
};

// A mark of the local calendar now in force (the time zone's offsets over
// the years): a state of the fold made under another one has other days.
std::uint64_t LocalCalendarMark();

// The state `fold` as bytes, stamped (`stamp.row` is taken from the fold).
std::string EncodeFoldState(const RecordFold& fold, const FoldStamp& stamp);

// The state in `bytes`, when it is whole and was made for `expected`;
// nothing otherwise.
std::optional<RecordFold> DecodeFoldState(std::string_view bytes, const FoldStamp& expected);

// The check sum a state's last 8 bytes hold (little-endian) of the bytes
// before them: for tests and the fuzz target, which make states of their own.
std::uint64_t FoldStateCheckSum(std::string_view bytes);

}  // namespace torakuni
