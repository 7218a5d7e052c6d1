// SPDX-License-Identifier: MIT
#include "core/paging.h"

#include <gtest/gtest.h>

#include "core/quiz_settings.h"
#include "tests/support/kana.h"

namespace torakuni {
namespace {

using testing::GridWith;
using testing::ItemsInOrder;

// Settings for paging: aff is the number of questions on a page and nbKanas the number in the
// quiz. The remaining fields keep their defaults.
QuizSettings Paged(std::int32_t sens, std::int32_t aff, std::int32_t nbKanas) {
  QuizSettings s;
  s.Alphabet = kHiragana;
  s.Sens = sens;
  s.Aff = aff;
  s.NbKanas = nbKanas;
  return s;
}

// What one page should give. The position is the index of the first question after the page, so it
// is also where the next page starts.
struct PageExpectation {
  std::string text;
  std::int32_t position;
  bool nextEnabled;
};

// Ten roumaji questions a, i, u, e, o, ka, ki, ku, ke, ko three at a time.
TEST(NextPage, TenQuestionsThreeAtATimeForwardAndBack) {
  const KanaGrid grid = GridWith({});
  const auto items = ItemsInOrder(10, kHiragana);
  const QuizSettings s = Paged(kRoumajiToKana, 3, 10);

  const PageExpectation forward[] = {{"a i u", 3, true},
                                     {"e o ka", 6, true},
                                     {"ki ku ke", 9, true},
                                     {"ko", 10, false}};
  std::int32_t position = 0;
  bool next = true;
  for (const PageExpectation& e : forward) {
    // A call with next disabled shows nothing and leaves the position alone, so the walk must stop
    // here if a page closes the quiz too early.
    ASSERT_TRUE(next);
    const PageStep step = NextPage(items, grid, s, position, next);
    EXPECT_EQ(step.text, e.text);
    EXPECT_EQ(step.position, e.position);
    EXPECT_EQ(step.nextEnabled, e.nextEnabled);
    position = step.position;
    next = step.nextEnabled;
  }

  // Back from the last page: 10 is raised to 12, then lowered to 6.
  const PageExpectation backward[] = {{"ki ku ke", 9, true}, {"e o ka", 6, true}, {"a i u", 3, true}};
  for (const PageExpectation& e : backward) {
    // Next is passed as true, not as the last page left it: that page disabled it, and NextPage
    // would then show nothing. The positions run 10 to 6, 9 to 3 and 6 to 0, and each redrawn page
    // ends three questions further on.
    const PageStep step = NextPage(items, grid, s, PreviousPagePosition(position, 10, 3), true);
    EXPECT_EQ(step.text, e.text);
    EXPECT_EQ(step.position, e.position);
    EXPECT_EQ(step.nextEnabled, e.nextEnabled);
    position = step.position;
  }
}

TEST(NextPage, FourQuestionsThreeAtATime) {
  const KanaGrid grid = GridWith({});
  const auto items = ItemsInOrder(4, kHiragana);
  const QuizSettings s = Paged(kKanaToRoumaji, 3, 4);
  const PageStep first = NextPage(items, grid, s, 0, true);
  EXPECT_EQ(first.text, grid[0][0].hiragana + " '" + grid[0][1].hiragana + " '" + grid[0][2].hiragana);
  EXPECT_EQ(first.position, 3);
  EXPECT_TRUE(first.nextEnabled);
  const PageStep second = NextPage(items, grid, s, first.position, true);
  EXPECT_EQ(second.text, grid[0][3].hiragana);  // no separator after the last question
  EXPECT_EQ(second.position, 4);
  EXPECT_FALSE(second.nextEnabled);
}

TEST(NextPage, KanaPageJoinsWithBlankAndApostropheAndFollowsEachItemsAlphabet) {
  const KanaGrid grid = GridWith({});
  auto items = ItemsInOrder(8, kHiragana);  // ..., ka, ki, ku
  items[6].alphabet = kKatakana;
  QuizSettings s = Paged(kKanaToRoumaji, 3, 8);
  s.Alphabet = kBothAlphabets;
  const PageStep step = NextPage(items, grid, s, 5, true);
  // Positions 5 to 7 are ka, ki and ku. Only ki was switched to katakana, so its code comes from
  // the other alphabet although all three share one page and one setting.
  EXPECT_EQ(step.text, "\\u12363 '\\u12461 '\\u12367");
  EXPECT_EQ(step.position, 8);
  EXPECT_FALSE(step.nextEnabled);
}

TEST(NextPage, StopsAtADisabledNextOrMissingItems) {
  const KanaGrid grid = GridWith({});
  const auto items = ItemsInOrder(3, kHiragana);
  const PageStep none = NextPage(items, grid, Paged(kRoumajiToKana, 3, 3), 0, false);
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.position, 0);
  // A count larger than the items (never produced by the draw) stops at the end.
  const PageStep clipped = NextPage(items, grid, Paged(kRoumajiToKana, 5, 9), 0, true);
  // The blank after u stays because the page was to hold five questions: u is neither the last of
  // the page nor the last of the quiz, so its separator is written before the items run out.
  EXPECT_EQ(clipped.text, "a i u ");
  EXPECT_EQ(clipped.position, 3);
  // Position 3 is still short of the 9 questions announced, yet next is disabled: the end of the
  // items closes the quiz as well.
  EXPECT_FALSE(clipped.nextEnabled);
  // No page size: nothing shown.
  EXPECT_EQ(NextPage(items, grid, Paged(kRoumajiToKana, 0, 3), 0, true).position, 0);
}

TEST(PreviousPagePosition, RaisesTheLastPageThenGoesBackTwoPages) {
  struct Case {
    std::int32_t position, nbKanas, aff, previous;
  };
  // The position is rounded up to a whole number of pages, then two pages are taken off, with 0 as
  // the floor: 4 by 3 becomes 6, then 0. With the huge page size, two pages exceed the 32-bit
  // range, so the result must not come from plain 32-bit arithmetic.
  for (const Case& c : {Case{10, 10, 3, 6}, Case{9, 10, 3, 3}, Case{6, 10, 3, 0},
                        Case{12, 12, 3, 6}, Case{4, 4, 3, 0}, Case{5, 5, 1, 3},
                        Case{3, 10, 3, 0} /* never before the first question */,
                        Case{7, 7, 0, 7} /* no page size */,
                        Case{3, 3, 2147483647, 0} /* a huge hand-edited page size */}) {
    EXPECT_EQ(PreviousPagePosition(c.position, c.nbKanas, c.aff), c.previous)
        << c.position << " of " << c.nbKanas << " by " << c.aff;
  }
}

TEST(PageAnswersText, TheAnswersOfThePageOnScreen) {
  const KanaGrid grid = GridWith({});
  const auto items = ItemsInOrder(10, kHiragana);
  const std::string ko = grid[1][4].hiragana;
  const std::string ki = grid[1][1].hiragana, ku = grid[1][2].hiragana, ke = grid[1][3].hiragana;
  struct Case {
    std::int32_t sens, nbKanas, position;
    std::string expected;
  };
  // The position is the end of the page on screen, as NextPage returned it. On the last page the
  // remainder gives the number of answers: 10 by 3 leaves one, while 9 by 3 leaves none and so
  // means a full page. Roumaji answers are followed by two blanks and kana answers by four, the
  // last one included.
  const Case cases[] = {
      {kKanaToRoumaji, 10, 3, "a  i  u  "},
      {kKanaToRoumaji, 10, 9, "ki  ku  ke  "},
      {kKanaToRoumaji, 10, 10, "ko  "},          // last page holds one question
      {kKanaToRoumaji, 10, 0, ""},               // no page shown yet
      {kKanaToRoumaji, 9, 9, "ki  ku  ke  "},    // last page full
      {kKanaToRoumaji, 4, 4, "e  "},
      {kRoumajiToKana, 10, 10, ko + "    "},
      {kRoumajiToKana, 10, 9, ki + "    " + ku + "    " + ke + "    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageAnswersText(items, grid, Paged(c.sens, 3, c.nbKanas), c.position), c.expected)
        << "Sens " << c.sens << " position " << c.position << " of " << c.nbKanas;
  }
  EXPECT_EQ(PageAnswersText(items, grid, Paged(kKanaToRoumaji, 0, 10), 3), "");
}

}  // namespace
}  // namespace torakuni
