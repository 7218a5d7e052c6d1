// SPDX-License-Identifier: MIT
#include "core/rtf.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>

#include "core/file_system.h"

namespace torakuni {

// ---------------------------------------------------------------------------
// The display document

namespace {

// Writes a small one-paragraph RTF document for display, and reads RTF back into paragraphs of
// runs that share a font and size. BuildRtfDocument joins fixed pieces around the caller's text.
// ParseRtf hands its input to an RtfReader, which steps through it once: braces push and pop a
// GroupState, control words change the state on top, and characters pass through Text, which drops
// them, adds them to a font name or appends them to the current paragraph. Unknown words and
// malformed input are passed over without an error.
constexpr std::string_view kDocumentHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\froman\\fprq1";
constexpr std::string_view kJapaneseCharset = "\\fcharset128 ";
constexpr std::string_view kMinchoName = "MS Mincho";
constexpr std::string_view kGothicName = "MS Gothic";
constexpr std::string_view kParagraphHead = ";}}\\viewkind4\\uc1\\pard\\lang1041\\qc\\fs";
constexpr std::string_view kDocumentTail = "\\lang1036\\f1\\par}";
constexpr std::int32_t kMinchoPolice = 21;

}  // namespace

// The text is inserted as it stands, directly after the size, so it must already be RTF and must
// not begin with a digit: size 48 followed by "12" would read as \fs4812.
std::string BuildRtfDocument(std::int32_t police, std::string_view text,
                             std::int32_t selector, std::int32_t size) {
  std::string document;
  document.reserve(kDocumentHead.size() + kJapaneseCharset.size() + kMinchoName.size() +
                   kParagraphHead.size() + 12 + text.size() + kDocumentTail.size());
  document += kDocumentHead;
  // Without the charset word, the font name follows \fprq1 directly; its first letter ends the
  // number, so no space is needed.
  if (selector == kJapaneseCharsetSelector) document += kJapaneseCharset;
  document += police == kMinchoPolice ? kMinchoName : kGothicName;
  document += kParagraphHead;
  document += std::to_string(size);
  document += text;
  document += kDocumentTail;
  return document;
}

std::u32string RtfDocument::PlainText() const {
  std::u32string plain;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    // Line feeds go between paragraphs only: "a" and "b" give "a\nb", with none at the end.
    if (p > 0) plain += U'\n';
    for (const RtfRun& run : paragraphs[p].runs) plain += run.text;
  }
  return plain;
}

// ---------------------------------------------------------------------------
// The reader

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::int32_t kDefaultHalfPoints = 24;
constexpr std::int32_t kDefaultFallbackCount = 1;
// Numeric parameters are clamped to this magnitude while their digits are read.
constexpr std::int64_t kParameterLimit = 1'000'000'000;
// Groups nested deeper than this are read as if their braces were not there.
constexpr std::size_t kMaxDepth = 1000;
// Control words are letters only; longer names are cut (and then unknown).
constexpr std::size_t kMaxWordLength = 32;
// Font names longer than this are cut, so runs stay cheap to copy.
constexpr std::size_t kMaxFontNameBytes = 256;

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes keep their value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F the byte value is already the code point: 0xE9 is é, whereas 0x80 becomes
// U+20AC.
char32_t FromCp1252(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of a well-formed UTF-8 sequence starting at `pos`, or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos, char32_t& decoded) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t length = 0;
  char32_t value = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would pass the end of
  // Unicode.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto cont = static_cast<unsigned char>(s[pos + k]);
    if ((cont & 0xC0) != 0x80) return 0;
    value = (value << 6) | (cont & 0x3F);
  }
  // Refuses values written with more bytes than they need, such as E0 80 AF for U+002F, as well as
  // surrogates. `decoded` is written only on success.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  decoded = value;
  return length;
}

// The value of a \uN escape: negative N stands for N + 65536; surrogates and
// values beyond Unicode become the replacement character.
char32_t UnicodeEscapeValue(std::int64_t n) {
  if (n < 0) n += 65536;
  if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return kReplacement;
  return static_cast<char32_t>(n);
}

