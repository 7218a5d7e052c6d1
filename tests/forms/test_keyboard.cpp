// SPDX-License-Identifier: MIT
// The program used with the keyboard alone, keys sent through the window
// system to the real windows: where the focus stays when a handler disables
// or hides the focused control, Enter and Escape in every window, the
// accelerators that two buttons share, keys 1 to 4 on the choices, the arrow
// keys in the kana grid.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/config.h"
#include "forms/results.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/caption_note.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"
#include "tests/qt_support/quiz.h"

using namespace torakuni;
using namespace torakuni::testing;

namespace {

// A key as the learner presses it: through the window system to whatever has
// the focus in `window`, shortcuts included.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The key goes to the native window, not to a widget, so Qt picks the receiver itself: shortcuts
  // are tried first, then the focused control gets the key. A key sent straight to a widget would
  // skip that choice. The window handle exists only once the window has been created, so `window`
  // must have been shown before.
  QTest::keyClick(window->windowHandle(), key, modifiers);
}

// A main window shown and active on a settings file written from `setup`.
std::unique_ptr<TFrmMain> ActiveWindow(const TempSettings& folder, const Setup& setup) {
  // Returns null when the window can't be opened or activated. The callers test the pointer with
  // QVERIFY, which can't be used here because it leaves with a plain return.
  auto w = OpenWindow(folder, setup);
  if (!w) return nullptr;
  w->show();
  w->activateWindow();
  // Keys and focus only behave as they do for the learner in the active window, and activation is
  // asynchronous, so it is waited for and not assumed.
  if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
  return w;
}

// A roumaji-to-kana quiz with one question a page, so Position goes up by one with each answer or
// page. `kana` has to be at least 4, as a question needs four different choices.
Setup Choices(int mode, int kana = 6) {
  Setup setup;
  setup.sens = kRoumajiToKana;
  setup.aff = 1;
  setup.mode = mode;
  setup.cells = FirstKanaCells(kana);
  return setup;
}

// A kana-to-roumaji quiz answered in the typing field. With the default values, six kana at three
// a page make two pages, and Position is 3 once the first page is shown.
Setup Typed(int mode, int aff = 3, int kana = 6) {
  Setup setup;
  setup.sens = kKanaToRoumaji;
  setup.aff = aff;
  setup.mode = mode;
  setup.cells = FirstKanaCells(kana);
  return setup;
}

// Closes the results dialog of an exam with "&Fermer", by the keyboard.
std::unique_ptr<ModalWatcher> CloseResultsWithFermer(bool* seen) {
  // The caller must keep the returned watcher, and the bool behind `seen`, alive until the exam
  // has ended. The button is focused first because Enter on the list of answers, where the focus
  // starts, does not close the dialog.
  return std::make_unique<ModalWatcher>([seen](QWidget* w) {
    auto* results = qobject_cast<TFrmResults*>(w);
    if (results == nullptr) return;
    *seen = true;
    results->BtnClose->setFocus();
    Press(results, Qt::Key_Return);
  });
}

// The roumaji of the cell in a question's choice slot.
std::string ChoiceRoumaji(const TFrmMain& w, std::size_t question, int slot) {
  // A choice holds the row and column of a cell, not its text, so the roumaji is looked up in the
  // window's own table. Both `question` and `slot` count from 0: key 1 answers with slot 0.
  const auto& pair = w.Items.at(question).choices[static_cast<std::size_t>(slot)];
  return w.KanaTable[pair[0]][pair[1]].roumaji;
}

}  // namespace

