// SPDX-License-Identifier: MIT
// Whole quizzes through the main window's handlers: marking typed and clicked
// answers, the exam clock, and the results dialog that ends an exam.

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>

#include "forms/results.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/quiz.h"

using namespace Qt::StringLiterals;

using torakuni::QuizSettings;
using namespace torakuni::testing;

namespace {

// What the results dialog showed, read before it was closed.
struct ResultsSeen {
  bool seen = false;
  bool wasCurrent = false;  // FrmResults named the dialog while it was open
  int percent = -1;
  QString score;
  QString grade;
  QStringList rows;
  std::vector<std::int16_t> rowItems;
  QString chrono;  // the main window's clock while the dialog was open
};

// Reads the next results dialog, then closes it with "&Fermer" or its frame.
std::unique_ptr<ModalWatcher> ReadResults(ResultsSeen& seen, bool fermer = true) {
  return std::make_unique<ModalWatcher>([&seen, fermer](QWidget* w) {
    auto* dialog = qobject_cast<TFrmResults*>(w);
    if (dialog == nullptr) {
      w->close();
      return;
    }
    seen.seen = true;
    seen.wasCurrent = FrmResults == dialog;
    seen.percent = dialog->Score;
    seen.score = dialog->LblScore->text();
    seen.grade = dialog->LblGrade->text();
    for (int i = 0; i < dialog->LBReponses->count(); ++i) {
      seen.rows << dialog->LBReponses->item(i)->text();
      seen.rowItems.push_back(dialog->RowItem[static_cast<std::size_t>(i)]);
    }
    seen.chrono = FrmMain->LblChrono->text();
    if (fermer)
      QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    else
      dialog->close();
  });
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

class ExamsTest : public QObject {
  Q_OBJECT

 private:
  TempSettings temp_;
  std::unique_ptr<TFrmMain> main_;
  std::vector<std::string> roumaji_;

  // Starts a quiz on the first `count` kana with this configuration.
  void Start(std::int32_t sens, std::int32_t mode, std::int32_t aff, int count,
             std::int32_t niveau = torakuni::kEasy) {
    Configure(*main_,
              QuizSettings{torakuni::kHiragana, sens, aff, 0, torakuni::kGothic, mode, niveau},
              FirstKana(count));
    main_->BtnLancerClick();
    // The clock is driven by calling its handler; no real tick may interfere.
    main_->TimExam->stop();
    roumaji_.clear();
    for (std::size_t i = 0; i < main_->Items.size(); ++i) roumaji_.push_back(RoumajiOf(*main_, i));
  }

  // The roumaji of question i of the quiz started last (kept after the quiz
  // arrays are released).
  std::string R(int i) const { return roumaji_.at(static_cast<std::size_t>(i)); }

  // The roumaji of questions [from, to), blank-separated.
  std::string Words(int from, int to) const {
    std::string line;
    for (int i = from; i < to; ++i) line += (i > from ? " " : "") + R(i);
    return line;
  }

  void TypeAndEnter(const std::string& line) {
    QTest::keyClicks(main_->EdSaisie, Q(line));
    QTest::keyClick(main_->EdSaisie, Qt::Key_Return);
  }

  void Ticks(int count) {
    for (int i = 0; i < count; ++i) main_->TimExamTimer();
  }

  // The choice slot holding the question's own cell (or, with `right` false,
  // the first other slot).
  int SlotOf(int question, bool right) const {
    const auto& item = main_->Items.at(static_cast<std::size_t>(question));
    for (int s = 0; s < 4; ++s) {
      const auto& choice = item.choices[static_cast<std::size_t>(s)];
      const bool own = choice[0] == item.row && choice[1] == item.col;
      if (own == right) return s;
    }
    return -1;
  }

  void ClickChoice(int slot, Qt::MouseButton button = Qt::LeftButton) {
    const std::array<torakuni::RichTextDisplay*, 4> fields{main_->LblRepK1, main_->LblRepK2,
                                                          main_->LblRepK3, main_->LblRepK4};
    QTest::mouseClick(fields.at(static_cast<std::size_t>(slot))->viewport(), button);
  }

  void VerifyIdle() {
    QVERIFY(main_->Items.empty());
    QVERIFY(main_->Answers.empty());
    QCOMPARE(main_->LblInfo->text(), u"0/%1"_s.arg(main_->QuizSettings.NbKanas));
    QCOMPARE(main_->DefaultButton(), main_->BtnLancer);
  }

 private slots:
  void init() {
    main_ = std::make_unique<TFrmMain>(temp_.path());
    FrmMain = main_.get();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }
  void cleanup() {
    FrmMain = nullptr;
    main_.reset();
  }

  void typedExamEndsInResults() {
    Start(torakuni::kKanaToRoumaji, torakuni::kExamMode, 5, 12);
    QCOMPARE(main_->DefaultButton(), main_->BtnVerif);
    // Page 1: question 1 wrong. Page 2: words for 5 and 6 only.
    TypeAndEnter(R(0) + " xx " + Words(2, 5));
    QCOMPARE(main_->Position, 10);
    QVERIFY(main_->EdSaisie->text().isEmpty());
    TypeAndEnter(Words(5, 7));
    // Last page: question 11 with a capital letter.
    std::string capital = R(11);
    capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
    ResultsSeen seen;
    const auto watcher = ReadResults(seen);
    TypeAndEnter(R(10) + " " + capital);

    QVERIFY(seen.seen);
    QVERIFY(seen.wasCurrent);
    QCOMPARE(seen.percent, 7 * 100 / 12);
    QCOMPARE(seen.score, u"Score: 58% (7/12)"_s);
    QCOMPARE(seen.grade, u"7. Epoque Muromachi"_s);
    QCOMPARE(seen.rows, (QStringList{WrongRow(u"xx"_s, Q(R(1))), WrongRow(u""_s, Q(R(7))),
                                     WrongRow(u""_s, Q(R(8))), WrongRow(u""_s, Q(R(9))),
                                     WrongRow(Q(capital), Q(R(11)))}));
    QCOMPARE(seen.rowItems, (std::vector<std::int16_t>{1, 7, 8, 9, 11}));
    QCOMPARE(FrmResults, nullptr);
    VerifyIdle();
  }

  void choiceExamEndsInResults() {
    Start(torakuni::kRoumajiToKana, torakuni::kExamMode, 1, 6);
    QCOMPARE(main_->DefaultButton(), main_->BtnLancer);
    ClickChoice(SlotOf(0, true));
    ClickChoice(SlotOf(1, true));
    const int wrong = SlotOf(2, false);
    const auto& wrongPair = main_->Items[2].choices[static_cast<std::size_t>(wrong)];
    const std::string wrongGiven = main_->KanaTable[wrongPair[0]][wrongPair[1]].roumaji;
    ClickChoice(wrong);
    QCOMPARE(main_->Correct, 2);
    ClickChoice(SlotOf(3, true));
    // A right-click answers just as a left click does.
    ClickChoice(SlotOf(4, true), Qt::RightButton);
    QCOMPARE(main_->Correct, 4);
    QCOMPARE(main_->Position, 6);

    ResultsSeen seen;
    const auto watcher = ReadResults(seen, false);
    ClickChoice(SlotOf(5, true));
    QVERIFY(seen.seen);
    QCOMPARE(seen.score, u"Score: 83% (5/6)"_s);
    QCOMPARE(seen.grade, u"4. Epoque Meiji"_s);
    QCOMPARE(seen.rows, QStringList{WrongRow(Q(wrongGiven), Q(R(2)))});
    QCOMPARE(seen.rowItems, std::vector<std::int16_t>{2});
    // Closed by its frame: the finished quiz stays, "&Vérifier" disabled.
    QCOMPARE(main_->Items.size(), std::size_t{6});
    QVERIFY(!main_->BtnVerif->isEnabled());
    QCOMPARE(main_->DefaultButton(), main_->BtnLancer);

    // The choices are still live: a click marks the last question again and
    // opens the results again.
    ResultsSeen again;
    const auto second = ReadResults(again);
    ClickChoice(SlotOf(5, true));
    QVERIFY(again.seen);
    QCOMPARE(again.score, u"Score: 100% (6/6)"_s);
    QCOMPARE(again.rows, seen.rows);
    VerifyIdle();
  }

  void timedClockSequenceAndPoints() {
    Start(torakuni::kKanaToRoumaji, torakuni::kTimedExamMode, 5, 12);
    QCOMPARE(main_->LblChrono->text(), u"35"_s);
    // Page of 5 with 28 s left: 4 points; with 22 s left: 3; page of 2 with
    // 13 s left: 2. Every answer is right.
    Ticks(7);
    QCOMPARE(main_->LblChrono->text(), u"28"_s);
    TypeAndEnter(Words(0, 5));
    QCOMPARE(main_->ChronoScore, 4);
    QCOMPARE(main_->LblChrono->text(), u"35"_s);
    Ticks(13);
    TypeAndEnter(Words(5, 10));
    QCOMPARE(main_->ChronoScore, 7);
    QCOMPARE(main_->LblChrono->text(), u"14"_s);
    Ticks(1);
    ResultsSeen seen;
    const auto watcher = ReadResults(seen);
    TypeAndEnter(Words(10, 12));
    QVERIFY(seen.seen);
    QCOMPARE(seen.chrono, u"0"_s);
    QCOMPARE(seen.percent, 9 * 100 / 12);
    QCOMPARE(seen.score, u"Score: 75% (12/12)"_s);
    QCOMPARE(seen.grade, u"5. Epoque Edo"_s);
    QVERIFY(seen.rows.isEmpty());
    VerifyIdle();
  }

  void timedTypedPageRunsOut() {
    Start(torakuni::kKanaToRoumaji, torakuni::kTimedExamMode, 5, 12);
    QTest::keyClicks(main_->EdSaisie, Q(Words(0, 2) + " zz"));
    Ticks(34);
    QCOMPARE(main_->Position, 5);
    QCOMPARE(main_->LblChrono->text(), u"1"_s);
    Ticks(1);
    // Marked with R = 0: no points, the right words still count.
    QCOMPARE(main_->Correct, 2);
    QCOMPARE(main_->ChronoScore, 0);
    QCOMPARE(main_->Position, 10);
    QCOMPARE(main_->LblChrono->text(), u"35"_s);
    QVERIFY(main_->EdSaisie->text().isEmpty());
    QCOMPARE(main_->Answers[1].given, R(1));
    QCOMPARE(main_->Answers[2].given, std::string("zz"));
    QCOMPARE(main_->Answers[3].given, std::string());
    QCOMPARE(main_->Answers[3].expected, R(3));
  }

  void timedQuestionRunsOut() {
    Start(torakuni::kRoumajiToKana, torakuni::kTimedExamMode, 1, 5, torakuni::kHard);
    QCOMPARE(main_->LblChrono->text(), u"3"_s);
    Ticks(3);
    QCOMPARE(main_->Answers[0].given, std::string());
    QCOMPARE(main_->Answers[0].expected, R(0));
    QCOMPARE(main_->Correct, 0);
    QCOMPARE(main_->Position, 2);
    QCOMPARE(main_->LblChrono->text(), u"3"_s);
    Ticks(1);
    ClickChoice(SlotOf(1, true));
    QCOMPARE(main_->Correct, 1);
    QCOMPARE(main_->LblChrono->text(), u"3"_s);
    QCOMPARE(main_->ChronoScore, 0);
  }

  void freeModeMarksTwice() {
    Start(torakuni::kKanaToRoumaji, torakuni::kFreeMode, 3, 6);
    const QString page = main_->LblAff->PlainText();
    TypeAndEnter(Words(0, 2) + " xx");
    QCOMPARE(main_->LblScore->text(), u"2"_s);
    QCOMPARE(main_->Correct, 2);
    QTest::keyClick(main_->EdSaisie, Qt::Key_Return);
    QCOMPARE(main_->LblScore->text(), u"2"_s);
    QCOMPARE(main_->Correct, 4);
    QCOMPARE(main_->PageStart, 0);
    QCOMPARE(main_->Position, 3);
    QCOMPARE(main_->LblAff->PlainText(), page);
    for (const auto& answer : main_->Answers) {
      QVERIFY(answer.given.empty());
      QVERIFY(answer.expected.empty());
    }
  }

  void surplusWordsAnswerLaterQuestions() {
    Start(torakuni::kKanaToRoumaji, torakuni::kExamMode, 2, 4);
    TypeAndEnter(Words(0, 4));
    QCOMPARE(main_->PageCorrect, 4);
    QCOMPARE(main_->Correct, 4);
    QCOMPARE(main_->Answers[3].given, R(3));
    ResultsSeen seen;
    const auto watcher = ReadResults(seen);
    TypeAndEnter(Words(2, 4));
    QVERIFY(seen.seen);
    QCOMPARE(seen.score, u"Score: 150% (6/4)"_s);
    QCOMPARE(seen.grade, u"1. Epoque Heisei"_s);
    QVERIFY(seen.rows.isEmpty());
  }

  void veryLongLine() {
    Start(torakuni::kKanaToRoumaji, torakuni::kExamMode, 5, 12);
    std::string line = "  " + R(0) + " \t" + R(1) + "  héllo";
    for (int i = 0; i < 3000; ++i) line += (i % 3 == 0 ? " 日本\tà" : " ") + std::to_string(i);
    main_->EdSaisie->setText(Q(line));
    QTest::keyClick(main_->EdSaisie, Qt::Key_Return);
    QCOMPARE(main_->Correct, 1);
    QCOMPARE(main_->Position, 10);
    QCOMPARE(main_->Answers[0].given, R(0));
    QCOMPARE(main_->Answers[1].given, "\t" + R(1));
    QCOMPARE(main_->Answers[2].given, std::string("héllo"));
    QCOMPARE(main_->Answers[3].given, std::string("日本\tà0"));
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  // The faces the program itself uses (fixed pitch for the list of answers).
  torakuni::InstallFontSubstitutions();
  ExamsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_exams.moc"
