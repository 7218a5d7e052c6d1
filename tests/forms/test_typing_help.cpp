// SPDX-License-Identifier: MIT
// How the learner learns to type a page: the typing field's placeholder and
// tooltip, and the hint shown after a line whose answers ran together.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "forms/typing_help.h"
#include "forms/uMain.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"

using namespace Qt::StringLiterals;
using namespace torakuni;
using namespace torakuni::testing;

namespace {

QLabel* Hint(const TFrmMain& w) { return w.GpbSaisie->findChild<QLabel*>(u"BlankHint"_s); }

// The roumaji of questions [first, last), joined by `separator`.
std::string Line(const TFrmMain& w, int first, int last, const std::string& separator) {
  std::string line;
  for (int i = first; i < last; ++i) {
    const QuizItem& item = w.Items[static_cast<std::size_t>(i)];
    if (i > first) line += separator;
    line += w.KanaTable[item.row][item.col].roumaji;
  }
  return line;
}

std::unique_ptr<TFrmMain> StartedWindow(const TempSettings& folder, std::int32_t mode, int count) {
  Setup setup;
  setup.mode = mode;
  setup.aff = 5;
  setup.cells = FirstKanaCells(count);
  auto w = OpenWindow(folder, setup);
  if (!w) return w;
  w->show();
  if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
  w->BtnLancer->click();
  w->TimExam->stop();
  return w;
}

void Type(TFrmMain& w, const std::string& line) {
  w.EdSaisie->clear();
  QTest::keyClicks(w.EdSaisie, QString::fromStdString(line));
}

}  // namespace

