// SPDX-License-Identifier: MIT
#include "core/ini_file.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>

#include "core/file_routines.h"

namespace torakuni {
namespace {

// Reads INI text into maps and, separately, builds INI text from an ordered list. IniFile::Parse
// cuts the text into lines, folds section and key names to lower case and stores the first value
// of each; Value folds its arguments in the same way, so both sides must keep using Folded.
// ReadString and ReadInteger go through Value and fall back when it finds nothing. IniWriter
// shares no data with IniFile and keeps names as they were first spelled.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Returns a view into the given text, so it lives no longer than that text. A text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 names pass through untouched.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Section and key names compare without regard to ASCII letter case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
  return folded;
}

// One matching pair of double or single quotes around a value is removed.
std::string_view Unquote(std::string_view value) {
  // A lone quote is both first and last character; the size test keeps it as a value and stops
  // size() - 2 from wrapping.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Calls `onLine` for every line; a line ends at CRLF, LF or CR.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
  const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
  auto start = text.begin();
  while (start != text.end()) {
    const auto end = std::find_if(start, text.end(), isLineEnd);
    onLine(std::string_view(start, end));
    if (end == text.end()) return;
    start = std::next(end);
    // Takes CRLF as one line end; otherwise each would be followed by an extra empty line.
    if (*end == '\r' && start != text.end() && *start == '\n') ++start;
  }
}

std::optional<int> DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // The base test is what refuses 'a' to 'f' in decimal text.
  if (value < 0 || value >= base) return std::nullopt;
  return value;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text, const IniFilter& keep) {
  // Left in place, the mark would come before the first '[' and hide that section heading.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  IniFile file;
  // Lines before the first section, and those of a repeated section, are ignored.
  Section* current = nullptr;
  std::string currentName;
  ForEachLine(text, [&](std::string_view raw) {
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // Without a ']' the rest of the line is the name; with one, whatever follows it is ignored.
      // In "[ab]" the bracket is at 3, so the length is 2.
      const std::string_view name =
          Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      currentName = Folded(name);
      // Cleared before the filter and the duplicate test, so that the lines of a refused or
      // repeated section do not land in the one before it.
      current = nullptr;
      if (keep.section && !keep.section(currentName)) return;
      const auto [it, added] = file.sections_.try_emplace(currentName);
      if (added) current = &it->second;
      return;
    }
    if (current == nullptr) return;
    const std::size_t equals = line.find('=');
    // Without '=', equals is npos and the whole line becomes the key. The filter below thus sees
    // folded names only.
    std::string key = Folded(Trim(line.substr(0, equals)));
    if (keep.key && !keep.key(currentName, key)) return;
    if (equals == std::string_view::npos) {
      current->try_emplace(std::move(key));
      return;
    }
    // Cut at the first '=', so later ones belong to the value. Trimming comes before unquoting,
    // which keeps blanks inside quotes: " a " in quotes stays three characters long.
    current->try_emplace(std::move(key), Unquote(Trim(line.substr(equals + 1))));
  });
  return file;
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
  std::string content;
  if (ReadFileStart(path, std::numeric_limits<std::size_t>::max(), content) != 0) return std::nullopt;
  return Parse(content);
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
  const auto sectionIt = sections_.find(Folded(section));
  if (sectionIt == sections_.end()) return std::nullopt;
  const auto entryIt = sectionIt->second.find(Folded(key));
  if (entryIt == sectionIt->second.end()) return std::nullopt;
  return entryIt->second;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& fallback) const {
  // A key present with an empty value gives the empty text, not the fallback.
  return Value(section, key).value_or(fallback);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
  const std::optional<std::string> value = Value(section, key);
  if (!value) return fallback;
  // Here a key that is present but does not hold a valid number gives the fallback too.
  return ParseProfileInteger(*value).value_or(fallback);
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The length test leaves a bare "0x" to the decimal path, where 'x' is refused. The sign is
  // already gone, so "-0x10" gives -16.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;

  // The magnitude may reach 2^31 only for a negative value.
  const std::int64_t limit =
      static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (const char c : text) {
    const std::optional<int> digit = DigitValue(c, base);
    if (!digit) return std::nullopt;
    magnitude = magnitude * base + *digit;
    // Tested after each digit, so the magnitude never grows beyond about 2^31 * 16 and cannot
    // overflow 64 bits, however long the text.
    if (magnitude > limit) return std::nullopt;
  }
  // Negated while still 64 bits wide, since 2147483648 has no positive 32-bit form.
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void IniWriter::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) {
  // Names match without regard to case, so writing to "general" after "General" adds to the first
  // section and keeps its spelling.
  auto sectionIt = std::find_if(sections_.begin(), sections_.end(),
                                [&](const Section& s) { return SameName(s.name, section); });
  if (sectionIt == sections_.end()) {
    sections_.push_back(Section{std::string(section), {}});
    // push_back may move the elements, so the iterator is taken afresh.
    sectionIt = std::prev(sections_.end());
  }
  auto& entries = sectionIt->entries;
  const auto entryIt = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& e) { return SameName(e.first, key); });
  if (entryIt != entries.end()) {
    // Replaced in place: a rewritten key keeps its position in the text, and the last value wins,
    // unlike in IniFile::Parse.
    entryIt->second = std::string(value);
  } else {
    entries.emplace_back(std::string(key), std::string(value));
  }
}

void IniWriter::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

std::string IniWriter::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    text += '[';
    text += section.name;
    text += "]\r\n";
    for (const auto& [key, value] : section.entries) {
      text += key;
      text += '=';
      text += value;
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace torakuni