// Each test builds its own settings folder and window, so no quiz state passes from one test to
// the next. The folder is declared before the window on purpose: locals are destroyed in reverse
// order, so the window goes while its settings file still exists.
class TestKeyboard : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this once before the first test, when main has already created the application
  // object that fonts and message boxes need.
  void initTestCase() {
    InstallFontSubstitutions();
    InstallErrorBoxes();
  }

  // -- Focus and Enter in the main window

  void enterAfterAChoiceStartDoesNotQuit_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byMouse");
    // The int{} gives the value exactly the type of its column, which QtTest checks at run time,
    // and the braces refuse a narrowing conversion.
    QTest::newRow("free, Enter") << int{kFreeMode} << false;
    QTest::newRow("free, mouse") << int{kFreeMode} << true;
    QTest::newRow("exam, Enter") << int{kExamMode} << false;
    QTest::newRow("timed exam, mouse") << int{kTimedExamMode} << true;
  }
  void enterAfterAChoiceStartDoesNotQuit() {
    QFETCH(int, mode);
    QFETCH(bool, byMouse);
    TempSettings folder;
    auto w = ActiveWindow(folder, Choices(mode));
    QVERIFY(w);
    // Return must land on the button itself here. The mouse rows set the focus too, so both ways
    // of starting begin from the same state.
    w->BtnLancer->setFocus();
    if (byMouse) {
      QTest::mouseClick(w->BtnLancer, Qt::LeftButton);
    } else {
      Press(w.get(), Qt::Key_Return);
    }
    // The start has already happened when the key or click returns, so the quiz can be checked
    // without waiting.
    QCOMPARE(w->Items.size(), std::size_t{6});
    QCOMPARE(w->focusWidget(), w->BtnLancer);  // disabled and enabled again: kept

    // Enter again presses "&Lancer!" (a new quiz), never "&Quitter".
    const std::size_t firstPosition = static_cast<std::size_t>(w->Position);
    Press(w.get(), Qt::Key_Return);
    // A window still on screen is the sign that "&Quitter" was not the button pressed.
    QVERIFY(w->isVisible());
    QCOMPARE(w->Items.size(), std::size_t{6});
    QCOMPARE(static_cast<std::size_t>(w->Position), firstPosition);
    QCOMPARE(w->focusWidget(), w->BtnLancer);
  }

  void endOfAnExamLeavesEnterOnLancer_data() {
    QTest::addColumn<int>("sens");
    QTest::addColumn<int>("mode");
    QTest::newRow("choices, exam") << int{kRoumajiToKana} << int{kExamMode};
    QTest::newRow("choices, timed exam") << int{kRoumajiToKana} << int{kTimedExamMode};
    QTest::newRow("typed, exam") << int{kKanaToRoumaji} << int{kExamMode};
    QTest::newRow("typed, timed exam") << int{kKanaToRoumaji} << int{kTimedExamMode};
  }
  void endOfAnExamLeavesEnterOnLancer() {
    QFETCH(int, sens);
    QFETCH(int, mode);
    TempSettings folder;
    // Four kana are the fewest a choice quiz can run on, which keeps the exam short: four pages of
    // one question with choices, or two pages of two when typing.
    auto w = ActiveWindow(folder, sens == kRoumajiToKana ? Choices(mode, 4) : Typed(mode, 2, 4));
    QVERIFY(w);
    w->BtnLancer->setFocus();
    Press(w.get(), Qt::Key_Return);
    QVERIFY(!w->Items.empty());

    bool results = false;
    // Leaving by "&Fermer" matters: closing the dialog by its frame would keep the finished quiz
    // in the window, and Items would not be empty below.
    auto watcher = CloseResultsWithFermer(&results);
    // Choices need four presses of key 1 and typing needs two Enters, so ten steps leave room to
    // spare. The limit turns an exam that never ends into a failure of the check below instead of
    // an endless loop.
    for (int step = 0; step < 10 && !results; ++step) {
      if (sens == kRoumajiToKana) {
        Press(w.get(), Qt::Key_1);
      } else {
        // Two words for a page of two. Whether they are right doesn't matter, since an exam moves
        // to the next page after wrong answers too.
        QTest::keyClicks(w->EdSaisie, QStringLiteral("a i"));
        Press(w.get(), Qt::Key_Return);
      }
    }
    QVERIFY(results);
    QVERIFY(w->Items.empty());  // "&Fermer" reset the window
    // The window manager gives the window back its activation.
    w->activateWindow();
    // The results dialog was the active window until now, and the Enter sent below needs the main
    // window active again.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // No other button took the focus on the way: Enter starts a new quiz.
    QWidget* focused = w->focusWidget();
    // From any of these places Enter reaches "&Lancer!": the button takes it itself, and otherwise
    // it goes to the default button, which is "&Lancer!" once the window is reset. On another
    // button Enter would press that one.
    QVERIFY2(focused == nullptr || focused == w.get() || focused == w->BtnLancer ||
                 focused == w->EdSaisie,
             qPrintable(focused->objectName()));
    Press(w.get(), Qt::Key_Return);
    QVERIFY(w->isVisible());
    QVERIFY(!w->Items.empty());
  }

  void previousDisabledOnTheFirstPageKeepsTheFocus() {
    TempSettings folder;
    auto w = ActiveWindow(folder, Choices(kFreeMode));
    QVERIFY(w);
    w->BtnLancer->click();
    w->BtnNext->click();
    w->BtnNext->click();
    // One question a page: the start shows question 1 and two clicks lead to 3. From there two
    // presses of "Pré&cédent" go through 2 to 1, where the button is disabled while it has the
    // focus.
    QCOMPARE(w->Position, 3);
    w->BtnPrev->setFocus();
    Press(w.get(), Qt::Key_Return);
    QCOMPARE(w->Position, 2);
    QCOMPARE(w->focusWidget(), w->BtnPrev);
    Press(w.get(), Qt::Key_Return);  // back on the first page: "Pré&cédent" disabled
    QCOMPARE(w->Position, 1);
    QVERIFY(!w->BtnPrev->isEnabled());
    // The window holds the focus for it; no other button has it.
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w.get()));
    // Parking the focus on the window keeps Enter from pressing a neighbouring button, and the
    // keyboard helper remembers which control it is held for.
    QCOMPARE(w->Keyboard().FocusHeldFor(), static_cast<QWidget*>(w->BtnPrev));
    // The next page enables it again, and it has the focus back.
    Press(w.get(), Qt::Key_V, Qt::AltModifier);
    // The second page makes "Pré&cédent" usable again, which is the moment the held focus is given
    // back.
    QCOMPARE(w->Position, 2);
    QCOMPARE(w->focusWidget(), w->BtnPrev);
  }

  void pagingButtonsHiddenWhileFocused_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("BtnNext") << QStringLiteral("BtnNext");
    QTest::newRow("BtnPrev") << QStringLiteral("BtnPrev");
    QTest::newRow("BtnRep") << QStringLiteral("BtnRep");
  }
  void pagingButtonsHiddenWhileFocused() {
    QFETCH(QString, button);
    TempSettings folder;
    // One question a page gives six pages, so a single "Sui&vant" leads to a page with others on
    // both sides. There both paging buttons are enabled, and each of the three can take the focus.
    auto w = ActiveWindow(folder, Typed(kFreeMode, 1));
    QVERIFY(w);
    w->BtnLancer->click();
    w->BtnNext->click();
    auto* focused = w->findChild<QPushButton*>(button);
    QVERIFY(focused->isEnabled());
    focused->setFocus();
    // The configuration trip's reset with an exam mode hides the three.
    w->QuizSettings.Mode = kExamMode;
    // ResetDisplay reads the mode from QuizSettings, so changing the field first is enough to make
    // it hide or show the buttons; no dialog is needed.
    w->ResetDisplay();
    QVERIFY(!focused->isVisible());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w.get()));
    QCOMPARE(w->Keyboard().FocusHeldFor(), static_cast<QWidget*>(focused));
    // Back in free mode the button is shown and has the focus again, if usable.
    w->QuizSettings.Mode = kFreeMode;
    w->ResetDisplay();
    QVERIFY(focused->isVisible());
    // The reset also returns the window to idle, where a button may be shown but disabled. Both
    // outcomes are accepted: a usable button gets its focus back, an unusable one leaves it on the
    // window.
    if (focused->isEnabled()) {
      QCOMPARE(w->focusWidget(), focused);
    } else {
      QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w.get()));
      // Enter goes to the default button, "&Lancer!".
      Press(w.get(), Qt::Key_Return);
      QVERIFY(w->isVisible());
      QVERIFY(!w->Items.empty());
    }
  }

  void tabLeavesTheHeldFocus() {
    TempSettings folder;
    auto w = ActiveWindow(folder, Choices(kFreeMode));
    QVERIFY(w);
    w->BtnLancer->click();
    w->BtnNext->click();
    w->BtnPrev->setFocus();
    // click() runs the handler without moving the focus, unlike a mouse click, so the button had
    // to be focused first. Going from page 2 to page 1 disables it and leaves the focus on the
    // window.
    w->BtnPrev->click();
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w.get()));
    Press(w.get(), Qt::Key_Tab);
    // Tab must be able to leave the window's own focus for a real control, otherwise the learner
    // would be stuck there.
    QVERIFY(w->focusWidget() != w.get());
    QWidget* chosen = w->focusWidget();
    // A focus chosen by the learner stays when the held control comes back.
    w->BtnNext->click();
    // Enabling the button is what normally gives it the focus back. This checks that the condition
    // is really met, so that the focus staying put below comes from Tab having ended the hold.
    QVERIFY(w->BtnPrev->isEnabled());
    QCOMPARE(w->focusWidget(), chosen);
  }

  void typingFieldKeepsTheFocusThroughItsGroup() {
    TempSettings folder;
    auto w = ActiveWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    w->BtnLancer->click();
    // Starting a typed quiz puts the focus in the field, so the learner can type at once.
    QCOMPARE(w->focusWidget(), w->EdSaisie);
    // A group disabled and enabled again in one handler: its control keeps the focus.
    w->GpbSaisie->setEnabled(false);
    // Disabling a group disables the field inside it, and Qt then looks for another place for the
    // focus. On either of these buttons the next Enter would start a new quiz or quit.
    QVERIFY(w->focusWidget() != w->BtnLancer && w->focusWidget() != w->BtnExit);
    w->GpbSaisie->setEnabled(true);
    QCOMPARE(w->focusWidget(), w->EdSaisie);
    // The first check asks which control the window remembers, this one which control really
    // receives the keys. They can differ, so both are needed.
    QCOMPARE(QApplication::focusWidget(), w->EdSaisie);
  }

  // -- Accelerators shared by two buttons

  void sharedAccelerators_data() {
    QTest::addColumn<int>("sens");
    QTest::addColumn<int>("mode");
    // With one question a page, 2 stops on the third page, where going back is possible, and 5
    // stops on the sixth and last, where "Sui&vant" has nowhere to go.
    QTest::addColumn<int>("pages");  // -1: idle; else "Sui&vant" pressed so often after the start
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");  // config, verify, next, nothing

    QTest::newRow("idle, Alt+C") << int{kKanaToRoumaji} << int{kFreeMode} << -1 << int{Qt::Key_C}
                                 << QStringLiteral("config");
    QTest::newRow("free paging back possible, Alt+C")
        << int{kRoumajiToKana} << int{kFreeMode} << 2 << int{Qt::Key_C} << QStringLiteral("config");
    QTest::newRow("exam, Alt+C") << int{kKanaToRoumaji} << int{kExamMode} << 0 << int{Qt::Key_C}
                                 << QStringLiteral("config");
    QTest::newRow("idle typed, Alt+V") << int{kKanaToRoumaji} << int{kFreeMode} << -1
                                       << int{Qt::Key_V} << QStringLiteral("nothing");
    QTest::newRow("idle choices, Alt+V") << int{kRoumajiToKana} << int{kFreeMode} << -1
                                         << int{Qt::Key_V} << QStringLiteral("nothing");
    QTest::newRow("free typed, Alt+V")
        << int{kKanaToRoumaji} << int{kFreeMode} << 0 << int{Qt::Key_V} << QStringLiteral("verify");
    QTest::newRow("free choices, Alt+V")
        << int{kRoumajiToKana} << int{kFreeMode} << 0 << int{Qt::Key_V} << QStringLiteral("next");
    QTest::newRow("free choices, last page, Alt+V") << int{kRoumajiToKana} << int{kFreeMode} << 5
                                                    << int{Qt::Key_V} << QStringLiteral("nothing");
    QTest::newRow("exam typed, Alt+V")
        << int{kKanaToRoumaji} << int{kExamMode} << 0 << int{Qt::Key_V} << QStringLiteral("verify");
    QTest::newRow("exam choices, Alt+V") << int{kRoumajiToKana} << int{kExamMode} << 0
                                         << int{Qt::Key_V} << QStringLiteral("nothing");
  }
  void sharedAccelerators() {
    QFETCH(int, sens);
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, key);
    QFETCH(QString, expected);
    TempSettings folder;
    // Typing also uses one question a page here, so that paging on always means Position plus one,
    // whichever direction is tested.
    auto w = ActiveWindow(folder, sens == kRoumajiToKana ? Choices(mode) : Typed(mode, 1));
    QVERIFY(w);
    if (pages >= 0) {
      w->BtnLancer->click();
      for (int i = 0; i < pages; ++i) w->BtnNext->click();
    }
    // The state is noted after the start and the paging, so that what is compared later is the
    // effect of the accelerator alone.
    QWidget* focusBefore = w->focusWidget();
    const std::int32_t position = w->Position;
    const std::int32_t correct = w->Correct;
    // A text the program would not write itself. Marking in free mode replaces it with a score, so
    // an unchanged "x" shows that nothing was marked.
    w->LblScore->setText(QStringLiteral("x"));

    bool configOpened = false;
    // The watcher closes whatever dialog opens, so an unexpected one ends as a failed comparison
    // and does not block the test.
    ModalWatcher config(
        [&](QWidget* dialog) {
          configOpened = qobject_cast<Tfrm_config*>(dialog) != nullptr;
          dialog->close();
        },
        w.get());
    if (mode == kExamMode && sens == kKanaToRoumaji)
      QTest::keyClicks(w->EdSaisie, QStringLiteral("a"));
    Press(w.get(), static_cast<Qt::Key>(key), Qt::AltModifier);
    // Whatever the key press has posted must run before the checks, or "nothing" could be
    // concluded too early.
    QCoreApplication::processEvents();

    // Compared in every row, so the verify, next and nothing rows also prove that the
    // configuration dialog stayed shut.
    QCOMPARE(configOpened, expected == QStringLiteral("config"));
    if (expected == QStringLiteral("verify")) {
      // Any one of the three changes will do, because marking shows differently by mode: free
      // practice writes a score and stays on its page, while an exam moves to the next one.
      QVERIFY(w->LblScore->text() != QStringLiteral("x") || w->Position != position ||
              w->Correct != correct);
    } else if (expected == QStringLiteral("next")) {
      // The score is checked along with the position, because Alt+V also belongs to the verify
      // button: the page must turn and nothing may be marked.
      QCOMPARE(w->Position, position + 1);
      QCOMPARE(w->LblScore->text(), QStringLiteral("x"));
    } else if (expected == QStringLiteral("nothing")) {
      QCOMPARE(w->Position, position);
      QCOMPARE(w->LblScore->text(), QStringLiteral("x"));
      QCOMPARE(w->focusWidget(), focusBefore);  // not even the focus moves
    }
  }

  // -- Keys 1 to 4 on the choices

  void digitKeysAnswerAsAMouseDown_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("slot");
    for (int slot = 0; slot < 4; ++slot) {
      // Qt numbers the digit keys consecutively, so Key_1 plus slot 2 is Key_3, named "key 3". The
      // keypad rows use the same codes and differ only in the modifier.
      QTest::addRow("key %d", slot + 1) << int{Qt::Key_1} + slot << false << slot;
      QTest::addRow("keypad %d", slot + 1) << int{Qt::Key_1} + slot << true << slot;
    }
  }
  void digitKeysAnswerAsAMouseDown() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, slot);
    TempSettings folder;
    auto w = ActiveWindow(folder, Choices(kExamMode));
    QVERIFY(w);
    const auto modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    // Idle: the fields cannot be clicked, the key does nothing.
    Press(w.get(), static_cast<Qt::Key>(key), modifiers);
    QVERIFY(w->Items.empty());

    w->BtnLancer->click();
    // The focus is put on a button to show that the digits work from there, and to have a known
    // control for the check that it doesn't move.
    w->BtnLancer->setFocus();
    // The slot may hold a right or a wrong choice, as the rows go through all four. An answer
    // records the roumaji of the picked cell either way, so no slot has to be the right one.
    const std::string picked = ChoiceRoumaji(*w, 0, slot);
    Press(w.get(), static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(w->Answers[0].given, picked);
    // The first question of an exam has Position 1, so 2 means that the key answered and went on
    // exactly once.
    QCOMPARE(w->Position, 2);
    QCOMPARE(w->focusWidget(), w->BtnLancer);  // nothing else changes
  }

  void digitKeysInFreeModeMoveOnAndAreShown() {
    TempSettings folder;
    auto w = ActiveWindow(folder, Choices(kFreeMode, 4));
    QVERIFY(w);
    const RichTextDisplay* fields[] = {w->LblRepK1, w->LblRepK2, w->LblRepK3, w->LblRepK4};
    // The mark in a field's corner tells the learner which key picks it, so it counts from 1 while
    // the array counts from 0.
    for (int i = 0; i < 4; ++i) QCOMPARE(fields[i]->CornerMark(), QString::number(i + 1));
    w->BtnLancer->click();
    Press(w.get(), Qt::Key_4);
    QCOMPARE(w->Position, 2);
    // A held key answers once: its repeats do nothing.
    Press(w.get(), Qt::Key_2);
    QCOMPARE(w->Position, 3);
    // The last argument marks the event as an automatic repeat. QTest::keyClick sends fresh
    // presses, so this event is built by hand and sent straight to the window.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), true);
    QApplication::sendEvent(w.get(), &repeat);
    QCOMPARE(w->Position, 3);
  }

  void digitKeysTypeInTheTypingField() {
    TempSettings folder;
    auto w = ActiveWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    w->BtnLancer->click();
    QCOMPARE(w->focusWidget(), w->EdSaisie);
    Press(w.get(), Qt::Key_2);
    // With the field focused, a digit is text and not an answer.
    QCOMPARE(w->EdSaisie->text(), QStringLiteral("2"));
    // Still the first page of three: the digit has not answered or paged.
    QCOMPARE(w->Position, 3);
  }

  // -- The dialogs

  void configEnterPressesTheFocusedButton() {
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    Tfrm_config dialog;
    // The settings are handed over before the dialog is shown, because its controls are filled
    // from them.
    dialog.QuizSettings = w->QuizSettings;
    bool tableOpened = false;
    bool configClosed = false;
    // exec() below blocks until the dialog closes, so the keys have to come from a watcher set up
    // beforehand. A failed check inside the lambda leaves only the lambda, which is why the
    // results are stored and checked again after exec().
    ModalWatcher steps([&](QWidget*) {
      // "&Table Kana" focused: Enter opens the selection dialog.
      ModalWatcher table(
          [&](QWidget* t) {
            tableOpened = qobject_cast<Tfrm_table*>(t) != nullptr;
            t->close();
          },
          &dialog);
      dialog.BtnTable->setFocus();
      Press(&dialog, Qt::Key_Return);
      // Enter on "&Table Kana" must open the selection without also reaching "&Ok", which would
      // have closed this dialog.
      QVERIFY(dialog.isVisible());
      // Back on "&Ok"; a focused radio button hands Enter to it.
      QCOMPARE(dialog.focusWidget(), dialog.BtnOk);
      // setFocus() gives the focus without ticking the radio button. The mode therefore stays free
      // practice, as the last check of this test confirms.
      dialog.RdbModeExam->setFocus();
      Press(&dialog, Qt::Key_Return);
      configClosed = !dialog.isVisible();
    });
    dialog.exec();
    QVERIFY(tableOpened);
    QVERIFY(configClosed);
    QCOMPARE(dialog.QuizSettings.Mode, int{kFreeMode});
  }

  void configArrowsTickTheNextRadio() {
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    Tfrm_config dialog;
    dialog.QuizSettings = w->QuizSettings;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(dialog.RdbModeLibre->isChecked());
    dialog.RdbModeLibre->setFocus();
    struct Step {
      Qt::Key key;
      QRadioButton* ticked;
    };
    // Each step starts where the one before ended, beginning on "Libre". Down and Right go
    // forward, Up and Left go back, and both ends wrap: the third step goes from the last radio
    // button to the first, the fourth goes back. The last step leaves RdbModeExam ticked, which
    // the Tab checks below rely on.
    const Step steps[] = {{Qt::Key_Down, dialog.RdbModeExam},
                          {Qt::Key_Right, dialog.RdbModeExamChrono},
                          {Qt::Key_Down, dialog.RdbModeLibre},  // round the set
                          {Qt::Key_Up, dialog.RdbModeExamChrono},
                          {Qt::Key_Left, dialog.RdbModeExam}};
    for (const Step& step : steps) {
      Press(&dialog, step.key);
      QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(step.ticked));
      QVERIFY(step.ticked->isChecked());
      // The handlers ran as for a click: the level only with the timed exam.
      QCOMPARE(dialog.RdbFacile->isEnabled(), step.ticked == dialog.RdbModeExamChrono);
    }
    // Tab leaves the set in one step, either way, and enters it on the ticked radio.
    Press(&dialog, Qt::Key_Tab);
    // The level's radio buttons sit in this group too, but with the plain exam ticked they are
    // disabled, so a single Tab is enough to leave the group.
    QVERIFY(dialog.focusWidget()->parentWidget() != dialog.GpbMode);
    Press(&dialog, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.RdbModeExam));
    Press(&dialog, Qt::Key_Backtab, Qt::ShiftModifier);
    // RdbModeExam is the middle one of its set, so landing on CbKata shows that Backtab left the
    // set in one step and did not stop on the radio button before it.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.CbKata));
    Press(&dialog, Qt::Key_Tab);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.RdbModeExam));
    // Entering the direction set from the page size, on its ticked radio.
    dialog.RdbKanarou->click();
    // RdbKanarou was clicked just before to fix which radio button of the direction set is ticked,
    // whatever the settings said.
    dialog.EdAff->setFocus();
    Press(&dialog, Qt::Key_Tab);  // the font set
    Press(&dialog, Qt::Key_Tab);  // the direction set
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.RdbKanarou));
    dialog.done(0);
  }

  // The timed exam's level is a set of its own inside the mode group: Tab
  // reaches it from the mode set and leaves it for "&Ok", Backtab the other way.
  void configTabReachesTheLevel() {
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    Tfrm_config dialog;
    dialog.QuizSettings = w->QuizSettings;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // This gives the focus to the timed exam without ticking it, so its handler has not run and
    // the level is still disabled. Going down to "Libre" and up again ticks it as the learner
    // would.
    dialog.RdbModeExamChrono->setFocus();
    Press(&dialog, Qt::Key_Down);  // round to "Libre"
    Press(&dialog, Qt::Key_Up);    // back on the timed exam: the level opens
    QVERIFY(dialog.RdbModeExamChrono->isChecked());
    QVERIFY(dialog.RdbFacile->isEnabled() && dialog.RdbDifficile->isEnabled());
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.RdbModeExamChrono));
    // Which level is ticked depends on the settings, so the test works out both roles and holds
    // for either.
    QRadioButton* ticked = dialog.RdbFacile->isChecked() ? dialog.RdbFacile : dialog.RdbDifficile;
    QRadioButton* other = ticked == dialog.RdbFacile ? dialog.RdbDifficile : dialog.RdbFacile;
    Press(&dialog, Qt::Key_Tab);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(ticked));
    // The level set has two radio buttons, so one arrow key is enough to reach and tick the other.
    // The mode must not change with it, which is what being a separate set means.
    Press(&dialog, Qt::Key_Down);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(other));
    QVERIFY(other->isChecked());
    Press(&dialog, Qt::Key_Tab);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.BtnOk));
    Press(&dialog, Qt::Key_Backtab, Qt::ShiftModifier);
    // Coming back from "&Ok" must stop on the level ticked a moment ago, not on the one Tab
    // entered first.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(other));
    Press(&dialog, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.RdbModeExamChrono));
    dialog.done(0);
  }

  void edAffTyping_data() {
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>(
        "keys");  // typed at the end of the text; '<' is Backspace, '*' selects all
    QTest::addColumn<QString>("shown");
    // The field takes one typed character at most, yet a longer value from the settings is shown
    // whole and stays until it is edited. Digits added to 12 are refused, while Backspace and
    // replacing still work.
    QTest::newRow("12 untouched") << 12 << QStringLiteral("") << QStringLiteral("12");
    QTest::newRow("12 plus a digit") << 12 << QStringLiteral("3") << QStringLiteral("12");
    QTest::newRow("12 plus two digits") << 12 << QStringLiteral("34") << QStringLiteral("12");
    QTest::newRow("12 shortened") << 12 << QStringLiteral("<") << QStringLiteral("1");
    // Backspace turns 12 into 1, and the 4 is then refused because the field already holds its one
    // character.
    QTest::newRow("12 shortened then lengthened")
        << 12 << QStringLiteral("<4") << QStringLiteral("1");
    QTest::newRow("12 replaced") << 12 << QStringLiteral("*7") << QStringLiteral("7");
    // Two Backspaces empty the field, the 4 is accepted and the 5 is refused.
    QTest::newRow("12 emptied then typed") << 12 << QStringLiteral("<<45") << QStringLiteral("4");
    QTest::newRow("5 plus a digit") << 5 << QStringLiteral("3") << QStringLiteral("5");
    QTest::newRow("5 replaced") << 5 << QStringLiteral("<9") << QStringLiteral("9");
    QTest::newRow("-12 plus a digit") << -12 << QStringLiteral("3") << QStringLiteral("-12");
  }
  void edAffTyping() {
    QFETCH(int, received);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    Tfrm_config dialog;
    dialog.QuizSettings = w->QuizSettings;
    // Set on the dialog's copy after the settings were handed over, so any number can be tried
    // without going through a settings file.
    dialog.QuizSettings.Aff = received;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.EdAff->text(), QString::number(received));
    dialog.EdAff->setFocus();
    // Moves the cursor to the end and drops any selection. If the text were still selected, the
    // first digit typed would replace 12 instead of being refused.
    dialog.EdAff->end(false);
    for (const QChar key : keys) {
      if (key == u'<') {
        Press(&dialog, Qt::Key_Backspace);
      } else if (key == u'*') {
        dialog.EdAff->selectAll();
      } else {
        QTest::keyClicks(dialog.EdAff, QString(key));
      }
    }
    QCOMPARE(dialog.EdAff->text(), shown);
    dialog.done(0);
  }

  void selectionEnterAndSpace() {
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    Tfrm_table dialog;
    bool stillOpen = false;
    QString rowCaption;
    bool ticked = false;
    ModalWatcher steps([&](QWidget*) {
      // A focused toggle takes Enter itself: row 1 is toggled, the dialog stays.
      auto* row1 = dialog.FindToggleButton(1, true);
      // The caption depends on the kana selected at the start, so it is read and not assumed. Only
      // the change from one state to the other is checked.
      const QString before = row1->text();
      row1->setFocus();
      Press(&dialog, Qt::Key_Return);
      rowCaption = before + QStringLiteral("->") + row1->text();
      // Noted at once, because the last Return of this sequence closes the dialog and would hide
      // the difference.
      stillOpen = dialog.isVisible();
      // Space ticks the focused box.
      QCheckBox* ka = dialog.FindCheckBox(2, 1);
      const bool wasTicked = ka->isChecked();
      ka->setFocus();
      Press(&dialog, Qt::Key_Space);
      ticked = ka->isChecked() != wasTicked;
      // On a box, Enter presses "&Fermer".
      Press(&dialog, Qt::Key_Return);
    });
    // exec() returns once that last Return, pressed on a check box, has closed the dialog.
    dialog.exec();
    QVERIFY(stillOpen);
    QVERIFY2(rowCaption == QStringLiteral("Off->On") || rowCaption == QStringLiteral("On->Off"),
             qPrintable(rowCaption));
    QVERIFY(ticked);
    QVERIFY(!dialog.isVisible());
  }

  void arrowsMoveThroughTheGrid_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // The names hold the row and then the column, both counted from 1: cb2_1 is just below cb1_1.
    QTest::newRow("down") << QStringLiteral("cb1_1") << int{Qt::Key_Down}
                          << QStringLiteral("cb2_1");
    QTest::newRow("up") << QStringLiteral("cb3_4") << int{Qt::Key_Up} << QStringLiteral("cb2_4");
    QTest::newRow("right") << QStringLiteral("cb2_1") << int{Qt::Key_Right}
                           << QStringLiteral("cb2_2");
    QTest::newRow("left") << QStringLiteral("cb2_2") << int{Qt::Key_Left}
                          << QStringLiteral("cb2_1");
    // A position without a box is passed over in a straight line: from row 7 the focus goes to row
    // 9 in the same column and never to a neighbour.
    QTest::newRow("down over a cell without a box")
        << QStringLiteral("cb7_2") << int{Qt::Key_Down} << QStringLiteral("cb9_2");
    QTest::newRow("right over a cell without a box")
        << QStringLiteral("cb8_1") << int{Qt::Key_Right} << QStringLiteral("cb8_3");
    QTest::newRow("down across the gap")
        << QStringLiteral("cb11_1") << int{Qt::Key_Down} << QStringLiteral("cb12_1");
    // The gap and the missing boxes add up: in this column the next box below row 9 is in row 12.
    QTest::newRow("down across the gap, right block")
        << QStringLiteral("cb9_6") << int{Qt::Key_Down} << QStringLiteral("cb12_6");
    QTest::newRow("up across the gap")
        << QStringLiteral("cb12_5") << int{Qt::Key_Up} << QStringLiteral("cb10_5");
    QTest::newRow("right across the gap")
        << QStringLiteral("cb2_5") << int{Qt::Key_Right} << QStringLiteral("cb2_6");
    QTest::newRow("left across the gap")
        << QStringLiteral("cb13_6") << int{Qt::Key_Left} << QStringLiteral("cb13_5");
    // The grid stops at its edges, unlike the sets of radio buttons, which wrap round: the focus
    // stays on the same box.
    QTest::newRow("top edge") << QStringLiteral("cb1_3") << int{Qt::Key_Up}
                              << QStringLiteral("cb1_3");
    QTest::newRow("bottom edge") << QStringLiteral("cb16_8") << int{Qt::Key_Down}
                                 << QStringLiteral("cb16_8");
    QTest::newRow("no box further right")
        << QStringLiteral("cb10_5") << int{Qt::Key_Right} << QStringLiteral("cb10_5");
    QTest::newRow("no box further down")
        << QStringLiteral("cb14_3") << int{Qt::Key_Down} << QStringLiteral("cb15_3");
  }
  void arrowsMoveThroughTheGrid() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kFreeMode));
    QVERIFY(w);
    Tfrm_table dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* start = dialog.findChild<QCheckBox*>(from);
    // findChild gives null for a name that does not exist, and the check ends the row before the
    // pointer is used.
    QVERIFY(start);
    start->setFocus();
    const bool ticked = start->isChecked();
    Press(&dialog, static_cast<Qt::Key>(key));
    QCOMPARE(dialog.focusWidget()->objectName(), to);
    QCOMPARE(start->isChecked(), ticked);  // moving ticks nothing
    dialog.done(0);
  }

  void resultsEnterAndEscape() {
    TempSettings folder;
    auto w = OpenWindow(folder, Typed(kExamMode));
    QVERIFY(w);
    w->BtnLancer->click();
    // The two texts of each answer differ, so every question counts as wrong and the list has rows
    // for the arrow key to select.
    for (auto& answer : w->Answers) answer = {"ka", "x"};
    TFrmResults dialog;
    dialog.Correct = 0;
    dialog.Score = 0;
    dialog.NbKanas = static_cast<std::int32_t>(w->Answers.size());
    // These three start with the values of a failure. If a check ends the lambda early, the
    // comparisons after exec() still fail.
    bool openAfterKeys = false;
    bool fermerDrawnAsDefault = true;
    int firstSelected = -1;
    ModalWatcher steps([&](QWidget*) {
      QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.LBReponses));
      // Either property would let Enter press "&Fermer" from the list, so both must be off.
      fermerDrawnAsDefault = dialog.BtnClose->isDefault() || dialog.BtnClose->autoDefault();
      // The first Down selects the first row.
      Press(&dialog, Qt::Key_Down);
      firstSelected = dialog.LBReponses->currentRow();
      // With the list focused, neither Enter nor Escape may close the dialog; further down, Escape
      // must not close it from the button either. Enter on the focused button is the one key here
      // that does.
      Press(&dialog, Qt::Key_Return);
      Press(&dialog, Qt::Key_Escape);
      openAfterKeys = dialog.isVisible();
      dialog.BtnClose->setFocus();
      Press(&dialog, Qt::Key_Escape);
      openAfterKeys = openAfterKeys && dialog.isVisible();
      Press(&dialog, Qt::Key_Return);
    });
    const int result = dialog.exec();
    QVERIFY(steps.fired());
    QVERIFY(!fermerDrawnAsDefault);
    QCOMPARE(firstSelected, 0);
    QVERIFY(openAfterKeys);
    // Accepted shows that the dialog was ended by its button. exec() returns Rejected when a
    // dialog is dismissed in the usual way.
    QCOMPARE(result, int{QDialog::Accepted});
    QVERIFY(w->Items.empty());  // "&Fermer" reset the main window
  }

  // -- Group frames

  void groupFrameRunsThroughTheCaption() {
    TempSettings folder;
    auto w = OpenWindow(folder, Choices(kFreeMode));
    QVERIFY(w);
    w->show();
    Tfrm_config config;
    config.show();
    QList<QGroupBox*> groups = w->findChildren<QGroupBox*>();
    groups += config.findChildren<QGroupBox*>();
    // The total over both windows. It keeps the loop from passing on an empty list, and a group
    // added to or removed from either window changes it.
    QCOMPARE(groups.size(), 8);
    for (QGroupBox* group : groups) {
      if (!group->isVisible()) continue;
      const QImage image = group->grab().toImage();
      const QColor background = group->palette().color(QPalette::Window);
      // The top line, looked for down the right-hand side, away from the caption.
      const int x = image.width() - 4;
      int top = -1;
      for (int y = 0; y < image.height() && top < 0; ++y) {
        // The first pixel that differs from the background is taken as the line. If none does,
        // `top` stays -1 and the check below fails.
        if (image.pixelColor(x, y) != background) top = y;
      }
      // The caption is one line of text starting at the top of the group, so half the font height
      // is its middle. The line may lie there or higher.
      const int captionMiddle = group->fontMetrics().height() / 2;
      QVERIFY2(top >= 0 && top <= captionMiddle, qPrintable(group->objectName()));
      // Every control of the group is inside the frame; a note of the
      // caption line sits on it, no lower than the caption.
      for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<CaptionNote*>(child) != nullptr) {
          QVERIFY2(child->y() == 0 && child->height() <= group->fontMetrics().height(),
                   qPrintable(child->objectName()));
          continue;
        }
        // Positions are relative to the group, as is the image, so the two can be compared
        // directly.
        QVERIFY2(child->y() > top, qPrintable(child->objectName()));
      }
    }
    // No control moved.
    QCOMPARE(w->LblRepK1->geometry(), QRect(40, 8, 57, 33));
    QCOMPARE(w->EdSaisie->pos(), QPoint(8, 16));
  }

  // -- Hand-edited settings that run as they stand

  void severalRoumajiAPageWithChoices() {
    TempSettings folder;
    Setup setup = Choices(kExamMode, 6);
    // Replaces the single question a page set by Choices, a combination this test needs in the
    // settings file.
    setup.aff = 3;
    auto w = ActiveWindow(folder, setup);
    QVERIFY(w);
    w->BtnLancer->setFocus();
    Press(w.get(), Qt::Key_Return);
    QCOMPARE(w->Items.size(), std::size_t{6});
    QCOMPARE(w->Position, 3);
    QVERIFY(w->GpbSaisieK->isEnabled());
    const QString page =
        QString::fromStdString(RoumajiOf(*w, 0) + " " + RoumajiOf(*w, 1) + " " + RoumajiOf(*w, 2));
    QCOMPARE(w->LblAff->PlainText(), page);
    // The choices belong to the first of them.
    bool ownChoice = false;
    // It is enough that one of the four slots holds the first question's roumaji; its place is not
    // fixed.
    for (int slot = 0; slot < 4; ++slot)
      ownChoice |= ChoiceRoumaji(*w, 0, slot) == RoumajiOf(*w, 0);
    QVERIFY(ownChoice);
    Press(w.get(), Qt::Key_2);
    // Key 2 is slot 1, and the answer is recorded for the first question of the page.
    QCOMPARE(w->Answers[0].given, ChoiceRoumaji(*w, 0, 1));
    // One key moves on by the whole page of three, from 3 to 6.
    QCOMPARE(w->Position, 6);
  }

  void unknownDirectionRunsWithoutInput() {
    TempSettings folder;
    Setup setup = Typed(kFreeMode, 2);
    // A code that matches neither direction, so neither the typing field nor the choices have a
    // reason to open.
    setup.sens = 12;
    auto w = ActiveWindow(folder, setup);
    QVERIFY(w);
    BoxSeen box;
    // Catches a refusal message if one opens. The quiz must start without any.
    NextBoxRecorder recorder(box);
    w->BtnLancer->click();
    QVERIFY(!box.seen);
    QCOMPARE(w->Items.size(), std::size_t{6});
    QCOMPARE(w->Position, 2);
    QVERIFY(!w->GpbSaisie->isEnabled() && !w->GpbSaisie->isVisible());
    QVERIFY(!w->GpbSaisieK->isEnabled() && !w->GpbSaisieK->isVisible());
    Press(w.get(), Qt::Key_V, Qt::AltModifier);  // pages on
    // With the verify button out of use, Alt+V falls to "Sui&vant", and two questions a page take
    // Position from 2 to 4.
    QCOMPARE(w->Position, 4);
  }

  void unknownAlphabetIsTheQuestionCode() {
    TempSettings folder;
    Setup setup = Typed(kFreeMode);
    setup.alphabet = 70;
    auto w = ActiveWindow(folder, setup);
    QVERIFY(w);
    BoxSeen box;
    NextBoxRecorder recorder(box);
    w->BtnLancer->click();
    QVERIFY(!box.seen);
    QCOMPARE(w->Items.size(), std::size_t{6});
    // The int{} is needed because QCOMPARE wants both sides to have the same type.
    for (const QuizItem& item : w->Items) QCOMPARE(int{item.alphabet}, 70);
    QCOMPARE(w->LblAlphabet->text(), QStringLiteral("Hiragana"));  // left as it was
  }

  void hugePageSizeKeepsTheClock() {
    TempSettings folder;
    Setup setup = Typed(kTimedExamMode, 2147483647);
    auto w = ActiveWindow(folder, setup);
    QVERIFY(w);
    w->BtnLancer->click();
    // The time allowed grows with the page size, and a multiple of this one would not fit in 32
    // bits. The clock has to stop at the largest value instead of wrapping to a negative one.
    QCOMPARE(w->Remaining, 2147483647);
    QCOMPARE(w->LblChrono->text(), QStringLiteral("2147483647"));
    bool results = false;
    ModalWatcher watcher(
        [&](QWidget* dialog) {
          results = true;
          dialog->close();
        },
        w.get());
    // The handler is called directly for exactly one second. No events are processed between the
    // start and these checks, so the real timer cannot add a tick of its own.
    w->TimExamTimer();
    QCOMPARE(w->Remaining, 2147483646);
    // A clock that had wrapped below zero would count as run out and end the exam here. The
    // watcher closes the dialog in that case, so the test fails instead of hanging.
    QVERIFY(!results);
    QVERIFY(!w->Items.empty());
  }
};

int main(int argc, char** argv) {
  // Must come before any widget or font is used. The tests create their windows later, inside
  // qExec.
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  TestKeyboard test;
  // Tells QtTest where this source file lies, which it uses to find test data.
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_keyboard.moc"
