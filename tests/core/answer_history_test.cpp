// SPDX-License-Identifier: MIT
#include "core/answer_history.h"
#include "core/memory_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <optional>
#include <string>
#include <vector>

namespace torakuni {
namespace {

// A sequence of answers given to kana, oldest first: "ka+" right on ka in
// hiragana, "ka-" wrong, "KA+" right in katakana.
struct Given {
  int row;
  int col;
  bool right;
  std::int32_t alphabet = kHiragana;
};

std::vector<RecordedAnswer> Answers(const std::vector<Given>& given) {
  std::vector<RecordedAnswer> answers;
  std::int64_t time = 1'700'000'000;
  for (const Given& g : given) {
    RecordedAnswer a;
    a.timeUtc = time++;
    a.row = static_cast<std::uint8_t>(g.row);
    a.col = static_cast<std::uint8_t>(g.col);
    a.alphabet = g.alphabet;
    a.right = g.right;
    answers.push_back(a);
  }
  return answers;
}

constexpr int kKaRow = 1, kKaCol = 0;

struct RuleCase {
  const char* what;
  std::vector<Given> given;  // on ka unless told
  std::optional<double> accuracy;
  bool weak;
  std::int64_t answers;
  std::int64_t wrong;
};

class RuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, AccuracyOverFiveAndWeaknessOverThree) {
  const RuleCase& c = GetParam();
  const HistoryGrid grid = FoldAnswers(Answers(c.given));
  const KanaHistory& ka = grid[kKaRow][kKaCol];
  EXPECT_EQ(RecentAccuracy(ka), c.accuracy) << c.what;
  EXPECT_EQ(IsWeak(ka), c.weak) << c.what;
  EXPECT_EQ(ka.answers, c.answers) << c.what;
  EXPECT_EQ(ka.wrong, c.wrong) << c.what;
  EXPECT_EQ(ka.Answered(), c.answers > 0) << c.what;
}

const Given R{kKaRow, kKaCol, true};
const Given W{kKaRow, kKaCol, false};
const Given KR{kKaRow, kKaCol, true, kKatakana};
const Given KW{kKaRow, kKaCol, false, kKatakana};
const Given OtherWrong{2, 0, false};  // sa

INSTANTIATE_TEST_SUITE_P(
    Sequences, RuleTable,
    ::testing::Values(
        RuleCase{"never answered", {}, std::nullopt, false, 0, 0},
        RuleCase{"only other kana answered", {OtherWrong, OtherWrong}, std::nullopt, false, 0, 0},
        RuleCase{"one right", {R}, 1.0, false, 1, 0},
        RuleCase{"all right", {R, R, R, R, R, R, R}, 1.0, false, 7, 0},
        RuleCase{"one wrong only", {W}, 0.0, true, 1, 1},
        RuleCase{"one recent miss", {R, R, R, R, W}, 0.8, true, 5, 1},
        RuleCase{"miss third from last", {R, R, W, R, R}, 0.8, true, 5, 1},
        RuleCase{"miss fourth from last: tinted, not weak", {R, W, R, R, R}, 0.8, false, 5, 1},
        RuleCase{"old miss pushed out of five", {W, W, R, R, R, R, R}, 1.0, false, 7, 2},
        RuleCase{"two of three answers right", {R, W, R}, 2.0 / 3.0, true, 3, 1},
        RuleCase{"both alphabets count together", {KW, R, KR, R, KR}, 0.8, false, 5, 1},
        RuleCase{"recent katakana miss makes it weak", {R, R, R, KW}, 0.75, true, 4, 1},
        RuleCase{"all wrong", {W, KW, W, W, W, W}, 0.0, true, 6, 6}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(AnswerHistory, FoldKeepsNewestFirstAndLatestTime) {
  std::vector<RecordedAnswer> answers = Answers({W, R, R, W, R, R, W});
  answers[2].timeUtc = 1'800'000'000;  // a clock set back later on
  const KanaHistory ka = FoldAnswers(answers)[kKaRow][kKaCol];
  EXPECT_EQ(ka.recent, (std::vector<bool>{false, true, true, false, true}));
  EXPECT_EQ(ka.lastTimeUtc, 1'800'000'000);
}

TEST(AnswerHistory, FoldingLaterAnswersOntoEarlierOnesIsFoldingThemAll) {
  const std::vector<RecordedAnswer> earlier = Answers({W, R, OtherWrong, R, R});
  const std::vector<RecordedAnswer> later = Answers({W, R, KW, OtherWrong, R, R, R});
  std::vector<RecordedAnswer> all = earlier;
  all.insert(all.end(), later.begin(), later.end());
  EXPECT_EQ(FoldAnswers(later, FoldAnswers(earlier)), FoldAnswers(all));
  EXPECT_EQ(FoldAnswers({}, FoldAnswers(earlier)), FoldAnswers(earlier));
}

// A clock set wrong: no answer is ignored for its date. One stamped two years
// ahead counts as given now, one before 1970 as given then; one dated before
// the latest day seen (the clock set back) takes its place among the days.
TEST(AnswerHistory, NoAnswerIsIgnoredForItsDate) {
  constexpr std::int64_t kDay = 86400;
  constexpr std::int64_t kNow = 1'765'972'800;  // 17/12/2025 12:00 UTC
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::pair<std::int64_t, std::int64_t> counted[] = {
      {kNow - 5 * kDay, kNow - 5 * kDay}, {kNow, kNow}, {kNow + 730 * kDay, kNow},
      {kMax, kNow}, {-1, 0}, {kMin, 0}};
  for (const auto& [stamp, time] : counted) EXPECT_EQ(CountedTime(stamp, kNow), time) << stamp;

  // Right three days running, then once on a machine two years ahead, then
  // wrong yesterday and today once the clock was right again.
  struct Stamped {
    std::int64_t time;
    bool right;
  };
  const Stamped given[] = {{kNow - 4 * kDay, true}, {kNow - 3 * kDay, true},
                           {kNow - 2 * kDay, true}, {kNow + 730 * kDay, true},
                           {kNow - kDay, false},    {kNow - 60, false}};
  std::vector<RecordedAnswer> answers;
  for (const Stamped& g : given) {
    RecordedAnswer a = Answers({{kKaRow, kKaCol, g.right}})[0];
    a.timeUtc = CountedTime(g.time, kNow);
    answers.push_back(a);
  }
  const KanaHistory ka = FoldAnswers(answers)[kKaRow][kKaCol];
  EXPECT_EQ(ka.answers, 6);
  EXPECT_EQ(ka.lastTimeUtc, kNow);
  const LocalDayNumber today = LocalDay(kNow);
  const std::vector<DayAnswer> days = {{LocalDay(kNow - 4 * kDay), true},
                                       {LocalDay(kNow - 3 * kDay), true},
                                       {LocalDay(kNow - 2 * kDay), true},
                                       {LocalDay(kNow - kDay), false},
                                       {today, true}};
  EXPECT_EQ(ka.days, days) << "yesterday's wrong answer was dropped";
  // Its latest review is not put off for years: the lapse of yesterday counts.
  const std::optional<LocalDayNumber> due = DueDay(MemoryOf(ka.days));
  ASSERT_TRUE(due.has_value());
  EXPECT_LE(*due, today + 10) << DueText(MemoryOf(ka.days), today);

  // The clock set back by a day: the earlier day is added in its place, and
  // a day already known keeps its first answer.
  std::vector<RecordedAnswer> back = Answers({W, R, W});
  back[0].timeUtc = kNow;
  back[1].timeUtc = kNow - 2 * kDay;
  back[2].timeUtc = kNow - 2 * kDay + 60;
  EXPECT_EQ(FoldAnswers(back)[kKaRow][kKaCol].days,
            (std::vector<DayAnswer>{{LocalDay(kNow - 2 * kDay), true}, {today, false}}));
}

TEST(AnswerHistory, CellsOutsideTheGridAreIgnored) {
  std::vector<RecordedAnswer> answers = Answers({W});
  answers[0].row = 16;
  const HistoryGrid grid = FoldAnswers(answers);
  EXPECT_TRUE(WeakCells(grid).empty());
}

TEST(AnswerHistory, WeakCellsRowByRow) {
  const HistoryGrid grid = FoldAnswers(Answers({{15, 7, false},
                                                {0, 0, true},
                                                {2, 1, false},
                                                {2, 1, true},
                                                {0, 4, false},
                                                {0, 4, true},
                                                {0, 4, true},
                                                {0, 4, true}}));
  EXPECT_EQ(WeakCells(grid), (std::vector<GridCell>{{2, 1}, {15, 7}}));
}

TEST(AnswerHistory, RecordPathBesideTheSettings) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/opt/torakuni/torakuni.ini", "/opt/torakuni/torakuni.sqlite"},
      {"/home/a/.config/torakuni/torakuni.ini", "/home/a/.config/torakuni/torakuni.sqlite"},
      {"/opt/t.v2/torakuni", "/opt/t.v2/torakuni.sqlite"},
      {"/opt/a.b.ini", "/opt/a.b.sqlite"},
      {"/opt/.ini", "/opt/.ini.sqlite"},
      {"torakuni.ini", "torakuni.sqlite"},
      {"", ""},  // no known place for the settings: none for the record either
  };
  for (const auto& [settings, record] : cases)
    EXPECT_EQ(RecordPathFor(settings), record) << settings;
}

class MarkingAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    FillKanaTexts(grid);
    settings.Sens = kKanaToRoumaji;
    settings.Mode = kExamMode;
  }
  QuizItem Item(int row, int col, std::uint8_t alphabet) const {
    QuizItem item;
    item.row = static_cast<std::uint8_t>(row);
    item.col = static_cast<std::uint8_t>(col);
    item.alphabet = alphabet;
    return item;
  }
  KanaGrid grid;
  QuizSettings settings;
};

