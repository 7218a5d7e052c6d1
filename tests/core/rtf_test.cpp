// SPDX-License-Identifier: MIT
#include "core/rtf.h"

#include <gtest/gtest.h>

#include <string>

#include "core/quiz_settings.h"

namespace torakuni {
namespace {

// Kana page text as the page display builds it: ka, ki and kya joined by " '".
constexpr const char* kKanaPage = "\\u12363 '\\u12365 '\\u12365'\\u12419";

// The whole document is compared, so any change to the wrapper shows here. Selector 2 leaves
// \fcharset out, and the font name then follows \fprq1 with no blank between them; the size goes
// unchanged into \fs40, with the text directly behind it. A reader must therefore end a control
// word at the first character that cannot belong to its number.
TEST(BuildRtfDocument, GothicWithoutCharsetCharacterForCharacter) {
  EXPECT_EQ(BuildRtfDocument(kGothic, "ka", 2, 40),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\froman\\fprq1"
            "MS Gothic;}}\\viewkind4\\uc1\\pard\\lang1041\\qc\\fs40ka\\lang1036\\f1\\par}");
}

TEST(BuildRtfDocument, MinchoWithJapaneseCharsetAndKanaText) {
  EXPECT_EQ(BuildRtfDocument(kMincho, kKanaPage, 1, 35),
            std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\froman"
                        "\\fprq1\\fcharset128 MS Mincho;}}\\viewkind4\\uc1\\pard\\lang1041\\qc"
                        "\\fs35") +
                kKanaPage + "\\lang1036\\f1\\par}");
}

TEST(BuildRtfDocument, FontAndCharsetFollowTheirCodes) {
  struct Case {
    std::int32_t police;
    // In these cases 1 asks for \fcharset128, while 0, 2 and -1 leave it out, whatever the font.
    std::int32_t selector;
    const char* font;
    bool charset;
  };
  for (const Case& c : {Case{kGothic, 1, "MS Gothic;", true}, Case{kMincho, 2, "MS Mincho;", false},
                        Case{0, 0, "MS Gothic;", false}, Case{22, -1, "MS Gothic;", false},
                        Case{kMincho, 1, "MS Mincho;", true}}) {
    // The empty text puts \fs25 right against \lang1036, which the last check of the loop relies
    // on.
    const std::string doc = BuildRtfDocument(c.police, "", c.selector, 25);
    SCOPED_TRACE(doc);
    EXPECT_NE(doc.find(c.font), std::string::npos);
    // The blank in the searched text is deliberate: it is the delimiter that must stand between
    // the charset and the font name.
    EXPECT_EQ(doc.find("\\fcharset128 ") != std::string::npos, c.charset);
    EXPECT_NE(doc.find("\\fs25\\lang1036"), std::string::npos);
  }
}

// The documents the program makes, read back.
TEST(ParseRtf, DisplayDocumentGivesOneCentredParagraphInTheNamedFont) {
  const RtfDocument doc = ParseRtf(BuildRtfDocument(kMincho, kKanaPage, 1, 40));
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const RtfParagraph& p = doc.paragraphs[0];
  EXPECT_EQ(p.alignment, RtfAlignment::Centre);
  // The \f1 that follows the text selects another font, but no text comes after it, so it must not
  // leave an empty second run.
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].fontName, "MS Mincho");
  EXPECT_EQ(p.runs[0].charset, 128);
  EXPECT_EQ(p.runs[0].halfPoints, 40);
  // Blank and apostrophe vanish: the kana stand side by side.
  EXPECT_EQ(p.runs[0].text, U"かききゃ");
  // The closing \par ends the paragraph without adding a line break to the plain text.
  EXPECT_EQ(doc.PlainText(), U"かききゃ");
}