class TestTypingHelp : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallFontSubstitutions(); }

  // The field says how to answer while it is empty; its text stays empty.
  void placeholderAndTooltip() {
    TempSettings folder;
    auto w = StartedWindow(folder, kFreeMode, 10);
    QVERIFY(w);
    QCOMPARE(w->EdSaisie->text(), QString());
    QCOMPARE(w->EdSaisie->placeholderText(), u"ka ki ku… (séparés par des espaces)"_s);
    QVERIFY(w->EdSaisie->toolTip().contains(u"séparés par des espaces"_s));
    QVERIFY(w->EdSaisie->toolTip().contains(u"shi, chi, tsu, fu"_s));
    // The whole placeholder fits inside the field.
    const int room = w->EdSaisie->contentsRect().width() - 8;
    QVERIFY(w->EdSaisie->fontMetrics().horizontalAdvance(w->EdSaisie->placeholderText()) <= room);
    w->ResetDisplay();
    QCOMPARE(w->EdSaisie->text(), QString());
    QCOMPARE(w->EdSaisie->placeholderText(), u"ka ki ku… (séparés par des espaces)"_s);
  }

  // The hint sits in the typing group's caption line, right of "Saisie":
  // it covers no control, shows its whole text, takes no focus and no click.
  void hintPlaceAndManners() {
    TempSettings folder;
    auto w = StartedWindow(folder, kFreeMode, 10);
    QVERIFY(w);
    QLabel* hint = Hint(*w);
    QVERIFY(hint != nullptr);
    QVERIFY(!hint->isVisible());
    QCOMPARE(hint->text(), u"Séparez les réponses par des espaces"_s);
    QCOMPARE(hint->focusPolicy(), Qt::NoFocus);
    QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(hint->fontMetrics().horizontalAdvance(hint->text()) <= hint->width());
    QVERIFY(QRect(QPoint(0, 0), w->GpbSaisie->size()).contains(hint->geometry()));
    const int captionEnd = 8 + w->GpbSaisie->fontMetrics().horizontalAdvance(w->GpbSaisie->title());
    QVERIFY(hint->x() > captionEnd);
    for (QWidget* control : {static_cast<QWidget*>(w->EdSaisie), static_cast<QWidget*>(w->BtnVerif),
                             static_cast<QWidget*>(w->LblScore)}) {
      QVERIFY2(!hint->geometry().intersects(control->geometry()), qPrintable(control->objectName()));
    }
    // Where it shows, the focus stays in the field.
    Type(*w, "kokiaeku");
    w->BtnVerif->click();
    QVERIFY(hint->isVisible());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->EdSaisie));
    QCOMPARE(QApplication::widgetAt(hint->mapToGlobal(hint->rect().center())) == hint, false);
  }

  // When the hint shows, and that marking, points and clock are untouched.
  void hintFollowsTheMarkedLine_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line");  // %R: the page's roumaji run together
    QTest::addColumn<bool>("shown");
    QTest::newRow("free, run together") << int(kFreeMode) << "%R" << true;
    QTest::newRow("free, one word") << int(kFreeMode) << "kokiaeku" << true;
    QTest::newRow("free, blanks between") << int(kFreeMode) << "%B" << false;
    QTest::newRow("free, empty line") << int(kFreeMode) << "" << false;
    QTest::newRow("free, more words than questions") << int(kFreeMode) << "%B zz zz" << false;
    QTest::newRow("exam, run together") << int(kExamMode) << "%R" << true;
    QTest::newRow("exam, four of five") << int(kExamMode) << "%4" << true;
    QTest::newRow("exam, blanks between") << int(kExamMode) << "%B" << false;
    QTest::newRow("timed exam, run together") << int(kTimedExamMode) << "%R" << true;
  }
  void hintFollowsTheMarkedLine() {
    QFETCH(int, mode);
    QFETCH(QString, line);
    QFETCH(bool, shown);
    TempSettings folder;
    // Three pages: marking the second does not end the quiz.
    auto w = StartedWindow(folder, mode, 15);
    QVERIFY(w);
    std::string typed = line.toStdString();
    const auto put = [&](const std::string& key, const std::string& value) {
      if (const auto at = typed.find(key); at != std::string::npos) typed.replace(at, key.size(), value);
    };
    put("%R", Line(*w, 0, 5, ""));
    put("%B", Line(*w, 0, 5, " "));
    put("%4", Line(*w, 0, 4, " "));
    Type(*w, typed);
    const std::int32_t remaining = w->Remaining;
    w->BtnVerifClick();
    QCOMPARE(Hint(*w)->isVisible(), shown);

    // Marking as always: the words against the questions, in order.
    const int right = typed == Line(*w, 0, 5, " ") || typed == Line(*w, 0, 5, " ") + " zz zz" ? 5
                      : typed == Line(*w, 0, 4, " ")                                     ? 4
                                                                                         : 0;
    QCOMPARE(w->Correct, right);
    if (mode == kFreeMode) {
      QCOMPARE(w->PageStart, 0);
      QCOMPARE(w->LblScore->text(), QString::number(right));
      // The next page takes the hint away.
      w->BtnNext->click();
      QVERIFY(!Hint(*w)->isVisible());
      return;
    }
    // Exam: the hint stays on the next page, until that page is marked.
    QCOMPARE(w->PageStart, 5);
    QCOMPARE(w->Answers[0].given, typed.substr(0, typed.find(' ')));
    if (mode == kTimedExamMode) {
      // Marked with the page's whole time: full credit, capped by the count.
      QCOMPARE(remaining, 5 * w->ItemSeconds);
      QCOMPARE(w->ChronoScore, std::min(right, 6));
    }
    Type(*w, Line(*w, 5, 10, " "));
    w->BtnVerifClick();
    QVERIFY(!Hint(*w)->isVisible());
  }

  // A new quiz, or the idle window, has no hint.
  void resetTakesTheHintAway() {
    TempSettings folder;
    auto w = StartedWindow(folder, kFreeMode, 10);
    QVERIFY(w);
    Type(*w, "kokiaeku");
    w->BtnVerif->click();
    QVERIFY(Hint(*w)->isVisible());
    w->ResetDisplay();
    QVERIFY(!Hint(*w)->isVisible());
    w->BtnLancer->click();
    Type(*w, "kokiaeku");
    w->BtnVerif->click();
    QVERIFY(Hint(*w)->isVisible());
    w->BtnLancer->click();
    QVERIFY(!Hint(*w)->isVisible());
  }
};

QTEST_MAIN(TestTypingHelp)
#include "test_typing_help.moc"
