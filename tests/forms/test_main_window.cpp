// SPDX-License-Identifier: MIT
// The main window: its controls, its idle state for each configuration, the
// default button under Enter, closing, and refused quiz starts.

#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "core/config_check.h"
#include "forms/config.h"
#include "forms/uMain.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"

using namespace Qt::StringLiterals;

using namespace torakuni;
using namespace torakuni::testing;

namespace {

// What every idle window shows, whatever its configuration.
void CheckIdle(const TFrmMain& w) {
  // A failed check in this helper returns only from the helper. The calling test is marked failed
  // but goes on, so callers must not rely on an idle window after the call.
  QVERIFY(w.Items.empty());
  QVERIFY(w.Answers.empty());
  QVERIFY(!w.TimExam->isActive());
  // The interval is in milliseconds, so the exam clock ticks once a second. It is checked while
  // the timer is stopped, because the interval is a setting that outlives each quiz.
  QCOMPARE(w.TimExam->interval(), 1000);
  // Disabling a group also makes its children report themselves disabled. The two checks therefore
  // cover the typing field, BtnVerif and the four choices as well.
  QVERIFY(!w.GpbSaisie->isEnabled());
  QVERIFY(!w.GpbSaisieK->isEnabled());
  QVERIFY(w.BtnLancer->isEnabled());
  QCOMPARE(w.DefaultButton(), w.BtnLancer);
  QVERIFY(!w.BtnNext->isEnabled());
  QVERIFY(!w.BtnPrev->isEnabled());
  QVERIFY(w.BtnRep->isEnabled());
  QVERIFY(w.BtnConfig->isEnabled());
  QVERIFY(w.BtnExit->isEnabled());
  // The expected text is built from the window's own settings, so the helper fits any selection:
  // with seven cells it asks for "0/7".
  QCOMPARE(w.LblInfo->text(), QStringLiteral("0/%1").arg(w.QuizSettings.NbKanas));
  QCOMPARE(w.LblScore->text(), QStringLiteral("-"));
  QVERIFY(w.EdSaisie->text().isEmpty());
  QVERIFY(w.LblAff->PlainText().isEmpty());
  QVERIFY(w.LblRep->PlainText().isEmpty());
  // The counters must go back to zero together with the emptied lists, or the next quiz would
  // start from the page and score of the last one.
  QCOMPARE(w.PageStart, 0);
  QCOMPARE(w.Position, 0);
  QCOMPARE(w.Correct, 0);
  QCOMPARE(w.ChronoScore, 0);
  QCOMPARE(w.LblNbCarAff->text(), QString::number(w.QuizSettings.Aff));
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. A slot whose
// name ends in _data fills the table for the test of the same name, which then runs once per row.
// Each test makes its own settings folder and window, so no test depends on what another one left
// behind.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  // The faces the program itself uses, so the layout checks see what a learner sees.
  void initTestCase() { torakuni::InstallFontSubstitutions(); }

  void controlsExistWithTheirParents_data();
  void controlsExistWithTheirParents();
  void windowFrame();
  void fontsOfTheControls();
  void idleState_data();
  void idleState();
  void unknownCodesKeepThePreviousText();
  void timedExamClockShowsTheLastQuizStart_data();
  void timedExamClockShowsTheLastQuizStart();
  void enterPressesTheDefaultButton();
  void enterPressesTheFocusedButton();
  void enterIgnoresADisabledDefault();
  void closingDuringATimedExamStopsTheQuiz();
  void quitButtonClosesTheWindow();
  void refusedQuizStart_data();
  void refusedQuizStart();
  void selectedCellWithoutKanaIsNotAsked();
  void configurationTripSavesAndResets();
};

void TestMainWindow::controlsExistWithTheirParents_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("parent");
  const QString form = QStringLiteral("FrmMain");
  const struct {
    const char* name;
    const char* kind;
    QString parent;
  } controls[] = {
      {"GroupBox1", "QGroupBox", form},     {"Label1", "QLabel", u"GroupBox1"_s},
      {"LblAlphabet", "QLabel", u"GroupBox1"_s}, {"Label6", "QLabel", u"GroupBox1"_s},
      {"LblPolice", "QLabel", u"GroupBox1"_s}, {"Label5", "QLabel", u"GroupBox1"_s},
      {"LblNbCarAff", "QLabel", u"GroupBox1"_s}, {"Label2", "QLabel", u"GroupBox1"_s},
      {"LblSens", "QLabel", u"GroupBox1"_s},   {"Label4", "QLabel", u"GroupBox1"_s},
      {"LblCtrl", "QLabel", u"GroupBox1"_s},   {"GpbAff", "QGroupBox", form},
      {"LblAff", "torakuni::RichTextDisplay", u"GpbAff"_s},
      {"LblInfo", "QLabel", u"GpbAff"_s},      {"LblChrono", "QLabel", u"GpbAff"_s},
      {"LblRep", "torakuni::RichTextDisplay", form},
      {"GpbSaisie", "QGroupBox", form},     {"EdSaisie", "QLineEdit", u"GpbSaisie"_s},
      {"BtnVerif", "QPushButton", u"GpbSaisie"_s}, {"LblScore", "QLabel", u"GpbSaisie"_s},
      {"GpbSaisieK", "QGroupBox", form},
      {"LblRepK1", "torakuni::RichTextDisplay", u"GpbSaisieK"_s},
      {"LblRepK2", "torakuni::RichTextDisplay", u"GpbSaisieK"_s},
      {"LblRepK3", "torakuni::RichTextDisplay", u"GpbSaisieK"_s},
      {"LblRepK4", "torakuni::RichTextDisplay", u"GpbSaisieK"_s},
      {"BtnLancer", "QPushButton", form},   {"BtnConfig", "QPushButton", form},
      {"BtnExit", "QPushButton", form},     {"BtnPrev", "QPushButton", form},
      {"BtnNext", "QPushButton", form},     {"BtnRep", "QPushButton", form},
  };
  for (const auto& c : controls) {
    // The object name doubles as the row's tag, so a failure names the control, and one missing
    // control does not hide the state of the others.
    QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.kind) << c.parent;
  }
}