enum class Destination { Text, FontTable, Skip };

// What a group carries and restores when it closes.
struct GroupState {
  Destination destination = Destination::Text;
  std::int32_t font = -1;  // \fN in force; -1: the default font
  std::int32_t halfPoints = kDefaultHalfPoints;
  RtfAlignment alignment = RtfAlignment::Left;
  std::int32_t fallbackCount = kDefaultFallbackCount;  // \ucN
  bool nextIsIgnorable = false;  // \* seen, waiting for the destination word
};

struct FontEntry {
  std::string name;
  std::int32_t charset = -1;
};

// The name is a view into the reader's input, so it lives only as long as that text.
struct ControlWord {
  std::string_view name;
  std::optional<std::int64_t> parameter;
};

class RtfReader {
 public:
  // The first state stands for the document outside any group. CloseGroup never pops it, so
  // State() always has an element to return.
  explicit RtfReader(std::string_view input) : in_(input) { stack_.emplace_back(); }

  // A font entry still open at the end is stored, and text without a final \par becomes a last
  // paragraph; after a closing \par no empty one is added. The document is moved out, so a reader
  // serves for one call.
  RtfDocument Read() {
    while (pos_ < in_.size()) Step();
    CommitFontEntry();
    if (!paragraph_.runs.empty()) EndParagraph();
    return std::move(document_);
  }

 private:
  GroupState& State() { return stack_.back(); }

  // Each branch moves pos_ on by at least one byte, which is what makes the loop in Read end.
  void Step() {
    const char c = in_[pos_];
    switch (c) {
      case '{':
        ++pos_;
        OpenGroup();
        break;
      case '}':
        ++pos_;
        CloseGroup();
        break;
      case '\\':
        ++pos_;
        ReadEscape();
        break;
      case '\r':
      case '\n':
        ++pos_;  // line breaks of the file carry no meaning
        break;
      default:
        ReadRawCharacter();
        break;
    }
  }

  void OpenGroup() {
    pendingFallback_ = 0;
    // The stack also holds the document's own state, so 1000 nested groups get a state each and
    // the next one is only counted.
    if (stack_.size() > kMaxDepth) {
      ++flattenedGroups_;
      return;
    }
    GroupState inner = State();
    // A pending \* belongs to the group it was read in, and must not make the inner group's first
    // word a skipped destination.
    inner.nextIsIgnorable = false;
    stack_.push_back(inner);
  }

  void CloseGroup() {
    pendingFallback_ = 0;
    // Flattened groups are the innermost ones, so their closing braces come first and must not pop
    // a real state.
    if (flattenedGroups_ > 0) {
      --flattenedGroups_;
      return;
    }
    if (stack_.size() <= 1) return;  // a surplus '}' is ignored
    // Stores a font whose group closes without the usual semicolon; after a semicolon this does
    // nothing.
    if (State().destination == Destination::FontTable) CommitFontEntry();
    stack_.pop_back();
  }

  // Text bytes: UTF-8 when they form a well-formed sequence, else Windows-1252.
  void ReadRawCharacter() {
    char32_t decoded = 0;
    // The bytes C3 A9 give one é, and a lone E9 before a space gives é too, through Windows-1252.
    // Either way it counts as one character of fallback text.
    const std::size_t length = Utf8SequenceLength(in_, pos_, decoded);
    if (length > 0) {
      pos_ += length;
    } else {
      decoded = FromCp1252(static_cast<unsigned char>(in_[pos_]));
      ++pos_;
    }
    if (decoded < 0x20 && decoded != U'\t') return;  // stray control bytes
    Text(decoded);
  }

