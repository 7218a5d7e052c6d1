// SPDX-License-Identifier: MIT
#pragma once
// Reading of INI text with the Windows profile conventions: section and key
// names case-insensitive, blanks around names and values trimmed, one matching
// pair of quotes around a value removed, first of duplicate keys and sections
// wins, whole-line ';' comments, CRLF/LF/CR line ends, a UTF-8 BOM ignored, a
// line without '=' read as a key with no value.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torakuni {

// Which sections and keys a parse keeps (names in lower case); an empty
// function keeps all. A reader that needs a few keys keeps only those, so that
// a huge hand-made file costs no memory.
struct IniFilter {
  std::function<bool(std::string_view section)> section;
  std::function<bool(std::string_view section, std::string_view key)> key;
};

class IniFile {
 public:
  // Parses the text of a file. Never fails: what cannot be read is ignored.
  static IniFile Parse(std::string_view text, const IniFilter& keep = {});
  // Reads and parses a file; nullopt when it cannot be read.
  static std::optional<IniFile> Load(const std::string& path);

  // The raw value of a key, or nullopt when the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& fallback) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t fallback) const;

 private:
  // Names are stored in lower case; the first of duplicate keys and sections wins.
  using Section = std::unordered_map<std::string, std::string>;
  std::unordered_map<std::string, Section> sections_;
};

// "12", "-5", "+7", "0x1F", "$1F" give their value; anything else ("12abc",
// "7 ;note", "", outside the signed 32-bit range) gives nullopt.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

// Builds INI text section by section, keys in the order written.
class IniWriter {
 public:
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // Lines end with CRLF, as the Windows profile functions write them.
  std::string Text() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  std::vector<Section> sections_;
};

}  // namespace torakuni
