// SPDX-License-Identifier: MIT
#include "core/config_check.h"

#include <gtest/gtest.h>

#include "tests/support/kana.h"

namespace torakuni {
namespace {

using testing::GridWith;

// nullptr: accepted.
std::optional<std::string> Refusal(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

TEST(TooFewKanasMessage, NamesTheMinimum) {
  EXPECT_EQ(TooFewKanasMessage(), "Il faut au moins 4 kanas pour ce sens !");
  EXPECT_EQ(TooFewKanasMessage(7), "Il faut au moins 7 kanas pour ce sens !");
}

TEST(CheckConfigDialog, FirstRefusalWins) {
  const std::string tooFew = TooFewKanasMessage();
  struct Case {
    bool hiragana, katakana;
    std::string aff;
    bool roumajiToKana;
    std::int32_t nbKanas;
    const char* refusal;
  };
  const Case cases[] = {
      {true, false, "5", false, 10, nullptr},
      {false, true, "0", false, 1, nullptr},  // 0 per page is accepted here
      {true, true, "1", true, 4, nullptr},
      {false, false, "5", false, 10, kMissingInformation},
      {true, false, "", false, 10, kMissingInformation},
      {false, false, "", true, 0, kMissingInformation},  // before every other refusal
      {true, false, "2", true, 0, kOneKanaOnly},         // before the empty table
      {true, false, "01", true, 10, kOneKanaOnly},       // the text must be exactly "1"
      {true, false, "1", false, 0, kEmptyTable},
      {true, false, "1", true, 0, kEmptyTable},          // before too few
      {true, false, "1", true, -3, kEmptyTable},
      {true, false, "1", true, 3, tooFew.c_str()},
      {true, false, "3", false, 3, nullptr},        // few kanas are fine typed
  };
  for (const Case& c : cases) {
    const ConfigDialogState state{c.hiragana, c.katakana, c.aff, c.roumajiToKana, c.nbKanas};
    EXPECT_EQ(CheckConfigDialog(state), Refusal(c.refusal))
        << c.hiragana << c.katakana << " '" << c.aff << "' " << c.roumajiToKana << " " << c.nbKanas;
  }
}

TEST(CheckQuizStart, FirstRefusalWins) {
  const KanaGrid none = GridWith({});
  const KanaGrid three = GridWith({{0, 0}, {0, 1}, {0, 2}, {0, 5} /* no kana */});
  const KanaGrid four = GridWith({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
  const std::string tooFew = TooFewKanasMessage();
  struct Case {
    std::int32_t alphabet, sens, aff;
    const KanaGrid* grid;
    const char* refusal;
  };
  const Case cases[] = {
      {kHiragana, kKanaToRoumaji, 5, &three, nullptr},
      {kBothAlphabets, kRoumajiToKana, 1, &four, nullptr},
      {kKatakana, kKanaToRoumaji, 1, &three, nullptr},
      // Hand-edited values that run as they stand.
      {0, kKanaToRoumaji, 5, &three, nullptr},      // unknown alphabet
      {76, kRoumajiToKana, 1, &four, nullptr},      // unknown alphabet, choices
      {kHiragana, 12, 5, &three, nullptr},          // unknown direction
      {kHiragana, 12, 1, &three, nullptr},          // it needs no four choices
      {kHiragana, kRoumajiToKana, 5, &four, nullptr},  // several roumaji per page
      {kHiragana, kRoumajiToKana, 2147483647, &four, nullptr},
      // Refused.
      {kHiragana, kKanaToRoumaji, 0, &three, kMissingInformation},
      {kHiragana, kKanaToRoumaji, -5, &four, kMissingInformation},
      {76, kRoumajiToKana, 0, &none, kMissingInformation},     // before every other refusal
      {kHiragana, kRoumajiToKana, 2, &none, kEmptyTable},
      {kHiragana, kKanaToRoumaji, 1, &none, kEmptyTable},
      {kHiragana, 12, 1, &none, kEmptyTable},
      {kHiragana, kRoumajiToKana, 1, &none, kEmptyTable},      // before too few
      {kHiragana, kRoumajiToKana, 1, &three, tooFew.c_str()},  // the empty cell does not count
      {kHiragana, kRoumajiToKana, 3, &three, tooFew.c_str()},
  };
  for (const Case& c : cases) {
    QuizSettings s;
    s.Alphabet = c.alphabet;
    s.Sens = c.sens;
    s.Aff = c.aff;
    s.NbKanas = 104;  // the start looks at the grid, not at this count
    EXPECT_EQ(CheckQuizStart(s, *c.grid), Refusal(c.refusal))
        << "Alphabet " << c.alphabet << " Sens " << c.sens << " Aff " << c.aff;
  }
}

}  // namespace
}  // namespace torakuni
