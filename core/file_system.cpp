// SPDX-License-Identifier: MIT
// The parts of the file-system unit that are the same on every system.
#include "core/file_system.h"

#include <atomic>
#include <utility>

namespace torakuni::files {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts text and its length in bytes; U+FFFD and 1 for
// a byte that starts no valid sequence.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text) {
  const std::size_t length = Utf8SequenceLength(text);
  // A length of 1 and not 0 makes the caller's loop move on; with 0 it would never end.
  if (length == 0) return {kReplacement, 1};
  // Indexed by the sequence length: each mask keeps the lead byte's payload bits. C3 A9 gives 3,
  // then 3 * 64 + 0x29 = 0xE9.
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t value = static_cast<unsigned char>(text[0]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  return {value, length};
}

}  // namespace

// The value is not checked: a surrogate or a number past U+10FFFF would be written as invalid
// UTF-8, so callers must rule them out first.
void AppendUtf8(std::string& text, char32_t value) {
  if (value < 0x80) {
    text += static_cast<char>(value);
  } else if (value < 0x800) {
    text += static_cast<char>(0xC0 | (value >> 6));
    text += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    text += static_cast<char>(0xE0 | (value >> 12));
    text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (value >> 18));
    text += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (value & 0x3F));
  }
}

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte before any size test, so text must not be empty; the callers loop only
  // while some text is left.
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong forms, which is why the overlong
  // test below needs no case for two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
  // within bounds.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  // E0 80 80, for example, decodes to 0, which fits in one byte, and is refused.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  return length;
}

std::size_t LastSeparator(std::string_view path, PathStyle style) {
  return path.find_last_of(style == PathStyle::kWindows ? std::string_view("/\\:")
                                                        : std::string_view("/"));
}

std::string ParentFolder(std::string_view path, PathStyle style) {
  const std::size_t at = LastSeparator(path, style);
  if (at == std::string_view::npos) return ".";
  if (style == PathStyle::kWindows) {
    const bool drive = at >= 1 && path[1] == ':';
    if (path[at] == ':') return std::string(path.substr(0, at + 1));  // "C:name"
    // The separator is kept because "C:" alone would mean the current folder of that drive, not
    // its root.
    if (drive && at == 2) return std::string(path.substr(0, 3));      // "C:/name"
  }
  // A separator at position 0 is the root itself; cutting before it would leave an empty path.
  return std::string(path.substr(0, at == 0 ? 1 : at));
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string wide;
  // Enough for any input: a UTF-8 sequence never has fewer bytes than its UTF-16 form has units.
  wide.reserve(text.size());
  while (!text.empty()) {
    const auto [value, length] = DecodeUtf8(text);
    text.remove_prefix(length);
    if (value < 0x10000) {
      wide += static_cast<char16_t>(value);
    } else {
      // Splits the 20 bits left after the subtraction into two halves of 10. U+1F600 leaves 0xF600
      // and becomes D83D DE00.
      const char32_t high = value - 0x10000;
      wide += static_cast<char16_t>(0xD800 + (high >> 10));
      wide += static_cast<char16_t>(0xDC00 + (high & 0x3FF));
    }
  }
  return wide;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char32_t value = unit;
    // The bound is tested before looking at the next unit. When no low surrogate follows, that
    // unit is not consumed and gets its own turn.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
              (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      value = kReplacement;
    }
    AppendUtf8(narrow, value);
  }
  return narrow;
}

namespace {
// Atomic, so that a conversion can be replaced while another thread asks for a local time.
std::atomic<LocalTimeConversion> conversionInPlace{nullptr};
}  // namespace

bool LocalTime(std::int64_t timeUtc, std::tm& parts) {
  // Loaded once, so that the pointer tested is the pointer called even if it is replaced in
  // between.
  const LocalTimeConversion conversion = conversionInPlace.load();
  return conversion != nullptr ? conversion(timeUtc, parts) : SystemLocalTime(timeUtc, parts);
}

void SetLocalTimeConversion(LocalTimeConversion conversion) { conversionInPlace = conversion; }

}  // namespace torakuni::files