  void ReadEscape() {
    if (pos_ >= in_.size()) return;  // lone backslash at the end
    const char c = in_[pos_];
    if (IsLetter(c)) {
      HandleWord(ReadControlWord());
      return;
    }
    ++pos_;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Text(static_cast<unsigned char>(c));
        break;
      case '\'':
        ReadHexEscape();
        break;
      case '~':
        Text(0x00A0);
        break;
      case '_':
        Text(0x2011);
        break;
      case '-':  // optional hyphen: nothing to show
        ConsumeFallback();
        break;
      case '*':
        State().nextIsIgnorable = true;
        break;
      case '\r':
      case '\n':
        Paragraph();
        break;
      default:  // other symbols (\| \: ...) show nothing
        ConsumeFallback();
        break;
    }
  }

  ControlWord ReadControlWord() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    ControlWord word;
    // Only the name is cut: pos_ has already passed all the letters, so the rest of a long word
    // does not appear as text.
    word.name = in_.substr(start, std::min(pos_ - start, kMaxWordLength));
    bool negative = false;
    // A minus sign belongs to the word only when a digit follows; otherwise it stays in the input
    // as text.
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    if (pos_ < in_.size() && IsDigit(in_[pos_])) {
      std::int64_t value = 0;
      while (pos_ < in_.size() && IsDigit(in_[pos_])) {
        // Limiting at every digit keeps the product far inside 64 bits, however many digits there
        // are; further digits are still consumed.
        value = std::min(value * 10 + (in_[pos_] - '0'), kParameterLimit);
        ++pos_;
      }
      word.parameter = negative ? -value : value;
    }
    // Exactly one space is taken as the delimiter; a second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter
    return word;
  }

  void ReadHexEscape() {
    int value = 0;
    int digits = 0;
    while (digits < 2 && pos_ < in_.size() && HexValue(in_[pos_]) >= 0) {
      value = value * 16 + HexValue(in_[pos_]);
      ++pos_;
      ++digits;
    }
    // The digit already read is consumed; reading goes on at the character that was not a hex
    // digit.
    if (digits < 2) return;  // truncated escape: nothing to show
    Text(FromCp1252(static_cast<unsigned char>(value)));
  }

  // A plain cast is enough, because ReadControlWord keeps parameters within 1,000,000,000 either
  // way, which fits 32 bits.
  static std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(v); }

  void HandleWord(const ControlWord& word) {
    // A control word ends the fallback text of a preceding \uN.
    pendingFallback_ = 0;
    GroupState& state = State();
    const std::string_view name = word.name;
    const std::int64_t param = word.parameter.value_or(0);

    if (state.nextIsIgnorable) {
      state.nextIsIgnorable = false;
      // No destination marked ignorable is shown by this reader.
      state.destination = Destination::Skip;
      return;
    }
    // Handled before the skip test, because raw bytes inside a skipped picture may contain braces
    // or backslashes that would upset the group count.
    if (name == "bin") {
      SkipBinary(param);
      return;
    }
    if (state.destination == Destination::Skip) return;
    if (name == "u") {
      if (!word.parameter) return;
      Text(UnicodeEscapeValue(param));
      pendingFallback_ = state.fallbackCount;
      return;
    }
    if (name == "uc") {
      state.fallbackCount = Clamp32(std::max<std::int64_t>(param, 0));
      return;
    }
    if (IsSkippedDestination(name)) {
      // Lasts until the group closes and the outer state, with its own destination, is back on
      // top.
      state.destination = Destination::Skip;
      return;
    }
    if (name == "fonttbl") {
      state.destination = Destination::FontTable;
      return;
    }
    // Inside the font table \f opens an entry instead of switching font, so these words must not
    // reach HandleTextWord.
    if (state.destination == Destination::FontTable) {
      HandleFontTableWord(name, param);
      return;
    }
    HandleTextWord(word, name, param);
  }

  void HandleFontTableWord(std::string_view name, std::int64_t param) {
    if (name == "f") {
      // Keeps the previous font if its name had no closing semicolon.
      CommitFontEntry();
      entryNumber_ = Clamp32(param);
      entryCharset_ = -1;
      entryName_.clear();
      entryOpen_ = true;
    } else if (name == "fcharset") {
      entryCharset_ = Clamp32(param);
    }
  }

  void HandleTextWord(const ControlWord& word, std::string_view name, std::int64_t param) {
    GroupState& state = State();
    if (name == "par") {
      Paragraph();
    } else if (name == "pard") {
      // Resets paragraph formatting only; font and size stay until \plain or the end of the group.
      state.alignment = RtfAlignment::Left;
    } else if (name == "plain") {
      state.font = -1;
      state.halfPoints = kDefaultHalfPoints;
    } else if (name == "qc") {
      state.alignment = RtfAlignment::Centre;
    } else if (name == "ql") {
      state.alignment = RtfAlignment::Left;
    } else if (name == "qr") {
      state.alignment = RtfAlignment::Right;
    } else if (name == "qj") {
      state.alignment = RtfAlignment::Justified;
    } else if (name == "f") {
      // Kept at 0 or above, because -1 is reserved for "use the default font".
      state.font = Clamp32(std::max<std::int64_t>(param, 0));
    } else if (name == "deff") {
      // Belongs to the whole document rather than the group, and is looked up only when text is
      // added, so it may come before the font table.
      defaultFont_ = Clamp32(param);
    } else if (name == "fs") {
      // \fs0 gives 1 half-point, and \fs without a number gives 24, which is 12 points.
      state.halfPoints = word.parameter ? Clamp32(std::max<std::int64_t>(param, 1))
                                        : kDefaultHalfPoints;
    } else if (name == "tab") {
      Text(U'\t');
    } else if (name == "line") {
      // U+2028 breaks the line while staying in the same paragraph and run.
      Text(0x2028);
    } else if (const char32_t symbol = NamedSymbol(name); symbol != 0) {
      Text(symbol);
    }
    // Every other control word is read and ignored.
  }

  static bool IsSkippedDestination(std::string_view name) {
    static constexpr std::array<std::string_view, 24> kSkipped = {
        "colortbl", "stylesheet", "info",     "pict",       "object",    "header",
        "headerl",  "headerr",    "headerf",  "footer",     "footerl",   "footerr",
        "footerf",  "footnote",   "fldinst",  "listtable",  "listoverridetable",
        "rsidtbl",  "generator",  "xmlnstbl", "themedata",  "datastore", "latentstyles",
        "falt"};
    return std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end();
  }

  static char32_t NamedSymbol(std::string_view name) {
    struct Named {
      std::string_view name;
      char32_t value;
    };
    static constexpr std::array<Named, 9> kNamed = {{{"emdash", 0x2014},
                                                     {"endash", 0x2013},
                                                     {"lquote", 0x2018},
                                                     {"rquote", 0x2019},
                                                     {"ldblquote", 0x201C},
                                                     {"rdblquote", 0x201D},
                                                     {"bullet", 0x2022},
                                                     {"emspace", 0x2003},
                                                     {"enspace", 0x2002}}};
    for (const Named& n : kNamed) {
      if (n.name == name) return n.value;
    }
    return 0;
  }

  void SkipBinary(std::int64_t count) {
    const auto left = static_cast<std::int64_t>(in_.size() - pos_);
    // A negative count skips nothing, and one beyond the input stops at its end.
    pos_ += static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, left));
  }

  // One fallback character after \uN is dropped instead of shown.
  bool ConsumeFallback() {
    if (pendingFallback_ <= 0) return false;
    --pendingFallback_;
    return true;
  }

  void Text(char32_t c) {
    // Comes before the destination is looked at, so a dropped character uses up one unit of
    // fallback whatever the group is for.
    if (ConsumeFallback()) return;
    if (c < 0x20 && c != U'\t') return;  // control characters show nothing
    switch (State().destination) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        FontNameCharacter(c);
        return;
      case Destination::Text:
        AppendToParagraph(c);
        return;
    }
  }

  void FontNameCharacter(char32_t c) {
    if (c == U';') {
      CommitFontEntry();
      return;
    }
    // Ignores characters between entries, such as spaces after a semicolon.
    if (!entryOpen_) return;
    if (entryName_.empty() && c == U' ') return;
    // Tested before the append, so a character of several bytes goes in whole or not at all.
    if (entryName_.size() < kMaxFontNameBytes) files::AppendUtf8(entryName_, c);
  }

  void CommitFontEntry() {
    if (!entryOpen_) return;
    entryOpen_ = false;
    FontEntry entry{entryName_, entryCharset_};
    fonts_.push_back(std::move(entry));
    // A number defined twice points to the newer entry from then on. The older one stays in
    // fonts_, so indices already in use keep their meaning.
    fontIndex_[entryNumber_] = fonts_.size() - 1;
    entryName_.clear();
  }

  // Index in fonts_ of the font a character is shown in, or -1.
  std::ptrdiff_t ResolvedFont() const {
    const std::int32_t wanted = stack_.back().font;
    if (wanted >= 0) {
      if (auto it = fontIndex_.find(wanted); it != fontIndex_.end()) {
        return static_cast<std::ptrdiff_t>(it->second);
      }
    }
    // Also reached when the wanted number is not in the table.
    if (auto it = fontIndex_.find(defaultFont_); it != fontIndex_.end()) {
      return static_cast<std::ptrdiff_t>(it->second);
    }
    return -1;
  }

  void AppendToParagraph(char32_t c) {
    const std::ptrdiff_t font = ResolvedFont();
    const std::int32_t halfPoints = State().halfPoints;
    // The test for an empty paragraph is needed even when the font is unchanged, because runFont_
    // and runHalfPoints_ survive from the previous paragraph and the append below needs a run.
    if (paragraph_.runs.empty() || font != runFont_ || halfPoints != runHalfPoints_) {
      RtfRun run;
      if (font >= 0) {
        run.fontName = fonts_[static_cast<std::size_t>(font)].name;
        run.charset = fonts_[static_cast<std::size_t>(font)].charset;
      }
      run.halfPoints = halfPoints;
      paragraph_.runs.push_back(std::move(run));
      runFont_ = font;
      runHalfPoints_ = halfPoints;
    }
    paragraph_.runs.back().text += c;
    paragraph_.alignment = State().alignment;
  }

  void Paragraph() {
    // An escaped line break gets here from any destination, and must not end a paragraph from
    // inside a font table or skipped group.
    if (State().destination != Destination::Text) return;
    pendingFallback_ = 0;
    paragraph_.alignment = State().alignment;
    EndParagraph();
  }

  // The paragraph takes the alignment in force at its \par, or at its last
  // character when the document ends without one.
  void EndParagraph() {
    document_.paragraphs.push_back(std::move(paragraph_));
    // Makes the moved-from paragraph a fresh, empty one before more text arrives.
    paragraph_ = RtfParagraph{};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_;
  // Open groups beyond kMaxDepth, which have no state on the stack.
  std::size_t flattenedGroups_ = 0;
  std::int32_t pendingFallback_ = 0;

  std::vector<FontEntry> fonts_;
  // Maps a font number of the document to its index in fonts_.
  std::map<std::int32_t, std::size_t> fontIndex_;
  std::int32_t defaultFont_ = 0;
  bool entryOpen_ = false;
  std::int32_t entryNumber_ = 0;
  std::int32_t entryCharset_ = -1;
  std::string entryName_;

  RtfDocument document_;
  RtfParagraph paragraph_;
  // Index in fonts_ of the current run's font, not the document's font number; -1 when none was
  // found.
  std::ptrdiff_t runFont_ = -1;
  std::int32_t runHalfPoints_ = kDefaultHalfPoints;
};

}  // namespace

RtfDocument ParseRtf(std::string_view rtf) { return RtfReader(rtf).Read(); }

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) files::AppendUtf8(out, c);
  return out;
}

}  // namespace torakuni