// Here \fprq1 touches the font name: the digit ends the control word and "MS Gothic" must come out
// whole. A charset of -1 means that the font table gave none.
TEST(ParseRtf, WithoutCharsetSelectorTheFontHasNoCharset) {
  const RtfDocument doc = ParseRtf(BuildRtfDocument(kGothic, "ka", 2, 40));
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  ASSERT_EQ(doc.paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(doc.paragraphs[0].runs[0].fontName, "MS Gothic");
  EXPECT_EQ(doc.paragraphs[0].runs[0].charset, -1);
  EXPECT_EQ(doc.PlainText(), U"ka");
}

TEST(ParseRtf, ShownTextOfTheProgramsDocuments) {
  struct Case {
    const char* text;
    std::int32_t selector;
    std::u32string shown;
  };
  const Case cases[] = {
      {"ka ki shi", 2, U"ka ki shi"},                             // roumaji page: single blanks
      {"ka  ki  ", 2, U"ka  ki  "},                               // roumaji answers: two blanks
      {"\\u12363    \\u12365'\\u12419    ", 1, U"か  きゃ  "},  // kana answers: two blanks shown
      {"\\u12363  \\u12365", 1, U"かき"},                       // delimiter and fallback both vanish
      {"", 2, U""},                                               // empty page
      {"\\u12354", 1, U"あ"},                                     // a lone kana, nothing follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseRtf(BuildRtfDocument(kGothic, c.text, c.selector, 25)).PlainText(), c.shown);
  }
}

TEST(ParseRtf, ReadsControlsOfTheFormat) {
  struct Case {
    const char* rtf;
    std::u32string shown;
  };
  const Case cases[] = {
      {"{\\rtf1 a\\par b\\par}", U"a\nb"},
      {"{\\rtf1 a\\par b}", U"a\nb"},                      // text after the last \par
      {"{\\rtf1 a\\par}", U"a"},                           // nothing after the last \par
      {"{\\rtf1 \\par\\par x}", U"\n\nx"},                 // empty paragraphs are kept
      {"{\\rtf1 \\\\ \\{ \\}}", U"\\ { }"},
      {"{\\rtf1 \\'e9t\\'E9}", U"été"},
      {"{\\rtf1 \\'80\\'85}", U"€…"},                       // Windows-1252
      {"{\\rtf1 a\\~b}", U"a\u00A0b"},
      {"{\\rtf1 \\u12354?x}", U"あx"},                       // fallback skipped
      {"{\\rtf1 \\uc2\\u12354??x}", U"あx"},
      {"{\\rtf1 \\uc0\\u12354?}", U"あ?"},
      {"{\\rtf1 \\u12354\\'3fx}", U"あx"},                   // \'hh as fallback
      {"{\\rtf1 \\u-3 xy}", U"\uFFFDy"},                    // -3 + 65536
      {"{\\rtf1 \\u-16 ?}", U"\uFFF0"},                      // negative: N + 65536
      {"{\\rtf1 \\u55296 ?}", U"\uFFFD"},                    // surrogate
      {"{\\rtf1 \\u1114112 ?}", U"\uFFFD"},                  // beyond Unicode
      {"{\\rtf1 \\u-70000 ?}", U"\uFFFD"},
      {"{\\rtf1 {\\u12354}?}", U"あ?"},                       // a group ends the fallback
      {"{\\rtf1 x{\\*\\unknown hidden}y}", U"xy"},
      {"{\\rtf1 x{\\colortbl;\\red0;}{\\stylesheet{a;}}{\\info{\\title t}}y}", U"xy"},
      {"{\\rtf1 x{\\pict\\bin3 }}}}y}", U"xy"},              // binary data with braces
      {"{\\rtf1 a\\tab b}", U"a\tb"},
      {"{\\rtf1 a\r\nb}", U"ab"},                             // file line breaks ignored
      {"{\\rtf1 caf\xC3\xA9}", U"café"},                      // UTF-8 bytes of our sources
      {"{\\rtf1 caf\xE9}", U"café"},                          // a Windows-1252 byte
      {"{\\rtf1 \\fs40-1}", U"-1"},                            // "-" without digit ends the word
      {"{\\rtf1 \\fs-40x}", U"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(ParseRtf(c.rtf).PlainText(), c.shown);
  }
}

TEST(ParseRtf, FontsSizesAndAlignment) {
  // The input mixes forms on purpose: \deff1 comes before the table that defines font 1, and font
  // 0 is listed without braces of its own. \qj stands after the "e" it aligns, so alignment
  // belongs to the whole paragraph, and in "\ql\qc" the last one wins.
  const RtfDocument doc = ParseRtf(
      "{\\rtf1\\deff1{\\fonttbl\\f0\\fswiss\\fcharset0 Arial;{\\f1\\fcharset128 Gothic;}"
      "{\\f2 Mincho;}}\\qr a\\f2\\fs30 b\\f9 c\\plain d\\par\\pard e\\qj\\par\\ql\\qc f}");
  ASSERT_EQ(doc.paragraphs.size(), 3u);
  EXPECT_EQ(doc.paragraphs[0].alignment, RtfAlignment::Right);
  EXPECT_EQ(doc.paragraphs[1].alignment, RtfAlignment::Justified);
  EXPECT_EQ(doc.paragraphs[2].alignment, RtfAlignment::Centre);
  const auto& runs = doc.paragraphs[0].runs;
  // Each run ends where a property changes: font and size before b, font before c, size before d.
  // Runs c and d share the font Gothic and are split by 30 against 24 alone.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, U"a");
  EXPECT_EQ(runs[0].fontName, "Gothic");  // default font
  EXPECT_EQ(runs[0].charset, 128);
  // No \fs came before this text, so it has the RTF default of 24 half-points, 12 points.
  EXPECT_EQ(runs[0].halfPoints, 24);
  EXPECT_EQ(runs[1].text, U"b");
  EXPECT_EQ(runs[1].fontName, "Mincho");
  EXPECT_EQ(runs[1].halfPoints, 30);
  EXPECT_EQ(runs[2].text, U"c");          // unknown font: the default one
  EXPECT_EQ(runs[2].fontName, "Gothic");
  EXPECT_EQ(runs[2].halfPoints, 30);
  EXPECT_EQ(runs[3].text, U"d");          // \plain: default font and size
  EXPECT_EQ(runs[3].halfPoints, 24);
  EXPECT_EQ(doc.paragraphs[1].runs[0].fontName, "Gothic");
  // The reset made by \plain carries over \par and \pard into the next paragraph.
  EXPECT_EQ(doc.paragraphs[1].runs[0].halfPoints, 24);
}

TEST(ParseRtf, GroupsRestoreCharacterProperties) {
  // There is no \deff here, so plain text takes font 0. The inner group changes both font and
  // size, and its closing brace must bring both back for c.
  const RtfDocument doc =
      ParseRtf("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}a{\\f1\\fs50 b}c}");
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const auto& runs = doc.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].fontName, "A");
  EXPECT_EQ(runs[1].fontName, "B");
  EXPECT_EQ(runs[1].halfPoints, 50);
  EXPECT_EQ(runs[2].fontName, "A");
  EXPECT_EQ(runs[2].halfPoints, 24);
}

