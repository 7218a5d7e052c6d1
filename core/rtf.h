// SPDX-License-Identifier: MIT
#pragma once
// The one-paragraph RTF document through which kana and roumaji reach the
// rich-text displays, and a small RTF reader for those displays.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torakuni {

// Charset selectors of the display document: kJapaneseCharsetSelector declares
// the Japanese character set (128) in the font table; any other value, such as
// kNoCharsetSelector, declares none.
inline constexpr std::int32_t kJapaneseCharsetSelector = 1;
inline constexpr std::int32_t kNoCharsetSelector = 2;

// {\rtf1\ansi...{\fonttbl{\f0\froman\fprq1[\fcharset128 ]MS Gothic;}}...\qc\fs<size><text>\lang1036\f1\par}
// "MS Mincho" when police is 21, "MS Gothic" otherwise; "\fcharset128 " only
// with kJapaneseCharsetSelector.
std::string BuildRtfDocument(std::int32_t police, std::string_view text,
                             std::int32_t selector, std::int32_t size);

enum class RtfAlignment { Left, Centre, Right, Justified };

// A run of text with one font and size.
struct RtfRun {
  std::u32string text;
  std::string fontName;         // empty when no font table entry applies
  std::int32_t charset = -1;    // \fcharset of that font, -1 when none
  std::int32_t halfPoints = 24; // \fs
};

struct RtfParagraph {
  RtfAlignment alignment = RtfAlignment::Left;
  std::vector<RtfRun> runs;
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
  std::u32string PlainText() const;  // paragraphs joined by '\n'
};

// Reads groups, control words with numeric parameters, the font table, \fs,
// \qc/\ql/\qr/\qj, \pard, \par, \uN with the \ucN fallback rule and \'hh;
// skips unknown control words and destinations. Never fails: malformed input
// gives what could be read.
RtfDocument ParseRtf(std::string_view rtf);

// The UTF-8 encoding of a text read by ParseRtf.
std::string ToUtf8(std::u32string_view text);

}  // namespace torakuni
