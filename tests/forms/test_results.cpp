// SPDX-License-Identifier: MIT
// The results dialog on its own, over a main window holding a finished quiz.

#include <QFontInfo>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "forms/results.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/list_fit.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/quiz.h"

using namespace Qt::StringLiterals;

using torakuni::AnswerRecord;
using torakuni::QuizItem;
using namespace torakuni::testing;

namespace {

constexpr std::uint8_t kH = torakuni::kHiragana;
constexpr std::uint8_t kK = torakuni::kKatakana;

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

// The next widget that Tab reaches from `from`.
QWidget* NextTabStop(QWidget* from) {
  // Qt's focus chain is circular, so the walk ends at `from` at the latest; getting `from` back
  // means no other widget takes Tab. Testing the TabFocus bit also accepts StrongFocus, which
  // contains it. Whether a widget is hidden or disabled is not looked at.
  QWidget* w = from->nextInFocusChain();
  while (w != from && !(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
  return w;
}

}  // namespace

// Each test function fills main_ with a quiz if it needs one, shows a TFrmResults over it and
// reads the dialog's widgets back. The dialog is built without arguments, so init() publishes the
// main window through the global FrmMain first. Correct, Score and NbKanas are set by hand and
// need not agree with the quiz, which lets the score tests run with no answers at all.
class ResultsTest : public QObject {
  Q_OBJECT

 private:
  // Declared before main_ so that it outlives the window that was given its path. QTest runs all
  // the functions on one object, so they share this path.
  TempSettings temp_;
  std::unique_ptr<TFrmMain> main_;

  // A quiz of `n` questions on the first n kana, each given `given[j]` (the
  // expected text when `given` is shorter).
  void PutAnswers(const std::vector<std::string>& kana, const std::vector<std::string>& given,
                  std::uint8_t alphabet = kH) {
    // Items and answers are filled in step: index j is the same question in both, which the rows'
    // links to their questions rely on.
    std::vector<QuizItem> items;
    std::vector<AnswerRecord> answers;
    for (std::size_t j = 0; j < kana.size(); ++j) {
      items.push_back(ItemFor(main_->KanaTable, kana[j], alphabet));
      // A missing entry means a right answer, but an empty string is kept as an empty answer,
      // which counts as wrong. With kana {"ka", "n"}, given {} makes both right, while {"ka", ""}
      // makes "n" wrong.
      answers.push_back({kana[j], j < given.size() ? given[j] : kana[j]});
    }
    PutQuiz(*main_, std::move(items), std::move(answers));
  }

  // Shows a dialog with these inputs (FormShow runs) and returns it.
  std::unique_ptr<TFrmResults> ShowResults(std::int32_t correct, std::int32_t points,
                                           std::int32_t nbKanas) {
    auto dialog = std::make_unique<TFrmResults>();
    // The three inputs must be in place before show(), as FormShow works from them. Score changes
    // meaning there: points going in, a percentage afterwards.
    dialog->Correct = correct;
    dialog->Score = points;
    dialog->NbKanas = nbKanas;
    // show() does not block, unlike exec(), so the test can go on to drive the dialog itself.
    dialog->show();
    return dialog;
  }

 private slots:
  void init() {
    // QTest calls init() before each function and again before each data row, so changes a test
    // makes to the window or its settings do not reach the next one.
    main_ = std::make_unique<TFrmMain>(temp_.path());
    FrmMain = main_.get();
    Configure(*main_,
              {torakuni::kHiragana, torakuni::kKanaToRoumaji, 5, 0, torakuni::kGothic,
               torakuni::kExamMode, torakuni::kEasy},
              FirstKana(12));
  }
  void cleanup() {
    // Cleared before the window is destroyed, so the global never points at a deleted window.
    FrmMain = nullptr;
    main_.reset();
  }

  // The percentage is points * 100 / nbKanas, truncated, and picks the grade; the fraction in
  // brackets shows correct instead of points.
  void scoreAndRank_data() {
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("nbKanas");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("grade");
    QTest::newRow("all right") << 12 << 12 << 12 << 100 << "Score: 100% (12/12)"
                               << "1. Epoque Heisei";
    // 200 / 3 is 66.67, shown as 66 and not rounded to 67.
    QTest::newRow("2 of 3 truncates") << 2 << 2 << 3 << 66 << "Score: 66% (2/3)"
                                      << "6. Epoque Momoyama";
    // Points and right answers differ here: 3 points out of 10 give 30%, while the fraction still
    // reads 10/10.
    QTest::newRow("timed: points below the count")
        << 10 << 3 << 10 << 30 << "Score: 30% (10/10)" << "11. Epoque Nara";
    QTest::newRow("none right") << 0 << 0 << 12 << 0 << "Score: 0% (0/12)"
                                << "15. Epoque Jômon";
    // 100 / 15 is 6.67. Rounding would give 7 and move the grade up to the next row's, so this
    // case also guards the truncation.
    QTest::newRow("below 7%") << 1 << 1 << 15 << 6 << "Score: 6% (1/15)"
                              << "15. Epoque Jômon";
    QTest::newRow("exactly 7%") << 7 << 7 << 100 << 7 << "Score: 7% (7/100)"
                                << "14. Epoque Yayoi";
    // With no questions there is nothing to divide by: the result is 0% even though 5 points were
    // passed in.
    QTest::newRow("no question counts as 0 points") << 0 << 5 << 0 << 0 << "Score: 0% (0/0)"
                                                    << "15. Epoque Jômon";
  }
  void scoreAndRank() {
    QFETCH(int, correct);
    QFETCH(int, points);
    QFETCH(int, nbKanas);
    const auto dialog = ShowResults(correct, points, nbKanas);
    // Reads the field that ShowResults set to the points; showing the dialog has replaced it with
    // the percentage.
    QTEST(static_cast<int>(dialog->Score), "percent");
    QTEST(dialog->LblScore->text(), "score");
    QTEST(dialog->LblGrade->text(), "grade");
  }

  void allRightLeavesTheListEmpty() {
    PutAnswers(FirstKana(12), {});
    const auto dialog = ShowResults(12, 12, 12);
    QCOMPARE(dialog->LBReponses->count(), 0);
    QVERIFY(dialog->RichEdit1->PlainText().trimmed().isEmpty());
  }

  void designAndFonts() {
    const auto dialog = ShowResults(1, 1, 1);
    QCOMPARE(dialog->windowTitle(), u"Résultats de l'examen"_s);
    QCOMPARE(dialog->size(), QSize(415, 160));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog->Label2->text(), u" E  |  R"_s);
    QCOMPARE(dialog->Label1->text(), u"Rang : "_s);
    QCOMPARE(dialog->BtnClose->text(), u"&Fermer"_s);
    QCOMPARE(dialog->LBReponses->selectionMode(), QAbstractItemView::SingleSelection);
    // The list and its heading share one fixed-pitch face.
    QVERIFY(QFontInfo(dialog->LBReponses->font()).fixedPitch());
    // QFontInfo gives the face really in use after substitution, whereas QFont would only give the
    // one asked for.
    QCOMPARE(QFontInfo(dialog->Label2->font()).family(),
             QFontInfo(dialog->LBReponses->font()).family());
    QCOMPARE(dialog->Label2->font().pixelSize(), dialog->LBReponses->font().pixelSize());
    // Tab order: Fermer, the list, the kana display.
    QCOMPARE(NextTabStop(dialog->BtnClose), static_cast<QWidget*>(dialog->LBReponses));
    QCOMPARE(NextTabStop(dialog->LBReponses), static_cast<QWidget*>(dialog->RichEdit1));
    // Closes the circle: from the last stop Tab comes back to the button, so there is no fourth
    // stop.
    QCOMPARE(NextTabStop(dialog->RichEdit1), static_cast<QWidget*>(dialog->BtnClose));
    QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->LBReponses));
    // The texts fit their labels.
    for (QLabel* label : {dialog->LblScore, dialog->Label1, dialog->LblGrade})
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
               qPrintable(label->text()));
  }

  void rowsAlignUnderTheHeading() {
    PutAnswers({"ka", "sha", "n", "a", "chi"}, {"ki", "shiya", "", "a", "ché"});
    const auto dialog = ShowResults(1, 1, 5);
    const QStringList rows = Rows(dialog->LBReponses);
    // Five questions give four rows, because "a" was answered correctly and gets none. "shiya" has
    // five letters, one more than the column holds, so its bar moves right instead of the text
    // being cut.
    QCOMPARE(rows, (QStringList{WrongRow(u"ki"_s, u"ka"_s), u"shiya| sha"_s, WrongRow(u""_s, u"n"_s),
                                WrongRow(u"ché"_s, u"chi"_s)}));
    // Short given texts put the bar in the heading's column.
    const qsizetype bar = dialog->Label2->text().indexOf(u'|');
    // The bar is at index 4 in the heading, so short answers are padded to four characters. "ché"
    // checks that characters are counted, not bytes: it is three characters but four bytes in
    // UTF-8. rows[1] is left out because "shiya" pushes its bar to index 5.
    for (const QString& row : {rows[0], rows[2], rows[3]}) QCOMPARE(row.indexOf(u'|'), bar);
    // And at the same place on screen: the rows' text starts where the heading does.
    const QFontMetrics metrics(dialog->LBReponses->font());
    const QRect first = dialog->LBReponses->visualItemRect(dialog->LBReponses->item(0));
    // visualItemRect() is relative to the list's viewport, so the point is mapped to the dialog
    // before it is compared with the heading's x.
    const int rowLeft =
        dialog->LBReponses->viewport()->mapTo(dialog.get(), first.topLeft()).x();
    QVERIFY2(qAbs(dialog->Label2->x() - rowLeft) <= 5 + metrics.horizontalAdvance(u' ') / 2,
             qPrintable(u"heading at %1, rows at %2"_s.arg(dialog->Label2->x()).arg(rowLeft)));
  }

  // Every row shows whole, at any scale: a long given text makes the list's
  // fixed-pitch font smaller (the heading with it, so the bars still line
  // up), without any row running past the list's right edge.
  void everyRowFitsTheList_data() {
    QTest::addColumn<QStringList>("kana");
    QTest::addColumn<QStringList>("given");
    // True when the first row is too wide even at the smallest font size, so its text cannot show
    // whole.
    QTest::addColumn<bool>("shortened");
    QTest::newRow("five answers run together")
        << QStringList{u"ko"_s, u"ki"_s, u"a"_s, u"e"_s, u"ku"_s}
        << QStringList{u"kokiaeku"_s, u""_s, u""_s, u""_s, u""_s} << false;
    QTest::newRow("twelve rows scroll")
        << QStringList{u"ka"_s, u"ki"_s, u"ku"_s, u"ke"_s, u"ko"_s, u"sa"_s, u"shi"_s,
                       u"su"_s, u"se"_s, u"so"_s, u"ta"_s, u"chi"_s}
        << QStringList{u"kyou"_s, u"kyou"_s, u"kyou"_s, u"kyou"_s, u"kyou"_s, u"kyou"_s,
                       u"kyou"_s, u"kyou"_s, u"kyou"_s, u"kyou"_s, u"kyou"_s, u"kyoshiya"_s}
        << false;
    QTest::newRow("short rows keep their size")
        << QStringList{u"sha"_s, u"n"_s} << QStringList{u"shiya"_s, u""_s} << false;
    QTest::newRow("beyond the smallest size")
        << QStringList{u"ko"_s, u"ki"_s}
        << QStringList{u"kokiaekusashisusesotachitsu"_s, u""_s} << true;
  }
  void everyRowFitsTheList() {
    QFETCH(QStringList, kana);
    QFETCH(QStringList, given);
    QFETCH(bool, shortened);
    std::vector<std::string> expected;
    std::vector<std::string> typed;
    for (const QString& k : kana) expected.push_back(k.toStdString());
    for (const QString& g : given) typed.push_back(g.toStdString());
    PutAnswers(expected, typed);
    // Zero right answers suits each data row, since none of the given texts matches its kana.
    const auto dialog = ShowResults(0, 0, static_cast<std::int32_t>(kana.size()));
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::processEvents();  // lets the list lay out its scroll bars
    QListWidget* list = dialog->LBReponses;
    // The list keeps its designed place and size; fitting is done through the font alone.
    QCOMPARE(list->geometry(), QRect(296, 24, 105, 89));
    QCOMPARE(dialog->Label2->font().pixelSize(), list->font().pixelSize());
    QVERIFY(list->font().pixelSize() <= 13 && list->font().pixelSize() >= 9);
    // Of the data rows, this condition picks "short rows keep their size": the font must not
    // shrink when there is no need.
    if (!shortened && given.size() == 2) QCOMPARE(list->font().pixelSize(), 13);
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < list->count(); ++row) {
      const QRect rect = list->visualItemRect(list->item(row));
      // QRect::right() is left + width - 1, the last pixel inside, hence the strict comparison.
      // The viewport's width already excludes a vertical scroll bar.
      QVERIFY2(rect.right() < list->viewport()->width(), qPrintable(list->item(row)->text()));
      const int needed = metrics.horizontalAdvance(list->item(row)->text());
      // Only the long first row may overflow, and its tooltip then carries the full text. The
      // short row below it must still fit and have no tooltip.
      if (shortened && row == 0) {
        QVERIFY(needed > rect.width());
        QCOMPARE(list->item(row)->toolTip(), list->item(row)->text());
      } else {
        QVERIFY2(needed <= rect.width(), qPrintable(list->item(row)->text()));
        QVERIFY(list->item(row)->toolTip().isEmpty());
      }
    }
    QCOMPARE(torakuni::ListRowsFit(*list), !shortened);
  }

  void rowsPointAtTheirQuestions_data() {
    QTest::addColumn<int>("sens");
    QTest::newRow("kana to roumaji") << int{torakuni::kKanaToRoumaji};
    QTest::newRow("roumaji to kana") << int{torakuni::kRoumajiToKana};
  }
  void rowsPointAtTheirQuestions() {
    QFETCH(int, sens);
    // Replaces what init() configured, so that one quiz can mix hiragana and katakana; this has to
    // come before the dialog is shown.
    main_->QuizSettings.Alphabet = torakuni::kBothAlphabets;
    main_->QuizSettings.Sens = sens;
    const std::vector<std::string> kana{"shi", "ka", "ki", "ku", "ke", "kyo"};
    std::vector<QuizItem> items;
    for (std::size_t j = 0; j < kana.size(); ++j)
      items.push_back(ItemFor(main_->KanaTable, kana[j], j == 5 ? kK : kH));
    std::vector<AnswerRecord> answers;
    for (const auto& k : kana) answers.push_back({k, k});
    answers[0].given = "si";
    // Differs from the expected "kyo" by its capital alone and still counts as wrong.
    answers[5].given = "Kyo";
    PutQuiz(*main_, std::move(items), std::move(answers));

    const auto dialog = ShowResults(4, 4, 6);
    QCOMPARE(dialog->LBReponses->count(), 2);
    // RowItem maps a list row to its question's index. Questions 1 to 4 were right and have no
    // row, so row 1 stands for question 5.
    QCOMPARE(dialog->RowItem[0], std::int16_t{0});
    QCOMPARE(dialog->RowItem[1], std::int16_t{5});

    // Nothing is selected yet: the handler does nothing.
    dialog->LBReponsesClick();
    QVERIFY(dialog->RichEdit1->PlainText().trimmed().isEmpty());

    // A click on the second row shows question 5, in katakana as it was asked.
    QListWidget* list = dialog->LBReponses;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    const QString kyo = ShownKana(CellOfItem(*main_, 5).katakana);
    QCOMPARE(dialog->RichEdit1->PlainText().trimmed(), kyo);

    // The keyboard moves the selection too: up to question 0, in hiragana.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(dialog->RichEdit1->PlainText().trimmed(),
             ShownKana(CellOfItem(*main_, 0).hiragana));
    // End selects the last row again, so the display must follow the selection in both directions.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(dialog->RichEdit1->PlainText().trimmed(), kyo);
  }

  // Renders a dialog with several wrong answers. When TORAKUNI_RESULTS_PICTURE
  // names a file, the picture is saved there too (docs/results.png).
  void picture() {
    main_->QuizSettings.Sens = torakuni::kKanaToRoumaji;
    // Six given texts for eight kana: "a" and "e" are filled in as right, which matches the 2 out
    // of 8 passed below.
    PutAnswers({"ka", "shi", "tsu", "sha", "n", "ryo", "a", "e"},
               {"ki", "si", "", "shiya", "m", "rio"});
    const auto dialog = ShowResults(2, 2, 8);
    QListWidget* list = dialog->LBReponses;
    // Selecting from code, without mouse or keyboard, must fill the kana display as well.
    list->setCurrentRow(1);
    QVERIFY(!dialog->RichEdit1->PlainText().trimmed().isEmpty());
    QApplication::processEvents();  // lets the list lay out its scroll bar
    const QImage image = dialog->grab().toImage();
    // A grabbed image is measured in device pixels: at a ratio of 2 it is 830 by 320, which
    // divides back to 415 by 160.
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(415, 160));
    const QString path = qEnvironmentVariable("TORAKUNI_RESULTS_PICTURE");
    if (!path.isEmpty()) QVERIFY(image.save(path));
  }

  void enterClosesOnlyFromTheButton() {
    PutAnswers(FirstKana(12), {"x"});
    const auto dialog = ShowResults(11, 11, 12);
    // An item view lets Return pass on to its dialog, where QDialog would press a default button.
    // The dialog has to stay open and the quiz untouched.
    QTest::keyClick(dialog->LBReponses, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(main_->Items.size(), std::size_t{12});
    dialog->BtnClose->setFocus();
    QTest::keyClick(dialog->BtnClose, Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int{QDialog::Accepted});
    // Closing through the button also clears the quiz in the main window.
    QVERIFY(main_->Items.empty());
  }

  void closeButtonResetsTheMainWindow_data() {
    QTest::addColumn<bool>("byFermer");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Fermer") << true << false;
    QTest::newRow("close box") << false << false;
    QTest::newRow("Escape, then the close box") << false << true;
  }
  void closeButtonResetsTheMainWindow() {
    QFETCH(bool, byFermer);
    QFETCH(bool, byEscape);
    PutAnswers(FirstKana(12), {"x"});
    // Puts the main window in the state of a finished quiz, so that a reset to "0/12" can be told
    // from no change.
    main_->Position = 12;
    main_->LblInfo->setText(u"12/12"_s);

    TFrmResults dialog;
    dialog.Correct = 11;
    dialog.Score = 11;
    dialog.NbKanas = 12;
    bool rowsSeen = false;
    bool openAfterEscape = false;
    // Must exist before exec(), which blocks until the dialog closes; the callback runs inside it
    // and has to close the dialog. Results go into flags checked after exec(), because a failed
    // QCOMPARE in here leaves just the lambda.
    ModalWatcher watcher([&](QWidget* w) {
      QCOMPARE(w, static_cast<QWidget*>(&dialog));
      rowsSeen = dialog.LBReponses->count() == 1;
      if (byFermer)
        QTest::mouseClick(dialog.BtnClose, Qt::LeftButton);
      if (byEscape) {
        // No cancel button, so Escape does nothing; then the close box.
        QTest::keyClick(dialog.LBReponses, Qt::Key_Escape);
        // Escape is tried from the button as well as the list, since the key goes first to the
        // widget that has the focus.
        QTest::keyClick(dialog.BtnClose, Qt::Key_Escape);
        openAfterEscape = dialog.isVisible();
      }
      if (!byFermer) dialog.close();
    });
    const int result = dialog.exec();
    QVERIFY(watcher.fired());
    QVERIFY(rowsSeen);
    // The flag stays false when Escape was not pressed, so one comparison covers all three rows.
    QCOMPARE(openAfterEscape, byEscape);
    // Closing by the close box ends exec() with Rejected, and in that case the quiz is kept.
    QCOMPARE(result, byFermer ? int{QDialog::Accepted} : int{QDialog::Rejected});
    if (byFermer) {
      QVERIFY(main_->Items.empty());
      QVERIFY(main_->Answers.empty());
      QCOMPARE(main_->LblInfo->text(), u"0/12"_s);
    } else {
      // The finished quiz stays on screen.
      QCOMPARE(main_->Items.size(), std::size_t{12});
      QCOMPARE(main_->Answers.size(), std::size_t{12});
      QCOMPARE(main_->LblInfo->text(), u"12/12"_s);
    }
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  // The faces the program itself uses (fixed pitch for the list of answers).
  torakuni::InstallFontSubstitutions();
  // Created after the application and the font substitutions, and destroyed before the
  // application, as Qt widgets require.
  ResultsTest test;
  // qExec() returns the number of failed tests, so the exit code is zero when all pass.
  return QTest::qExec(&test, argc, argv);
}

#include "test_results.moc"
