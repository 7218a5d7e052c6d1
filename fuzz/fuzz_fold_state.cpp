// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the decoder of the fold's kept state as the body of
// a state (after a right stamp, before a right check sum, so that the bytes
// reach the grids, the days, the quarters and the quizzes); what it accepts
// is carried on by the fold and must come back the same through the encoder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/fold_state.h"
#include "core/quiz_settings.h"
#include "core/record_fold.h"

namespace {

void Varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint64_t calendar = torakuni::LocalCalendarMark();
  const torakuni::FoldStamp stamp{2, 0, calendar};
  std::string bytes = "TKFS";
  Varint(bytes, 1);  // the format
  Varint(bytes, static_cast<std::uint64_t>(stamp.recordVersion));
  Varint(bytes, 0);  // the row
  Varint(bytes, calendar);
  bytes.append(reinterpret_cast<const char*>(data), size);
  const std::uint64_t sum = torakuni::FoldStateCheckSum(bytes);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));

  std::optional<torakuni::RecordFold> fold = torakuni::DecodeFoldState(bytes, stamp);
  if (!fold) return 0;
  torakuni::RecordedAnswer answer;
  answer.timeUtc = 1'760'000'000;
  answer.row = 3;
  answer.alphabet = torakuni::kKatakana;
  answer.given = "tsu";
  torakuni::FoldAnswer(*fold, answer);
  if (torakuni::DecodeFoldState(torakuni::EncodeFoldState(*fold, stamp), stamp) != fold) std::abort();
  return 0;
}