TEST_F(MarkingAnswers, TypedPageGivesOneAnswerPerQuestionOnScreen) {
  // a i u | e o: the second page (questions 3 and 4) marked with words for
  // questions 3 onwards, one of them surplus.
  const std::vector<QuizItem> items{Item(0, 0, 72), Item(0, 1, 72), Item(0, 2, 75), Item(0, 3, 75),
                                    Item(0, 4, 72)};
  const auto answers = TypedPageAnswers(items, grid, settings, 3, 5, {"e", "O"}, 1'700'000'123);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].row, 0);
  EXPECT_EQ(answers[0].col, 3);
  EXPECT_EQ(answers[0].alphabet, 75);
  EXPECT_EQ(answers[0].given, "e");
  EXPECT_TRUE(answers[0].right);
  EXPECT_EQ(answers[1].given, "O");
  EXPECT_FALSE(answers[1].right);  // exact comparison
  EXPECT_EQ(answers[1].sens, kKanaToRoumaji);
  EXPECT_EQ(answers[1].mode, kExamMode);
  EXPECT_EQ(answers[1].timeUtc, 1'700'000'123);

  // Words run out: the rest of the page is answered with nothing.
  const auto short_ = TypedPageAnswers(items, grid, settings, 0, 3, {"a"}, 0);
  ASSERT_EQ(short_.size(), 3u);
  EXPECT_TRUE(short_[0].right);
  EXPECT_EQ(short_[2].given, "");
  EXPECT_FALSE(short_[2].right);

  // Nothing shown yet, or a position beyond the quiz, gives nothing extra.
  EXPECT_TRUE(TypedPageAnswers(items, grid, settings, 0, 0, {"a"}, 0).empty());
  EXPECT_EQ(TypedPageAnswers(items, grid, settings, 4, 9, {"o"}, 0).size(), 1u);
}

TEST_F(MarkingAnswers, ChoiceGivesTheClickedCellsRoumaji) {
  settings.Sens = kRoumajiToKana;
  QuizItem ka = Item(1, 0, 75);
  ka.choices = {{{1, 1}, {1, 0}, {2, 0}, {0, 0}}};
  const RecordedAnswer wrong = ChoiceAnswer(ka, grid, settings, 0, 5);
  EXPECT_EQ(wrong.given, "ki");
  EXPECT_FALSE(wrong.right);
  EXPECT_EQ(wrong.sens, kRoumajiToKana);
  const RecordedAnswer right = ChoiceAnswer(ka, grid, settings, 1, 5);
  EXPECT_EQ(right.given, "ka");
  EXPECT_TRUE(right.right);
  const RecordedAnswer timeOut = ChoiceAnswer(ka, grid, settings, 99, 5);
  EXPECT_EQ(timeOut.given, "");
  EXPECT_FALSE(timeOut.right);
}

}  // namespace
}  // namespace torakuni
