// SPDX-License-Identifier: MIT
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scratch_folder.h"

namespace torakuni {
namespace {

using namespace std::string_literals;

// Checks the reading and writing of INI text. Text goes through IniFile::Parse, or through Load
// from a disk file, and the tests then look values up by section and key, including text with
// quotes, duplicates, odd line ends and junk bytes. Integer values take two routes,
// ParseProfileInteger directly and ReadInteger on a parsed file, and both must agree. The writer
// tests compare the produced text byte for byte, then parse it again. A LookupCase is one row of
// the lookup table, and each test builds its own objects, so the tests can run in any order.
struct LookupCase {
  const char* name;
  // A std::string, not a C string, so that a row can carry NUL bytes: the s-suffixed literal keeps
  // its full length.
  std::string text;
  const char* section;
  const char* key;
  // nullopt means the key is not found, which differs from "", a key that is present without a
  // value.
  std::optional<std::string> expected;
};

TEST(IniFile, ProfileConventions) {
  const LookupCase cases[] = {
      {"plain", "[Param]\nMode=31\n", "Param", "Mode", "31"},
      {"section name case", "[PARAM]\nMode=31\n", "param", "Mode", "31"},
      {"key name case", "[Param]\nmODE=31\n", "Param", "Mode", "31"},
      {"blanks around names and value", "  [ Param ]  \n  Mode  =  31  \n", "Param", "Mode", "31"},
      {"tabs trimmed", "[Param]\n\tMode\t=\tx y\t\n", "Param", "Mode", "x y"},
      {"double quotes removed", "[Param]\nK=\" a b \"\n", "Param", "K", " a b "},
      {"single quotes removed", "[Param]\nK='a'\n", "Param", "K", "a"},
      {"only one pair removed", "[Param]\nK=\"\"a\"\"\n", "Param", "K", "\"a\""},
      {"unmatched quotes kept", "[Param]\nK=\"a'\n", "Param", "K", "\"a'"},
      {"lone quote kept", "[Param]\nK=\"\n", "Param", "K", "\""},
      {"first duplicate key wins", "[Param]\nK=1\nk=2\n", "Param", "K", "1"},
      {"first duplicate section wins", "[Param]\nA=1\n[param]\nK=2\n", "Param", "K", std::nullopt},
      {"key in another section", "[Other]\nK=1\n[Param]\n", "Param", "K", std::nullopt},
      {"key before any section", "K=1\n[Param]\n", "Param", "K", std::nullopt},
      {"comment line", "[Param]\n;K=1\n  ; K=2\n", "Param", "K", std::nullopt},
      {"semicolon inside a value kept", "[Param]\nK=7 ;note\n", "Param", "K", "7 ;note"},
      {"CRLF", "[Param]\r\nA=1\r\nK=2\r\n", "Param", "K", "2"},
      {"CR alone", "[Param]\rA=1\rK=2\r", "Param", "K", "2"},
      {"mixed line ends", "[Param]\r\n\rA=1\n\r\nK=2", "Param", "K", "2"},
      {"UTF-8 BOM", "\xEF\xBB\xBF[Param]\nK=2\n", "Param", "K", "2"},
      {"line without equals", "[Param]\nK\n", "Param", "K", ""},
      {"empty value", "[Param]\nK=\n", "Param", "K", ""},
      {"equals in the value", "[Param]\nK=a=b\n", "Param", "K", "a=b"},
      {"section without closing bracket", "[Param\nK=1\n", "Param", "K", "1"},
      {"text after the bracket", "[Param] junk\nK=1\n", "Param", "K", "1"},
      {"missing section", "K=1\n", "Param", "K", std::nullopt},
      {"empty text", "", "Param", "K", std::nullopt},
      {"NUL bytes in a value", "[Param]\nK=a\0b\n"s, "Param", "K", "a\0b"s},
  };
  for (const LookupCase& c : cases) {
    // All rows share the same EXPECT line, so the row's name is what tells a failure apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IniFile::Parse(c.text).Value(c.section, c.key), c.expected);
  }
}

TEST(IniFile, ReadStringGivesTheFallbackOnlyForAMissingKey) {
  const IniFile file = IniFile::Parse("[Param]\nEmpty=\nK=v\n");
  EXPECT_EQ(file.ReadString("Param", "K", "d"), "v");
  // An empty value counts as present for strings. ReadInteger differs: there an empty value gives
  // the fallback.
  EXPECT_EQ(file.ReadString("Param", "Empty", "d"), "");
  EXPECT_EQ(file.ReadString("Param", "Missing", "d"), "d");
  EXPECT_EQ(file.ReadString("Other", "K", "d"), "d");
}

// The whole value must be a number that fits in 32 signed bits. Hexadecimal is no exception:
// "0x80000000" is refused rather than wrapped to a negative, while "-0x80000000" fits exactly.
TEST(IniFile, ReadIntegerTable) {
  // Signs are accepted before the hexadecimal forms too: "-0x1F" is -31.
  struct Case {
    const char* value;
    std::optional<std::int32_t> parsed;
  };
  // The smallest value is spelled -2147483647 - 1 because 2147483648 does not fit in a 32-bit int,
  // so negating that literal would involve a wider type.
  const Case cases[] = {
      {"12", 12},
      {"-5", -5},
      {" 7 ", 7},
      {"+3", 3},
      {"007", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$1F", 31},
      {"-0x1F", -31},
      {"+$10", 16},
      {"0x7FFFFFFF", 2147483647},
      {"-0x80000000", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"12abc", std::nullopt},
      {"7 ;note", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"0x1G", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x80000000", std::nullopt},
      {"0xFFFFFFFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    EXPECT_EQ(ParseProfileInteger(c.value), c.parsed);
    const IniFile file = IniFile::Parse(std::string("[Param]\nK=") + c.value + "\n");
    // -77 is the expected number of no row, so a fallback cannot pass for a parsed value.
    EXPECT_EQ(file.ReadInteger("Param", "K", -77), c.parsed.value_or(-77));
  }
  EXPECT_EQ(IniFile::Parse("[Param]\n").ReadInteger("Param", "K", 42), 42);
  // The quotes are gone before the number is read, so this gives 12 and not the fallback 42.
  EXPECT_EQ(IniFile::Parse("[Param]\nK=\"12\"\n").ReadInteger("Param", "K", 42), 12);
}

TEST(IniFile, DamagedTextIsReadWithoutFailing) {
  std::string junk;
  // 7919 is odd, so each run of 256 steps yields every byte value once, NUL, CR and LF included.
  // The junk is the same on every run, which makes a failure repeatable.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  const IniFile fromJunk = IniFile::Parse(junk);
  // Neighbouring bytes always differ by 239 modulo 256, so the name Param cannot turn up in the
  // junk and the fallback is certain.
  EXPECT_EQ(fromJunk.ReadInteger("Param", "Mode", 30), 30);

  // A 10 MB line, then a readable key: parsed in one linear pass.
  const std::string longLine = "[Param]\nLong=" + std::string(10 * 1024 * 1024, '9') + "\nK=1\n";
  const IniFile big = IniFile::Parse(longLine);
  EXPECT_EQ(big.ReadInteger("Param", "Long", -1), -1);
  // The value is out of range as an integer, yet its text is kept whole.
  EXPECT_EQ(big.Value("Param", "Long")->size(), 10u * 1024 * 1024);
  EXPECT_EQ(big.ReadInteger("Param", "K", -1), 1);

  // Many tiny lines.
  std::string manyLines = "[Param]\n";
  // Each round adds a blank line, a comment and a line with an empty key name: 600,000 lines
  // before the key that is looked up.
  for (int i = 0; i < 200000; ++i) manyLines += "\n;\n=\n";
  manyLines += "K=5\n";
  EXPECT_EQ(IniFile::Parse(manyLines).ReadInteger("Param", "K", -1), 5);
}

TEST(IniFile, AFilterKeepsOnlyTheNamesItAccepts) {
  // The lambdas compare with lower-case names and still accept [PARAM] and MODE, so the filter is
  // handed names already in lower case.
  const IniFilter keep{
      [](std::string_view section) { return section == "param"; },
      [](std::string_view, std::string_view key) { return key == "mode" || key == "table0000"; }};
  const IniFile file = IniFile::Parse(
      "[Other]\nMode=1\n[PARAM]\nMODE=31\nAff=3\nTable0000\nJunk=x\n[param]\nMode=32\n", keep);
  EXPECT_EQ(file.Value("Param", "Mode"), "31");  // the first section still wins
  // A line without an equals sign passes the filter by its name and still reads as an empty value.
  EXPECT_EQ(file.Value("Param", "Table0000"), "");
  EXPECT_FALSE(file.Value("Param", "Aff").has_value());
  EXPECT_FALSE(file.Value("Param", "Junk").has_value());
  EXPECT_FALSE(file.Value("Other", "Mode").has_value());
}

TEST(IniFile, LoadReadsAFileAndRefusesAMissingOne) {
  const testing::ScratchFolder scratch("torakuni-ini-");
  ASSERT_FALSE(scratch.path().empty());
  const std::string path = scratch.Path("t.ini");
  {
    // Binary mode keeps the CRLF bytes as written on every platform, and the enclosing block
    // closes the stream so that the bytes are on disk before Load opens the file.
    std::ofstream out(files::PathOf(path), std::ios::binary);
    out << "\xEF\xBB\xBF[Param]\r\nMode=31\r\n";
  }
  const std::optional<IniFile> file = IniFile::Load(path);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->ReadInteger("Param", "Mode", 0), 31);
  // A missing file gives nullopt, so a caller can tell it from a file that is merely empty.
  EXPECT_FALSE(IniFile::Load(scratch.Path("missing.ini")).has_value());
}

TEST(IniWriter, WritesSectionsAndKeysInOrderWithCrlf) {
  IniWriter writer;
  writer.WriteInteger("Param", "Alphabet", 72);
  writer.WriteInteger("Param", "Mode", -3);
  writer.WriteString("Other", "K", "v");
  // Section names match without regard to case, so this key joins [Param] after Mode, although
  // [Other] was written in between.
  writer.WriteString("param", "Table0000", "a");
  writer.WriteString("Param", "MODE", "31");  // an existing key keeps its place and name
  EXPECT_EQ(writer.Text(),
            "[Param]\r\nAlphabet=72\r\nMode=31\r\nTable0000=a\r\n"
            "[Other]\r\nK=v\r\n");
  EXPECT_EQ(IniWriter().Text(), "");
}

TEST(IniWriter, WhatIsWrittenReadsBack) {
  IniWriter writer;
  // Both ends of the 32-bit range must survive the trip through decimal text.
  writer.WriteInteger("Param", "Min", -2147483647 - 1);
  writer.WriteInteger("Param", "Max", 2147483647);
  writer.WriteString("Param", "Text", "shi");
  const IniFile file = IniFile::Parse(writer.Text());
  EXPECT_EQ(file.ReadInteger("Param", "Min", 0), -2147483647 - 1);
  EXPECT_EQ(file.ReadInteger("Param", "Max", 0), 2147483647);
  EXPECT_EQ(file.ReadString("Param", "Text", ""), "shi");
}

}  // namespace
}  // namespace torakuni
