// SPDX-License-Identifier: MIT
#include "core/fold_state.h"

#include <ctime>
#include <limits>

#include "core/file_system.h"
#include "core/progress.h"  // DaysFromCivil
#include "core/quiz_settings.h"

namespace torakuni {

namespace {

// Turns the fold of answers into bytes and back. EncodeFoldState writes the magic, the stamp, the
// grids, the timed results, the quarters and the quiz times through Writer, then appends a check
// sum over all of it. DecodeFoldState tests the magic and the sum, then the stamp, and reads the
// rest through Reader. Nothing in the bytes names a field, so each write needs its matching read
// at the same place in the order. LocalCalendarMark gives the value by which a stamp ties a state
// to the time zone it was made in.
constexpr char kMagic[] = {'T', 'K', 'F', 'S'};
// Raised whenever the layout or the meaning of the fold changes.
constexpr std::uint64_t kFormat = 2;  // 2: the drawings counted apart
constexpr std::size_t kSumBytes = 8;

}  // namespace

std::uint64_t FoldStateCheckSum(std::string_view bytes) {
  std::uint64_t sum = 14695981039346656037ull;  // FNV-1a
  for (const char c : bytes) {
    // The cast keeps a byte above 0x7f from being sign-extended where char is signed, which would
    // flip the upper bits and give another sum on such platforms.
    sum ^= static_cast<unsigned char>(c);
    sum *= 1099511628211ull;
  }
  return sum;
}

namespace {

// Appends numbers in a variable-length form to one growing string. Each method has a counterpart
// in Reader that must undo it exactly.
class Writer {
 public:
  // Seven bits go in each byte, lowest first, with the high bit set on every byte but the last:
  // 300 becomes 0xAC 0x02. A full 64-bit value takes ten bytes.
  void U(std::uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<char>((v & 0x7f) | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
  }
  // Moves the sign into bit 0 so that small values of either sign stay short: 3 is written as 6
  // and -3 as 5. The shift is done unsigned, so no value overflows.
  void S(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    U(v < 0 ? ~(u << 1) : u << 1);
  }
  // A step from `before` to `v`, wrapping (any two values have one).
  void Step(std::int64_t before, std::int64_t v) {
    // A step backward becomes a huge unsigned number, from 5 to 3 being 2^64 - 2. It takes ten
    // bytes, but Reader::Step wraps it back to 3.
    U(static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(before));
  }
  void Raw(std::string_view bytes) { out_.append(bytes); }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

// Reads what Writer wrote, without copying, so the bytes must outlive it. A failed read may
// already have moved at_, so callers give up at the first false instead of trying again.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool U(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= in_.size()) return false;
      const auto byte = static_cast<unsigned char>(in_[at_++]);
      // The tenth byte has room for bit 63 alone. Anything above 1 would lose bits in the shift or
      // ask for an eleventh byte.
      if (shift == 63 && byte > 1) return false;
      v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool S(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!U(u)) return false;
    // Undoes Writer::S: for 5, the shift gives 2 and its complement is -3.
    v = static_cast<std::int64_t>((u & 1) != 0 ? ~(u >> 1) : u >> 1);
    return true;
  }
  bool Step(std::int64_t before, std::int64_t& v) {
    std::uint64_t u = 0;
    if (!U(u)) return false;
    v = static_cast<std::int64_t>(static_cast<std::uint64_t>(before) + u);
    return true;
  }
  // A count no larger than `most` nor than the bytes left (each item takes one at least).
  bool Count(std::size_t& n, std::uint64_t most) {
    std::uint64_t u = 0;
    // Tested before the caller sizes anything by n, so a few bytes that claim a billion items
    // allocate nothing. at_ never passes the size, so the subtraction cannot wrap.
    if (!U(u) || u > most || u > in_.size() - at_) return false;
    n = static_cast<std::size_t>(u);
    return true;
  }
  bool NonNegative(std::int64_t& v) {
    std::uint64_t u = 0;
    // A larger value would turn negative in the cast below.
    if (!U(u) || u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return false;
    v = static_cast<std::int64_t>(u);
    return true;
  }
  bool Done() const { return at_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// Takes unsigned values so that a negative index, once cast, is huge and fails as well.
bool InGrid(std::uint64_t row, std::uint64_t col) { return row < kRows && col < kCols; }

void WriteHistory(Writer& w, const KanaHistory& h) {
  w.U(static_cast<std::uint64_t>(h.answers));
  w.U(static_cast<std::uint64_t>(h.wrong));
  w.S(h.lastTimeUtc);
  w.U(h.recent.size());
  for (const bool right : h.recent) w.U(right ? 1 : 0);
  w.U(h.days.size());
  // Days are kept as steps, the first one counted from 0: 20000, 20001, 20005 are written as
  // 20000, 1, 4.
  std::int64_t day = 0;
  for (const DayAnswer& d : h.days) {
    w.Step(day, d.day);
    w.U(d.right ? 1 : 0);
    day = d.day;
  }
  w.U(static_cast<std::uint64_t>(h.slips));
  w.U(h.lastSlip ? 1 : 0);
  if (h.lastSlip) {
    w.U(static_cast<std::uint64_t>(h.lastSlip->takenFor.row));
    w.U(static_cast<std::uint64_t>(h.lastSlip->takenFor.col));
    w.U(static_cast<std::uint64_t>(h.lastSlip->alphabet));
  }
  w.U(static_cast<std::uint64_t>(h.written));
  w.U(static_cast<std::uint64_t>(h.writtenWrong));
}

bool ReadBit(Reader& r, bool& bit) {
  std::uint64_t u = 0;
  if (!r.U(u) || u > 1) return false;
  bit = u == 1;
  return true;
}

// A kana's history as a fold makes it: counts that agree, at most
// kTintWindow latest answers, days in order, a look-alike in the grid.
bool ReadHistory(Reader& r, KanaHistory& h) {
  std::size_t n = 0;
  // The tests read the fields in the order WriteHistory wrote them, so moving one would assign
  // bytes to the wrong field. answers is known to be non-negative before it is cast to unsigned.
  if (!r.NonNegative(h.answers) || !r.NonNegative(h.wrong) || h.wrong > h.answers ||
      !r.S(h.lastTimeUtc) || !r.Count(n, kTintWindow) ||
      n > static_cast<std::uint64_t>(h.answers))
    return false;
  h.recent.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    bool right = false;
    if (!ReadBit(r, right)) return false;
    h.recent[i] = right;
  }
  if (!r.Count(n, static_cast<std::uint64_t>(h.answers))) return false;
  h.days.resize(n);
  std::int64_t day = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t next = 0;
    // The range is tested on the 64-bit value, before the narrowing cast. Days must rise strictly,
    // which also refuses duplicates; the first is exempt from that test because it may be 0 or
    // negative.
    if (!r.Step(day, next) || next < std::numeric_limits<LocalDayNumber>::min() ||
        next > std::numeric_limits<LocalDayNumber>::max() || (i > 0 && next <= day) ||
        !ReadBit(r, h.days[i].right))
      return false;
    h.days[i].day = static_cast<LocalDayNumber>(next);
    day = next;
  }
  // Answers and days go together: a history with answers but no day, or the reverse, is refused.
  if ((h.answers > 0) != (n > 0)) return false;
  bool slip = false;
  if (!r.NonNegative(h.slips) || h.slips > h.wrong || !ReadBit(r, slip)) return false;
  h.lastSlip.reset();
  if (slip) {
    std::uint64_t row = 0, col = 0, alphabet = 0;
    // The cell is tested while still unsigned, before the casts to int below could change its
    // value.
    if (!r.U(row) || !r.U(col) || !r.U(alphabet) || !InGrid(row, col) ||
        (alphabet != static_cast<std::uint64_t>(kHiragana) &&
         alphabet != static_cast<std::uint64_t>(kKatakana)))
      return false;
    h.lastSlip = LookAlikeSlip{GridCell{static_cast<int>(row), static_cast<int>(col)},
                               static_cast<std::int32_t>(alphabet)};
  }
  return r.NonNegative(h.written) && h.written <= h.answers && r.NonNegative(h.writtenWrong) &&
         h.writtenWrong <= h.written && h.writtenWrong <= h.wrong;
}

void WriteGrid(Writer& w, const HistoryGrid& grid) {
  for (const auto& line : grid)
    for (const KanaHistory& h : line) WriteHistory(w, h);
}

bool ReadGrid(Reader& r, HistoryGrid& grid) {
  for (auto& line : grid)
    for (KanaHistory& h : line)
      if (!ReadHistory(r, h)) return false;
  return true;
}

void WriteStamp(Writer& w, const FoldStamp& stamp) {
  // The format comes first, so that a state of another layout is refused before its other fields
  // are read with the wrong meaning.
  w.U(kFormat);
  w.U(static_cast<std::uint64_t>(stamp.recordVersion));
  w.S(stamp.row);
  w.U(stamp.calendar);
}

}  // namespace

std::uint64_t LocalCalendarMark() {
  // The offset from UTC, in minutes, at mid-January and mid-July of every
  // other year from 1970 to 2060.
  std::uint64_t mark = 14695981039346656037ull;
  for (int year = 1970; year <= 2060; year += 2) {
    for (const int month : {1, 7}) {
      // Noon on the 15th, in UTC seconds. January and July are both sampled so that daylight
      // saving time shows in either hemisphere.
      const std::int64_t utc = DaysFromCivil(year, month, 15) * 86400 + 12 * 3600;
      std::tm parts{};
      std::int64_t offset = 0;
      // When the conversion fails the offset stays 0 and is still mixed in, so the mark is always
      // defined.
      if (files::LocalTime(utc, parts)) {
        // The local clock reading is counted as if it were UTC, so the difference is the offset:
        // 14:00 local at 12:00 UTC gives 120 minutes.
        const std::int64_t local = DaysFromCivil(parts.tm_year + 1900, parts.tm_mon + 1,
                                                 parts.tm_mday) * 86400 +
                                   parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
        offset = (local - utc) / 60;
      }
      mark ^= static_cast<std::uint64_t>(offset);
      mark *= 1099511628211ull;
    }
  }
  return mark;
}

std::string EncodeFoldState(const RecordFold& fold, const FoldStamp& stamp) {
  Writer w;
  w.Raw(std::string_view(kMagic, sizeof kMagic));
  FoldStamp made = stamp;
  made.row = fold.lastRow;
  WriteStamp(w, made);
  WriteGrid(w, fold.kana);
  for (const HistoryGrid& grid : fold.byAlphabet) WriteGrid(w, grid);
  for (const TimedGrid& grid : fold.latest) {
    for (const auto& line : grid) {
      for (const auto& results : line) {
        w.U(results.size());
        // Starts again from 0 for each cell, as in DecodeFoldState; carrying the time over on one
        // side alone would shift every later cell.
        std::int64_t time = 0;
        for (const TimedResult& result : results) {
          w.Step(time, result.timeUtc);
          w.U(result.right ? 1 : 0);
          time = result.timeUtc;
        }
      }
    }
  }
  w.U(fold.quarters.size());
  std::int64_t slot = 0;
  for (const AnswerSlot& quarter : fold.quarters) {
    w.Step(slot, quarter.slot);
    w.U(static_cast<std::uint64_t>(quarter.answers));
    w.U(static_cast<std::uint64_t>(quarter.right));
    slot = quarter.slot;
  }
  w.U(fold.quizLastAnswer.size());
  std::int64_t quiz = 0;
  for (const auto& [id, last] : fold.quizLastAnswer) {
    w.Step(quiz, id);
    w.S(last);
    quiz = id;
  }
  // Taken before the loop appends to the same string, so that the sum does not cover its own
  // bytes.
  const std::uint64_t sum = FoldStateCheckSum(w.Out());
  for (std::size_t i = 0; i < kSumBytes; ++i) w.Out().push_back(static_cast<char>(sum >> (8 * i)));
  // Out() returns a reference, so without the move the whole string would be copied.
  return std::move(w.Out());
}

std::optional<RecordFold> DecodeFoldState(std::string_view bytes, const FoldStamp& expected) {
  // The length is tested first because the subtraction below would wrap on shorter input.
  if (bytes.size() < sizeof kMagic + kSumBytes ||
      bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
    return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - kSumBytes);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kSumBytes; ++i)
    sum |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body.size() + i])) << (8 * i);
  if (sum != FoldStateCheckSum(body)) return std::nullopt;

  Reader r(body.substr(sizeof kMagic));
  std::uint64_t format = 0, version = 0, calendar = 0;
  std::int64_t row = 0;
  if (!r.U(format) || format != kFormat || !r.U(version) ||
      version != static_cast<std::uint64_t>(expected.recordVersion) || !r.S(row) ||
      row != expected.row || !r.U(calendar) || calendar != expected.calendar)
    return std::nullopt;

  RecordFold fold;
  fold.lastRow = row;
  if (!ReadGrid(r, fold.kana)) return std::nullopt;
  for (HistoryGrid& grid : fold.byAlphabet)
    if (!ReadGrid(r, grid)) return std::nullopt;
  for (TimedGrid& grid : fold.latest) {
    for (auto& line : grid) {
      for (auto& results : line) {
        std::size_t n = 0;
        // No limit of its own applies here; Count still holds n to the bytes left.
        if (!r.Count(n, std::numeric_limits<std::uint64_t>::max())) return std::nullopt;
        std::int64_t time = 0;
        for (std::size_t i = 0; i < n; ++i) {
          TimedResult result;
          // Unlike days, slots and quiz ids, these times may repeat or go backward: no order is
          // tested.
          if (!r.Step(time, result.timeUtc) || !ReadBit(r, result.right)) return std::nullopt;
          results.push_back(result);
          time = result.timeUtc;
        }
      }
    }
  }
  std::size_t n = 0;
  if (!r.Count(n, std::numeric_limits<std::uint64_t>::max())) return std::nullopt;
  fold.quarters.reserve(n);
  std::int64_t slot = 0;
  for (std::size_t i = 0; i < n; ++i) {
    AnswerSlot quarter;
    if (!r.Step(slot, quarter.slot) || (i > 0 && quarter.slot <= slot) ||
        !r.NonNegative(quarter.answers) || !r.NonNegative(quarter.right) ||
        quarter.right > quarter.answers)
      return std::nullopt;
    fold.quarters.push_back(quarter);
    slot = quarter.slot;
  }
  if (!r.Count(n, std::numeric_limits<std::uint64_t>::max())) return std::nullopt;
  std::int64_t quiz = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t id = 0, last = 0;
    if (!r.Step(quiz, id) || (i > 0 && id <= quiz) || !r.S(last)) return std::nullopt;
    // The ids were just checked to rise strictly, so the end is the right hint and each insertion
    // avoids a search.
    fold.quizLastAnswer.emplace_hint(fold.quizLastAnswer.end(), id, last);
    quiz = id;
  }
  // Bytes left over mean that writer and reader disagree on the layout, so the state is refused
  // even though its sum matched.
  if (!r.Done()) return std::nullopt;
  return fold;
}

}  // namespace torakuni