void TestMainWindow::controlsExistWithTheirParents() {
  QFETCH(QString, name);
  QFETCH(QString, kind);
  QFETCH(QString, parent);
  TempSettings folder;
  TFrmMain w(folder.path());
  QCOMPARE(w.objectName(), QStringLiteral("FrmMain"));
  // findChild searches the whole tree below the window, so finding a control says nothing about
  // which group holds it. That is why the parent is compared separately below. The null check has
  // to come first, since the later lines use the pointer.
  auto* control = w.findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  // inherits also accepts a subclass of the expected kind. When the check fails, the message gives
  // the class the control really has.
  QVERIFY2(control->inherits(kind.toLatin1().constData()), control->metaObject()->className());
  QVERIFY(control->parentWidget() != nullptr);
  QCOMPARE(control->parentWidget()->objectName(), parent);
}

void TestMainWindow::windowFrame() {
  TempSettings folder;
  TFrmMain w(folder.path());
  QCOMPARE(w.windowTitle(), QStringLiteral("Torakuni v2.3"));
  QCOMPARE(w.size(), QSize(384, 296));
  // Equal minimum and maximum sizes are what make the window impossible to resize.
  QCOMPARE(w.minimumSize(), w.maximumSize());
  QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(w.TimExam->parent() == &w);
  // The global FrmMain must point at the window just built; the configuration test reaches the
  // window through it.
  QCOMPARE(FrmMain, &w);
  // Tab order of the controls that take the focus.
  const QList<QWidget*> order = {w.EdSaisie, w.BtnVerif, w.BtnLancer, w.BtnNext,
                                 w.BtnExit,  w.BtnConfig, w.BtnRep,  w.BtnPrev};
  QList<QWidget*> chain;
  // The focus chain is a ring that also holds labels, groups and other widgets, so only the listed
  // controls are collected. The walk starts after EdSaisie and stops once the other seven are
  // found, hence the comparison with the list minus its first entry.
  for (QWidget* next = w.EdSaisie->nextInFocusChain(); chain.size() < order.size() - 1;
       next = next->nextInFocusChain()) {
    if (order.contains(next)) chain << next;
  }
  QCOMPARE(chain, order.mid(1));
  // The two input groups share one place.
  QCOMPARE(w.GpbSaisie->geometry(), QRect(8, 176, 369, 49));
  // As both groups cover the same rectangle, at most one may be shown at a time. The rows of
  // idleState check this for each direction.
  QCOMPARE(w.GpbSaisieK->geometry(), w.GpbSaisie->geometry());
  // The typing field never hands roumaji to an input method.
  QVERIFY(!w.EdSaisie->testAttribute(Qt::WA_InputMethodEnabled));
  for (RichTextDisplay* choice : {w.LblRepK1, w.LblRepK2, w.LblRepK3, w.LblRepK4}) {
    // The pointer shape is read from the viewport, the inner widget that lies under the mouse.
    // Without focus, a choice stays out of the tab order checked above and a click on it does not
    // move the focus.
    QCOMPARE(choice->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(choice->focusPolicy(), Qt::NoFocus);
  }
}

// Each control in the window's font or its own, whatever default the
// application had while the window was built; the default is left as it was.
void TestMainWindow::fontsOfTheControls() {
  // The desktop's, as no test changes it: a window built before this test
  // could have left it changed too.
  const QFont defaultFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QCOMPARE(QGuiApplication::font(), defaultFont);
  TempSettings folder;
  TFrmMain w(folder.path());
  // The same comparison is made before and after construction, so a change left behind by the
  // window's constructor shows up here.
  QCOMPARE(QGuiApplication::font(), defaultFont);
  const QFont window = w.font();
  QCOMPARE(window.family(), InstalledFamily(u"MS Sans Serif"_s));
  QCOMPARE(window.pointSize(), 8);
  QCOMPARE(window.stretch(), int(QFont::SemiCondensed));
  QCOMPARE(window.weight(), defaultFont.weight());
  QCOMPARE(window.italic(), defaultFont.italic());
  QCOMPARE(w.EdSaisie->font(), window);
  QCOMPARE(w.BtnLancer->font(), window);
  // The expected font is a copy of the window's with one property changed. The comparison then
  // also proves that family, size and stretch are the window's own.
  QFont bold = window;
  bold.setBold(true);
  QCOMPARE(w.LblSens->font(), bold);
  QFont big = window;
  // A pixel size replaces the point size of 8 in the copy; the other properties stay those of the
  // window.
  big.setPixelSize(19);
  QCOMPARE(w.LblInfo->font(), big);
}

// The first four columns are the configuration codes and the rest is what the window must show for
// them. Values are matched to columns by position, so a new column needs a value at the same place
// in every row.
void TestMainWindow::idleState_data() {
  QTest::addColumn<int>("alphabet");
  QTest::addColumn<int>("sens");
  QTest::addColumn<int>("police");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("alphabetText");
  QTest::addColumn<QString>("sensText");
  QTest::addColumn<QString>("policeText");
  QTest::addColumn<QString>("modeText");
  QTest::addColumn<QString>("chrono");
  QTest::addColumn<bool>("typingShown");
  QTest::addColumn<bool>("choicesShown");
  QTest::addColumn<bool>("verifEnabled");
  QTest::addColumn<bool>("pagingShown");

  const QString kanaRou = QStringLiteral("Kanas --> Roumajis");
  const QString rouKana = QStringLiteral("Roumajis --> Kanas");
  QTest::newRow("free, hiragana, typed, Gothic")
      << 72 << 11 << 20 << 30 << "Hiragana" << kanaRou << "Gothic" << "Libre" << "-"
      << true << false << true << true;
  QTest::newRow("exam, katakana, choices, Mincho")
      << 75 << 10 << 21 << 31 << "Katakana" << rouKana << "Mincho" << "Examen" << "-"
      << false << true << false << false;
  // Only the timed mode shows a number on the clock before any quiz, and it is 0. Font code 25
  // gives the same label as 21.
  QTest::newRow("timed exam before any quiz, both alphabets, font 25")
      << 77 << 11 << 25 << 32 << "Hira+Kata" << kanaRou << "Mincho" << "Examen chronom." << "0"
      << true << false << true << false;
  // Apart from the alphabet code, this row equals the first one, and so do its expectations: in a
  // new window an unknown code leaves the label as it was designed.
  QTest::newRow("alphabet 70 keeps the design text")
      << 70 << 11 << 20 << 30 << "Hiragana" << kanaRou << "Gothic" << "Libre" << "-"
      << true << false << true << true;
  // Without a known direction neither group is shown and BtnVerif is disabled by its own flag,
  // while the paging buttons still follow the mode.
  QTest::newRow("direction 12 shows no input group")
      << 72 << 12 << 20 << 30 << "Hiragana" << kanaRou << "Gothic" << "Libre" << "-"
      << false << false << false << true;
  QTest::newRow("mode 33 keeps the design text and the paging buttons")
      << 72 << 10 << 20 << 33 << "Hiragana" << rouKana << "Gothic" << "Libre" << "-"
      << false << true << false << true;
}

void TestMainWindow::idleState() {
  QFETCH(int, alphabet);
  QFETCH(int, sens);
  QFETCH(int, police);
  QFETCH(int, mode);
  TempSettings folder;
  Setup setup;
  setup.alphabet = alphabet;
  setup.sens = sens;
  setup.police = police;
  setup.mode = mode;
  setup.aff = 3;
  setup.cells = FirstKanaCells(7);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  // isVisible is false for every child of a window that is not shown, so the two group checks
  // below need this call.
  w->show();

  CheckIdle(*w);
  QCOMPARE(w->QuizSettings.NbKanas, 7);
  QCOMPARE(w->LblInfo->text(), QStringLiteral("0/7"));
  // QTEST compares with the named column of the current row, which is why the expected texts are
  // not fetched first.
  QTEST(w->LblAlphabet->text(), "alphabetText");
  QTEST(w->LblSens->text(), "sensText");
  QTEST(w->LblPolice->text(), "policeText");
  QTEST(w->LblCtrl->text(), "modeText");
  QTEST(w->LblChrono->text(), "chrono");
  QCOMPARE(w->LblNbCarAff->text(), QStringLiteral("3"));
  QTEST(w->GpbSaisie->isVisible(), "typingShown");
  QTEST(w->GpbSaisieK->isVisible(), "choicesShown");
  // BtnVerif's own flag: usable only once its group is enabled by a quiz start.
  QTEST(!w->BtnVerif->testAttribute(Qt::WA_ForceDisabled), "verifEnabled");
  QFETCH(bool, pagingShown);
  for (QWidget* control : {static_cast<QWidget*>(w->BtnNext), static_cast<QWidget*>(w->BtnPrev),
                           static_cast<QWidget*>(w->BtnRep), static_cast<QWidget*>(w->LblScore)}) {
    // isHidden looks at the control's own flag, unlike isVisible, which also depends on its
    // parents.
    QCOMPARE(!control->isHidden(), pagingShown);  // LblScore's group may be hidden
  }
}

void TestMainWindow::unknownCodesKeepThePreviousText() {
  TempSettings folder;
  Setup setup;
  setup.alphabet = kKatakana;
  setup.mode = kExamMode;
  setup.cells = FirstKanaCells(5);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  QCOMPARE(w->LblAlphabet->text(), QStringLiteral("Katakana"));
  QCOMPARE(w->LblCtrl->text(), QStringLiteral("Examen"));

  // None of these three codes is a known one. Changing the settings alone does not touch the
  // labels; ResetDisplay is what applies them.
  w->QuizSettings.Alphabet = 70;
  w->QuizSettings.Mode = 0;
  w->QuizSettings.Sens = 0;
  w->ResetDisplay();
  QCOMPARE(w->LblAlphabet->text(), QStringLiteral("Katakana"));
  QCOMPARE(w->LblCtrl->text(), QStringLiteral("Examen"));
  QCOMPARE(w->LblSens->text(), QStringLiteral("Kanas --> Roumajis"));
  // Unlike the labels, the groups do not keep their previous state: with direction 0 both are
  // hidden.
  QVERIFY(w->GpbSaisie->isHidden());
  QVERIFY(w->GpbSaisieK->isHidden());

  // A known code after an unknown one must update the label again, so the earlier code leaves
  // nothing stuck.
  w->QuizSettings.Alphabet = kHiragana;
  w->QuizSettings.Police = kMincho;
  w->ResetDisplay();
  QCOMPARE(w->LblAlphabet->text(), QStringLiteral("Hiragana"));
  QCOMPARE(w->LblPolice->text(), QStringLiteral("Mincho"));
}

// In the typed rows the expected seconds equal the page size times the level code: 5 x 7 = 35 and
// 2 x 6 = 12. The choice rows, with one kana a page, expect 3 seconds for hard and 4 for easy.
void TestMainWindow::timedExamClockShowsTheLastQuizStart_data() {
  QTest::addColumn<int>("sens");
  QTest::addColumn<int>("niveau");
  QTest::addColumn<int>("aff");
  QTest::addColumn<QString>("clock");
  QTest::newRow("typed, easy, five a page") << 11 << 7 << 5 << "35";
  QTest::newRow("typed, hard, two a page") << 11 << 6 << 2 << "12";
  QTest::newRow("choices, hard") << 10 << 6 << 1 << "3";
  QTest::newRow("choices, easy") << 10 << 7 << 1 << "4";
}

void TestMainWindow::timedExamClockShowsTheLastQuizStart() {
  QFETCH(int, sens);
  QFETCH(int, niveau);
  QFETCH(int, aff);
  QFETCH(QString, clock);
  TempSettings folder;
  Setup setup;
  setup.mode = kTimedExamMode;
  setup.sens = sens;
  setup.niveau = niveau;
  setup.aff = aff;
  setup.cells = FirstKanaCells(12);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  QCOMPARE(w->LblChrono->text(), QStringLiteral("0"));

  w->BtnLancer->click();
  // The test processes no events between the click and this check, so the clock is read at its
  // starting value, before a tick can lower it.
  QCOMPARE(w->LblChrono->text(), clock);
  QVERIFY(w->TimExam->isActive());

  w->ResetDisplay();  // keeps the seconds of the last quiz start
  CheckIdle(*w);
  QCOMPARE(w->LblChrono->text(), clock);
}

void TestMainWindow::enterPressesTheDefaultButton() {
  TempSettings folder;
  Setup setup;
  setup.aff = 3;
  setup.cells = FirstKanaCells(10);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();

  // Idle: Enter starts a quiz, and the typing field gets the focus.
  QTest::keyClick(w.get(), Qt::Key_Return);
  QCOMPARE(w->Items.size(), std::size_t{10});
  QCOMPARE(w->DefaultButton(), w->BtnVerif);
  // focusWidget gives the child chosen for the focus even when the window is not the active one.
  // hasFocus would depend on the desktop activating the test window.
  QCOMPARE(w->focusWidget(), w->EdSaisie);

  // In the typing field, Enter (main or keypad) marks the page.
  QSignalSpy verif(w->BtnVerif, &QPushButton::clicked);
  // An item holds only the row and column of its kana; the answer to type is looked up in
  // KanaTable. Only the first of the three kana on the page is answered, so the score becomes 1.
  const auto& cell = w->KanaTable[w->Items[0].row][w->Items[0].col];
  QTest::keyClicks(w->EdSaisie, QString::fromStdString(cell.roumaji));
  QTest::keyClick(w->EdSaisie, Qt::Key_Return);
  QCOMPARE(verif.count(), 1);
  QCOMPARE(w->LblScore->text(), QStringLiteral("1"));
  QTest::keyClick(w->EdSaisie, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(verif.count(), 2);
  QCOMPARE(w->Correct, 2);  // free mode counts the same page again
  // Position stands at the end of the first page of three. Marking twice has not moved it, which
  // shows that Enter never reached BtnNext.
  QCOMPARE(w->Position, 3);
}

void TestMainWindow::enterPressesTheFocusedButton() {
  TempSettings folder;
  Setup setup;
  setup.aff = 3;
  setup.cells = FirstKanaCells(10);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  w->BtnLancer->click();
  QCOMPARE(w->DefaultButton(), w->BtnVerif);

  QSignalSpy verif(w->BtnVerif, &QPushButton::clicked);
  // BtnVerif stays the default throughout, so its spy would count a press if the default won over
  // the button that has the focus.
  w->BtnNext->setFocus();
  QTest::keyClick(w->BtnNext, Qt::Key_Return);
  // Position goes by whole pages: it is 3 after the start, 6 after BtnNext and 3 again after
  // BtnPrev.
  QCOMPARE(w->Position, 6);
  QCOMPARE(verif.count(), 0);

  w->BtnPrev->setFocus();
  QTest::keyClick(w->BtnPrev, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(w->Position, 3);
  QCOMPARE(verif.count(), 0);
}

void TestMainWindow::enterIgnoresADisabledDefault() {
  TempSettings folder;
  Setup setup;
  setup.sens = kRoumajiToKana;
  setup.aff = 1;
  setup.cells = FirstKanaCells(4);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  // Idle in the choice direction: BtnVerif is disabled; made default, Enter does nothing.
  w->SetDefaultButton(w->BtnVerif);
  QCOMPARE(w->DefaultButton(), w->BtnVerif);
  // The spy shows that Enter does not fall back on BtnLancer, which is enabled and was the default
  // until the line above.
  QSignalSpy lancer(w->BtnLancer, &QPushButton::clicked);
  QTest::keyClick(w.get(), Qt::Key_Return);
  QVERIFY(w->Items.empty());
  QCOMPARE(lancer.count(), 0);
  // The flag rule: exactly one of the five carries it.
  w->SetDefaultButton(w->BtnRep);
  int flagged = 0;
  for (QPushButton* b : {w->BtnLancer, w->BtnNext, w->BtnPrev, w->BtnVerif, w->BtnRep}) {
    flagged += b->isDefault() ? 1 : 0;
  }
  QCOMPARE(flagged, 1);
  QCOMPARE(w->DefaultButton(), w->BtnRep);
}

void TestMainWindow::closingDuringATimedExamStopsTheQuiz() {
  TempSettings folder;
  Setup setup;
  setup.mode = kTimedExamMode;
  setup.niveau = kEasy;
  setup.cells = FirstKanaCells(12);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  w->BtnLancer->click();
  QVERIFY(w->TimExam->isActive());
  // Both lists hold one entry for each selected kana, not for each page. They are checked as
  // filled here so that CheckIdle proves that closing empties them.
  QCOMPARE(w->Items.size(), std::size_t{12});
  QCOMPARE(w->Answers.size(), std::size_t{12});
  // These bytes are built from the setup and not read from the file, so the final comparison would
  // also catch a write made while opening the window or starting the quiz.
  const QByteArray before = SettingsText(setup);

  // close returns false when the window refuses to close. The object itself lives on in w, so its
  // state can still be checked afterwards.
  QVERIFY(w->close());
  QVERIFY(!w->isVisible());
  CheckIdle(*w);
  // Closing writes nothing.
  QFile file(QString::fromStdString(folder.path()));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
}

void TestMainWindow::quitButtonClosesTheWindow() {
  TempSettings folder;
  Setup setup;
  setup.cells = FirstKanaCells(6);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  w->BtnLancer->click();
  QVERIFY(!w->Items.empty());
  // The button has to have the same effect as closing the window directly: the running quiz is
  // dropped and the window is idle again.
  w->BtnExit->click();
  QVERIFY(!w->isVisible());
  CheckIdle(*w);
}

void TestMainWindow::refusedQuizStart_data() {
  QTest::addColumn<int>("alphabet");
  QTest::addColumn<int>("sens");
  QTest::addColumn<int>("aff");
  QTest::addColumn<QList<int>>("cells");  // row * 8 + column
  QTest::addColumn<QString>("message");

  // These are the first five columns of rows 0 and 1; for example 10 is row 1, column 2, as 10 = 1
  // * 8 + 2.
  const QList<int> ten = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12};
  QTest::newRow("no kana selected") << 72 << 11 << 5 << QList<int>{} << kEmptyTable;
  // Cell 5 is row 0, column 5, which holds no kana. A selection with nothing to ask must be
  // refused just like an empty one.
  QTest::newRow("only a cell without kana") << 72 << 11 << 5 << QList<int>{5} << kEmptyTable;
  QTest::newRow("three kana for choices")
      << 72 << 10 << 1 << QList<int>{0, 1, 2} << QString::fromStdString(TooFewKanasMessage());
  // Four cells are selected but only three hold a kana. The refusal shows that the minimum for
  // choices is counted in kana, not in selected cells.
  QTest::newRow("three kana and a cell without kana for choices")
      << 72 << 10 << 1 << QList<int>{0, 1, 2, 5} << QString::fromStdString(TooFewKanasMessage());
  // Ten usable kana are selected in this row and the next, so the page size is the only reason
  // left for the refusal.
  QTest::newRow("no character a page") << 72 << 11 << 0 << ten << kMissingInformation;
  QTest::newRow("negative page size") << 72 << 11 << -4 << ten << kMissingInformation;
}

void TestMainWindow::refusedQuizStart() {
  QFETCH(int, alphabet);
  QFETCH(int, sens);
  QFETCH(int, aff);
  QFETCH(QList<int>, cells);
  QFETCH(QString, message);
  TempSettings folder;
  Setup setup;
  setup.alphabet = alphabet;
  setup.sens = sens;
  setup.aff = aff;
  // This undoes the coding of the table: 10 becomes row 10 / 8 = 1 and column 10 % 8 = 2.
  for (const int cell : cells) setup.cells.emplace_back(cell / kCols, cell % kCols);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();

  for (int attempt = 0; attempt < 2; ++attempt) {  // refused every time, not only once
    // The record is new for each attempt, so a box seen the first time cannot satisfy the checks
    // of the second.
    BoxSeen box;
    // The recorder must be in place before the click, because the box opens and is dealt with
    // while click is still running.
    NextBoxRecorder recorder(box);
    w->BtnLancer->click();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Erreur"));
    QCOMPARE(box.text, message);
    CheckIdle(*w);
  }
}

void TestMainWindow::selectedCellWithoutKanaIsNotAsked() {
  TempSettings folder;
  Setup setup;
  setup.cells = {{0, 0}, {0, 5}, {0, 1}};  // row 0, column 5 holds no kana
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  // While idle, the counter goes by selected cells, including the one without a kana. Starting the
  // quiz corrects the number to 2.
  QCOMPARE(w->LblInfo->text(), QStringLiteral("0/3"));
  w->BtnLancer->click();
  QCOMPARE(w->QuizSettings.NbKanas, 2);
  QCOMPARE(w->Items.size(), std::size_t{2});
  QCOMPARE(w->LblInfo->text(), QStringLiteral("2/2"));
  // Both kana fit on the first page, so there is no next page to go to.
  QVERIFY(!w->BtnNext->isEnabled());
  for (const auto& item : w->Items) QVERIFY(w->KanaTable[item.row][item.col].HasKana());
}

void TestMainWindow::configurationTripSavesAndResets() {
  TempSettings folder;
  Setup setup;
  setup.mode = kTimedExamMode;
  setup.aff = 3;
  setup.cells = FirstKanaCells(10);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  w->BtnLancer->click();
  QVERIFY(w->TimExam->isActive());

  // The results are kept in flags and checked after the click. A QVERIFY inside the lambda would
  // only leave the lambda, and the dialog would stay open.
  bool clockStopped = false;
  bool blockCopiedIn = false;
  // The watcher has to exist before BtnConfig is clicked, since the dialog is modal and the click
  // does not return until it is closed.
  ModalWatcher watcher(
      [&](QWidget* modal) {
        auto* dialog = qobject_cast<Tfrm_config*>(modal);
        if (dialog == nullptr || frm_config != dialog) {
          // Any other modal window is closed at once, as the click would otherwise never return.
          // The flags then stay false and the test fails below.
          modal->close();
          return;
        }
        clockStopped = !FrmMain->TimExam->isActive();
        // The two blocks are compared before the mode is changed, because the dialog works on its
        // own copy and differs from the window's after the next click.
        blockCopiedIn = dialog->QuizSettings == FrmMain->QuizSettings;
        dialog->RdbModeExam->click();
        dialog->BtnOk->click();
      },
      w.get());
  w->BtnConfig->click();
  QVERIFY(watcher.fired());
  QVERIFY(clockStopped);
  QVERIFY(blockCopiedIn);
  // The global pointer is set only while the dialog is open; left set, it would point to a dialog
  // that is gone.
  QVERIFY(frm_config == nullptr);

  // The dialog's block is back, shown, and saved; the quiz was abandoned.
  QCOMPARE(w->QuizSettings.Mode, kExamMode);
  QCOMPARE(w->LblCtrl->text(), QStringLiteral("Examen"));
  CheckIdle(*w);
  // The focus is back on the button that starts a quiz, which is also the default button while
  // idle.
  QCOMPARE(w->focusWidget(), w->BtnLancer);
  QFile file(QString::fromStdString(folder.path()));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  // 31 is the code of the exam mode chosen in the dialog, in place of the timed mode the file
  // started with. The page size, not touched in the dialog, must be in the file with its old
  // value.
  QVERIFY2(saved.contains("Mode=31"), saved.constData());
  QVERIFY(saved.contains("Aff=3"));
}

// The macro supplies main, with an application object for the widgets. The moc output is included
// after it because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
