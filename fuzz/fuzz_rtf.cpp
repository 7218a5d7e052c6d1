// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the RTF reader of the rich-text displays and takes
// the plain text of what it read. Short inputs also check that a document the
// program builds around a kana escape reads back as that kana.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/quiz_settings.h"
#include "core/rtf.h"

namespace {

// A display document around "\uN?" (N a kana code point from two input bytes)
// must read back as that one character: the '?' is the escape's fallback.
void CheckKanaRoundTrip(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  constexpr char32_t kFirstKana = 0x3041;
  constexpr char32_t kLastKana = 0x30FA;
  const auto bytes = static_cast<char32_t>(data[0] << 8 | data[1]);
  const char32_t kana = kFirstKana + bytes % (kLastKana - kFirstKana + 1);
  const std::int32_t police = data[2] & 1 ? torakuni::kMincho : torakuni::kGothic;
  const std::string text = "\\u" + std::to_string(static_cast<std::uint32_t>(kana)) + "?";
  const auto doc = torakuni::ParseRtf(torakuni::BuildRtfDocument(police, text, torakuni::kJapaneseCharsetSelector, 40));
  std::u32string plain = doc.PlainText();
  while (!plain.empty() && plain.back() == U'\n') plain.pop_back();
  if (plain != std::u32string(1, kana)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  const torakuni::RtfDocument doc = torakuni::ParseRtf(rtf);
  const std::u32string plain = doc.PlainText();
  // Every character read comes from at least one input byte.
  if (plain.size() > size + doc.paragraphs.size()) std::abort();
  if (size <= 4) CheckKanaRoundTrip(data, size);
  return 0;
}
