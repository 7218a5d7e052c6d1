// SPDX-License-Identifier: MIT
#include "core/marking.h"

#include <gtest/gtest.h>

#include <string>

#include "core/quiz_settings.h"
#include "tests/support/kana.h"

namespace torakuni {
namespace {

using testing::GridWith;

TEST(NextToken, WordsAreSeparatedBySpacesOnly) {
  struct Case {
    std::string text;
    std::string word;
    std::size_t end;
  };
  const Case cases[] = {
      {"ka  ki ku", "ka", 2},
      {"  ki ku", "ki", 4},      // resumed from the blank that ended "ka"
      {"  a   i", "a", 3},
      {"ka\tki ku", "ka\tki", 5},  // a tab belongs to the word
      {"", "", 0},
      {"    ", "", 4},
      {"shi", "shi", 3},
      {"\xC3\xA9t\xC3\xA9 x", "\xC3\xA9t\xC3\xA9", 5},  // UTF-8 words split the same
  };
  for (const Case& c : cases) {
    const Token t = NextToken(c.text);
    EXPECT_EQ(t.word, c.word) << '"' << c.text << '"';
    EXPECT_EQ(t.end, c.end) << '"' << c.text << '"';
  }
}

// Items asking a, i, u, e, o, then ka, ki, ko, ke, ku.
class MarkTypedLineTest : public ::testing::Test {
 protected:
  MarkTypedLineTest() { std::swap(items[7], items[9]); }
  const KanaGrid grid = GridWith({});
  std::vector<QuizItem> items = testing::ItemsInOrder(10, kHiragana);
};

TEST_F(MarkTypedLineTest, MarksWordsAgainstTheQuestionsFromThePageOn) {
  struct Case {
    std::string line;
    std::int32_t pageStart;
    std::int32_t pageCorrect;
    std::vector<std::string> firstWords;
  };
  const Case cases[] = {
      // ka, ki, ko asked; "ka  ki ku" typed: two right.
      {"ka  ki ku", 5, 2, {"ka", "ki", "ku", "", ""}},
      {"  a   i", 0, 2, {"a", "i", ""}},
      {"Ka ki", 5, 1, {"Ka", "ki"}},          // exact comparison
      {"ka\tki ku", 5, 0, {"ka\tki", "ku", ""}},  // tab inside a word: every word shifts
      {"ka", 5, 1, {"ka", "", "", "", ""}},     // fewer words than questions
      {"", 5, 0, {"", "", "", "", ""}},
      {"ka ki ko ke ku", 5, 5, {"ka", "ki", "ko", "ke", "ku"}},
      // more words than the page's three: surplus words meet the later questions
      {"a i u e x ka", 0, 5, {"a", "i", "u", "e", "x", "ka", ""}},
      {"ka ki ko ke ku extra", 5, 5, {"ka", "ki", "ko", "ke", "ku"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TypedMarking m = MarkTypedLine(c.line, items, grid, c.pageStart);
    EXPECT_EQ(m.pageCorrect, c.pageCorrect);
    ASSERT_EQ(m.words.size(), items.size() - static_cast<std::size_t>(c.pageStart));
    for (std::size_t k = 0; k < c.firstWords.size(); ++k) EXPECT_EQ(m.words[k], c.firstWords[k]);
  }
}

TEST_F(MarkTypedLineTest, PageStartOutsideTheQuizMarksNothing) {
  EXPECT_TRUE(MarkTypedLine("a", items, grid, 10).words.empty());
  EXPECT_EQ(MarkTypedLine("a", items, grid, 99).pageCorrect, 0);
  EXPECT_EQ(MarkTypedLine("a i", items, grid, -3).pageCorrect, 2);  // read from the start
}

// The blank hint: some words, but fewer than the page's questions.
TEST_F(MarkTypedLineTest, AnswersRunTogetherWhenTheLineHoldsFewerWords) {
  struct Case {
    std::string line;
    std::int32_t pageStart;
    std::int32_t onPage;
    bool ranTogether;
  };
  const Case cases[] = {
      {"kakikokeku", 5, 5, true},
      {"kaki ko", 5, 3, true},
      {"ka ki ko", 5, 3, false},
      {"ka ki ko ke", 5, 3, false},  // surplus words go to later questions
      {"", 5, 5, false},             // nothing typed: nothing ran together
      {"   ", 0, 5, false},
      {"ka", 9, 1, false},           // the last page holds one question
      {"a i u e", 0, 5, true},
      {"a i u e o", 0, 5, false},
      {"a\ti u e o", 0, 5, true},   // a tab does not separate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TypedMarking m = MarkTypedLine(c.line, items, grid, c.pageStart);
    EXPECT_EQ(AnswersRunTogether(m.words, c.onPage), c.ranTogether);
  }
}

TEST(QuestionsOnPage, RemainderOrFullPage) {
  EXPECT_EQ(QuestionsOnPage(5, 5), 5);
  EXPECT_EQ(QuestionsOnPage(12, 5), 2);
  EXPECT_EQ(QuestionsOnPage(3, 5), 3);
  EXPECT_EQ(QuestionsOnPage(1, 1), 1);
  EXPECT_EQ(QuestionsOnPage(4, 0), 0);
}

// Every row of the points table, before the cap by the page's right answers.
TEST(ChronoPagePoints, PointsByTimeLeft) {
  struct Row {
    std::int32_t itemSeconds, questions;
    std::vector<std::pair<std::int32_t, std::int32_t>> remainingToPoints;
  };
  const Row rows[] = {
      {7, 5, {{35, 6}, {30, 5}, {29, 5}, {28, 4}, {23, 4}, {22, 3}, {17, 3}, {5, 1}, {4, 0}, {0, 0}}},
      {6, 5, {{30, 6}, {26, 5}, {25, 5}, {24, 4}, {20, 4}, {19, 3}, {5, 1}, {4, 0}, {0, 0}}},
      {7, 2, {{14, 3}, {13, 2}, {8, 2}, {7, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {6, 3, {{18, 4}, {13, 3}, {12, 2}, {9, 2}, {3, 1}, {2, 0}, {0, 0}}},
      {7, 1, {{7, 2}, {6, 1}, {1, 1}, {0, 0}}},
      {6, 1, {{6, 2}, {5, 1}, {1, 1}, {0, 0}}},
  };
  constexpr std::int32_t kNoCap = 1000;
  for (const Row& row : rows) {
    for (auto [remaining, points] : row.remainingToPoints) {
      EXPECT_EQ(ChronoPagePoints(remaining, row.questions, row.itemSeconds, 1, kNoCap), points)
          << "s " << row.itemSeconds << " c " << row.questions << " R " << remaining;
    }
  }
}

TEST(ChronoPagePoints, CappedByTheRightAnswers) {
  // Three questions, 7 seconds each, 10 seconds left: 39 / 18 truncated to 2.
  EXPECT_EQ(ChronoPagePoints(10, 3, 7, 1, 3), 2);
  EXPECT_EQ(ChronoPagePoints(10, 3, 7, 1, 1), 1);
  // A short quiz on one page of five: 3 questions with the full 35 seconds.
  EXPECT_EQ(ChronoPagePoints(35, QuestionsOnPage(3, 5), 7, 1, 100), 6);
  EXPECT_EQ(ChronoPagePoints(35, QuestionsOnPage(3, 5), 7, 1, 3), 3);
  EXPECT_EQ(ChronoPagePoints(20, QuestionsOnPage(3, 5), 7, 1, 100), 3);
  EXPECT_EQ(ChronoPagePoints(0, 5, 7, 1, 0), 0);
}

TEST(ChronoPagePoints, NoTimeToShareOutAndOversizedPages) {
  // T - W == 0: full credit (capped) while the clock holds W seconds, else none.
  EXPECT_EQ(ChronoPagePoints(3, 3, 1, 1, 2), 2);
  EXPECT_EQ(ChronoPagePoints(5, 3, 1, 1, 9), 3);
  EXPECT_EQ(ChronoPagePoints(2, 3, 1, 1, 3), 0);
  EXPECT_EQ(ChronoPagePoints(0, 0, 7, 1, 0), 0);
  // A page of 50 (only from a hand-edited file) never loses points.
  EXPECT_EQ(ChronoPagePoints(0, 50, 6, 1, 10), 0);
}

TEST(NextPageClock, FullPageOrTheQuestionsLeft) {
  // 12 questions five at a time, 7 seconds each.
  EXPECT_EQ(NextPageClock(12, 5, 5, 7), 35);
  EXPECT_EQ(NextPageClock(12, 10, 5, 7), 14);
  EXPECT_EQ(NextPageClock(12, 12, 5, 7), 0);
  EXPECT_EQ(NextPageClock(10, 1, 1, 3), 3);
  EXPECT_EQ(NextPageClock(3, 9, 5, 7), 0);  // never negative
}

TEST(PageClock, ProductClampedToThe32BitRange) {
  struct Case {
    std::int32_t aff, itemSeconds, seconds;
  };
  const Case cases[] = {
      {5, 7, 35},
      {1, 3, 3},
      {0, 7, 0},
      {5, 0, 0},  // before the first quiz start
      {-3, 6, -18},
      {2147483647, 7, 2147483647},
      {2147483647, 1, 2147483647},
      {306783379, 7, 2147483647},  // just past the limit
      {306783378, 7, 2147483646},
      {-2147483647 - 1, 7, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageClock(c.aff, c.itemSeconds), c.seconds) << c.aff << " x " << c.itemSeconds;
  }
}

}  // namespace
}  // namespace torakuni
