// SPDX-License-Identifier: MIT
// The ways to the progress window: Ctrl+P in the main window whenever no page
// waits for an answer, the note in the page's caption line that names it or
// says why it waits, and the results dialog's "&Progrès".

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "forms/results.h"
#include "forms/uMain.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"

using namespace Qt::StringLiterals;
using namespace torakuni;
using namespace torakuni::testing;

namespace {

QLabel* Note(const TFrmMain& w) { return w.GpbAff->findChild<QLabel*>(u"ProgressNote"_s); }

std::unique_ptr<TFrmMain> Window(const TempSettings& folder, std::int32_t mode, std::int32_t sens,
                                 int count) {
  Setup setup;
  setup.mode = mode;
  setup.sens = sens;
  setup.aff = sens == kRoumajiToKana ? 1 : 5;
  setup.cells = FirstKanaCells(count);
  auto w = OpenWindow(folder, setup);
  if (!w) return w;
  w->show();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
  return w;
}

// Presses Ctrl+P where the keyboard's focus is; true when a window opened
// over `over` (and was closed).
bool CtrlPOpens(QWidget* over) {
  // As the window manager does when a modal window closes.
  over->activateWindow();
  if (!QTest::qWaitForWindowActive(over)) return false;
  ModalWatcher watcher([](QWidget* w) { w->close(); }, over);
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : over, Qt::Key_P, Qt::ControlModifier);
  QTest::qWait(150);
  return watcher.fired();
}

// The roumaji of every question of the page on screen, separated by blanks.
QString PageLine(const TFrmMain& w) {
  QString line;
  for (int i = w.PageStart; i < w.Position; ++i) {
    const QuizItem& item = w.Items[static_cast<std::size_t>(i)];
    if (!line.isEmpty()) line += u' ';
    line += QString::fromStdString(w.KanaTable[item.row][item.col].roumaji);
  }
  return line;
}

}  // namespace

class TestProgressWay : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallFontSubstitutions(); }

  // Typed free practice: the window opens once the page on screen is marked,
  // the last one included, and the quiz stays as it was.
  void freePracticeOpensItOnceThePageIsMarked() {
    TempSettings folder;
    auto w = Window(folder, kFreeMode, kKanaToRoumaji, 5);
    QVERIFY(w);
    QVERIFY(Note(*w)->isVisible());
    QCOMPARE(Note(*w)->text(), u"Ctrl+P : vos progrès"_s);
    QVERIFY(CtrlPOpens(w.get()));

    w->BtnLancer->click();
    QVERIFY(w->TimExam->isActive());
    QVERIFY(!Note(*w)->isVisible());
    QVERIFY(!CtrlPOpens(w.get()));
    QCOMPARE(Note(*w)->text(), u"Progrès (Ctrl+P) : répondez d'abord à cette page"_s);

    w->EdSaisie->setText(PageLine(*w));
    w->BtnVerif->click();  // the only page, so the last one
    QVERIFY(!w->BtnNext->isEnabled());
    QCOMPARE(Note(*w)->text(), u"Ctrl+P : vos progrès"_s);
    QVERIFY(CtrlPOpens(w.get()));
    QCOMPARE(w->LblInfo->text(), u"5/5"_s);
    QCOMPARE(w->EdSaisie->text(), PageLine(*w));
  }

  // Free practice with choices: after the last question is clicked.
  void freeChoicesOpenItOnceTheLastQuestionIsClicked() {
    TempSettings folder;
    auto w = Window(folder, kFreeMode, kRoumajiToKana, 4);
    QVERIFY(w);
    w->BtnLancer->click();
    for (int i = 0; i < 3; ++i) {
      QVERIFY(!CtrlPOpens(w.get()));
      w->ChooseAnswer(0);
    }
    QVERIFY(!CtrlPOpens(w.get()));  // the last question waits
    w->ChooseAnswer(1);
    QVERIFY(CtrlPOpens(w.get()));
  }

  // An exam keeps its page and its clock, and says when the window opens.
  void anExamSaysItOpensAtTheEnd() {
    TempSettings folder;
    auto w = Window(folder, kTimedExamMode, kKanaToRoumaji, 5);
    QVERIFY(w);
    w->BtnLancer->click();
    const QString clock = w->LblChrono->text();
    QVERIFY(!CtrlPOpens(w.get()));
    QCOMPARE(Note(*w)->text(), u"Progrès (Ctrl+P) : à la fin de l'examen"_s);
    QVERIFY(w->TimExam->isActive());
    QCOMPARE(w->LblChrono->text(), clock);
  }

  // The results dialog offers the window without moving any of its controls.
  void theResultsOfferTheProgressWindow() {
    TFrmResults plain;
    plain.NbKanas = 1;
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(!plain.BtnProgres->isVisible());  // nobody handed it the way
    plain.close();

    TFrmResults results;
    int opened = 0;
    results.OpenProgress = [&opened, &results](QWidget* over) {
      QCOMPARE(over, static_cast<QWidget*>(&results));
      ++opened;
    };
    results.NbKanas = 1;
    results.show();
    results.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&results));
    QVERIFY(results.BtnProgres->isVisible());
    QCOMPARE(results.BtnClose->geometry(), QRect(171, 120, 73, 25));
    QCOMPARE(results.LBReponses->geometry(), QRect(296, 24, 105, 89));
    QCOMPARE(results.RichEdit1->geometry(), QRect(312, 120, 73, 33));
    for (QWidget* other : {static_cast<QWidget*>(results.BtnClose),
                           static_cast<QWidget*>(results.LblScore),
                           static_cast<QWidget*>(results.LblGrade),
                           static_cast<QWidget*>(results.Label1),
                           static_cast<QWidget*>(results.Bevel1)})
      QVERIFY2(!results.BtnProgres->geometry().intersects(other->geometry()),
               qPrintable(other->objectName()));
    QVERIFY(results.BtnProgres->toolTip().contains(u"Ctrl+P"_s));

    QTest::keyClick(&results, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(opened, 1);
    QTest::keyClick(&results, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(opened, 2);
    // The Tab order stays Fermer, the list, the kana: the button is reached
    // by its keys and the mouse.
    QCOMPARE(results.BtnProgres->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(results.BtnProgres, Qt::LeftButton);
    QCOMPARE(opened, 3);
    QVERIFY(results.isVisible());
  }
};

QTEST_MAIN(TestProgressWay)
#include "test_progress_way.moc"