TEST(ParseRtf, NoFontTableGivesNoFontName) {
  const RtfDocument doc = ParseRtf("{\\rtf1 x}");
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  EXPECT_EQ(doc.paragraphs[0].runs[0].fontName, "");
  EXPECT_EQ(doc.paragraphs[0].runs[0].charset, -1);
}

TEST(ParseRtf, MalformedInputGivesWhatCouldBeRead) {
  struct Case {
    // A std::string, since one case holds a NUL byte and is built with its length, 11; a plain C
    // string would end at that byte.
    std::string rtf;
    std::u32string shown;
  };
  const Case cases[] = {
      {"", U""},
      {"\\", U""},
      {"{\\rtf1 ab\\", U"ab"},                          // lone backslash at the end
      {"{\\rtf1 ab", U"ab"},                            // missing '}'
      {"}}}{\\rtf1 ab}}}}c", U"abc"},                   // surplus '}' ignored
      {"{\\rtf1 a\\'", U"a"},                           // truncated hex escape
      {"{\\rtf1 a\\'4", U"a"},
      {"{\\rtf1 a\\'4zb", U"azb"},
      {"{\\rtf1 a\\u", U"a"},                           // \u without number
      {"{\\rtf1 a\\u-", U"a-"},
      {"{\\rtf1 \\fs" + std::string(100000, '9') + " x}", U"x"},   // huge number
      {"{\\rtf1 \\u" + std::string(100000, '9') + " x}", U"\uFFFD"},
      {"{\\rtf1 \\uc" + std::string(50, '9') + "\\u65 abc}", U"A"},
      {"{\\rtf1 \\bin999999 abc}", U""},                 // binary longer than the input
      {"{\\rtf1 \\bin-5 abc}", U"abc"},
      {"{\\rtf1 {\\*", U""},
      {"{\\rtf1 {\\fonttbl{\\f0 Name", U""},             // unfinished font table
      {"{\\rtf1 \\" + std::string(100, 'x') + " y}", U"y"},  // overlong control word
      {std::string("{\\rtf1 a\0b}", 11), U"ab"},          // NUL byte dropped
  };
  for (const Case& c : cases) {
    // Cut to 60 bytes so that a failing case of 100000 digits does not flood the output.
    SCOPED_TRACE(c.rtf.substr(0, 60));
    EXPECT_EQ(ParseRtf(c.rtf).PlainText(), c.shown);
  }
}

TEST(ParseRtf, DeepNestingIsReadFlatBeyondTheLimit) {
  // This text has no \rtf1 header and is read all the same. The y after the last brace shows that
  // reading goes on once every group is closed.
  const std::string deep = std::string(100000, '{') + "x" + std::string(100000, '}') + "y";
  EXPECT_EQ(ParseRtf(deep).PlainText(), U"xy");
  // Properties set beyond the limit stay until the limit's own group closes.
  const std::string open = "{\\rtf1" + std::string(2000, '{') + "\\fs50 a" +
                           std::string(2000, '}') + "b}";
  // All 2000 inner groups close before b, so size 50 must be undone by then; a and b differ in
  // size alone, which gives the two runs.
  const RtfDocument doc = ParseRtf(open);
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(doc.paragraphs[0].runs[0].halfPoints, 50);
  EXPECT_EQ(doc.paragraphs[0].runs[1].halfPoints, 24);
}

TEST(ParseRtf, LongFontNamesAreCut) {
  // Two sizes make two runs that use the same overlong name. The name is limited to 256 bytes and
  // keeps its beginning.
  const std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'N') + ";}}\\fs2 a\\fs3 b}";
  const RtfDocument doc = ParseRtf(rtf);
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
  EXPECT_LE(doc.paragraphs[0].runs[0].fontName.size(), 256u);
  EXPECT_EQ(doc.paragraphs[0].runs[0].fontName.substr(0, 3), "NNN");
}

}  // namespace
}  // namespace torakuni
