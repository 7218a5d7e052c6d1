// SPDX-License-Identifier: MIT
// The configuration dialog: the block into the controls, the radio handlers,
// the close that validates and stores, and the trip from the main window.

#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/config.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"
#include "tests/support/kana.h"

using namespace Qt::StringLiterals;

using torakuni::QuizSettings;
using torakuni::testing::BoxSeen;
using torakuni::testing::NextBoxRecorder;
using torakuni::testing::ModalWatcher;
using torakuni::testing::TempSettings;

// Drives the configuration dialog through clicks, keys and closes, and compares what it shows with
// what it stores. A case puts a QuizSettings block into a Tfrm_config, shows it through RunModal,
// acts inside the script while exec() runs, and reads the block back once the display has ended.
// Snapshot turns the controls into one text, and TryClose catches the refusal box of a close. The
// cases share one main window, reached through the global FrmMain, whose kana table decides how
// many kana count as selected. The declaration lets test tables carry whole blocks as columns.
Q_DECLARE_METATYPE(QuizSettings)

namespace {

const QString kMissing = QStringLiteral("Il manque des informations !");
const QString kOneOnly = QStringLiteral("Pas plus de 1 kana pour ce sens !");
const QString kEmpty = QStringLiteral("La table des kanas est vide !");
// The limit is tested on both sides: 3 selected kana bring this message, 4 are accepted.
const QString kTooFew = QStringLiteral("Il faut au moins 4 kanas pour ce sens !");

// The six arguments are plain ints, so two swapped ones still compile: keep the order Alphabet,
// Sens, Aff, Police, Mode, Niveau. In the rows below, 72, 75 and 77 tick hiragana, katakana and
// both, 10 and 11 are roumaji to kana and kana to roumaji, and 30, 31 and 32 are free, exam and
// timed. NbKanas keeps its default, so a case that compares a stored block sets it by hand.
QuizSettings Block(int alphabet, int sens, int aff, int police, int mode, int niveau) {
  QuizSettings block;
  block.Alphabet = alphabet;
  block.Sens = sens;
  block.Aff = aff;
  block.Police = police;
  block.Mode = mode;
  block.Niveau = niveau;
  return block;
}

// Everything the learner can see and change, as one comparable text.
QString Snapshot(const Tfrm_config& d) {
  // A tick and a disabled state are independent: "xd" is a ticked radio that is greyed out, "-d"
  // an unticked one.
  auto t = [](const QAbstractButton* b) {
    return (b->isChecked() ? u"x"_s : u"-"_s) + (b->isEnabled() ? u""_s : u"d"_s);
  };
  return QStringList{t(d.CbHira), t(d.CbKata), t(d.RdbRoukana), t(d.RdbKanarou),
                     t(d.RdbModeLibre), t(d.RdbModeExam), t(d.RdbModeExamChrono),
                     t(d.RdbFacile), t(d.RdbDifficile), t(d.RdbPoliceClair),
                     t(d.RdbPoliceStyle), u"["_s + d.EdAff->text() + u"]"_s}
      .join(u' ');
}

// Shows the dialog modally and runs `script` once it is up; ends the display
// if the script left it open (result -1).
int RunModal(QDialog& dialog, const std::function<void()>& script) {
  // exec() blocks until the dialog ends, so the script has to run from the watcher, inside that
  // loop. A refused close leaves the dialog visible, and without done(-1) the test would hang
  // there. The value -2 tells a script that never ran from a dialog the script left open.
  bool ran = false;
  ModalWatcher watcher([&](QWidget*) {
    ran = true;
    script();
    if (dialog.isVisible()) dialog.done(-1);
  });
  const int result = dialog.exec();
  if (!ran) qWarning("the dialog's script never ran");
  return ran ? result : -2;
}

// Runs `close` on a dialog and returns the error box it showed, if any.
BoxSeen TryClose(const std::function<void()>& close) {
  // The recorder has to be in place before close() runs, because a modal box would hold the call
  // until someone answers it. `seen` keeps its initial state when the close brings no box.
  BoxSeen seen;
  NextBoxRecorder recorder(seen);
  close();
  return seen;
}

}  // namespace

class TestConfig : public QObject {
  Q_OBJECT

 private:
  // Declared before the window, so that the folder of its settings file is removed after the
  // window is gone.
  TempSettings settings_;
  std::unique_ptr<TFrmMain> main_;

  // Selects the first `count` cells that hold a kana, and nothing else.
  void SelectFirst(int count) {
    // Clearing first makes the result independent of the preceding case. A count of 0 leaves the
    // table empty, and 104 fills it, since FirstKanaCells skips the cells without a kana.
    for (auto& row : main_->KanaTable)
      for (auto& cell : row) cell.selected = 0;
    for (const auto& [r, c] : torakuni::testing::FirstKanaCells(count))
      torakuni::CellAt(main_->KanaTable, r, c).selected = 1;
  }

  static torakuni::Application& App() { return *torakuni::Application::Instance(); }

 private slots:
  // The cases build their dialogs without any argument, yet the dialogs see the selection made in
  // main_: FrmMain is the link, and it must be set before the first dialog counts kana.
  void initTestCase() {
    main_ = std::make_unique<TFrmMain>(settings_.path());
    FrmMain = main_.get();
  }
  // The global is cleared before the window is destroyed, so that it never points to a dead
  // window.
  void cleanupTestCase() {
    FrmMain = nullptr;
    main_.reset();
  }
  // Qt Test calls this before each test function and each data row, so a case starts from 104
  // selected kana unless it calls SelectFirst itself.
  void init() { SelectFirst(torakuni::kKanaCount); }

  void controlsAsBuilt() {
    Tfrm_config dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("frm_config"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration"));
    QCOMPARE(dialog.size(), QSize(376, 159));
    // Equal minimum and maximum sizes mean that the learner cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    // "MS Sans Serif" 8 points, semi-condensed, named by the installed face it
    // is drawn in, so that the first display searches no face.
    QCOMPARE(dialog.font().family(), torakuni::InstalledFamily(QStringLiteral("MS Sans Serif")));
    QCOMPARE(QFontInfo(dialog.font()).family(),
             QFontInfo(QFont(QStringLiteral("MS Sans Serif"), 8)).family());
    QCOMPARE(dialog.font().pointSize(), 8);
    QCOMPARE(dialog.font().stretch(), int{QFont::SemiCondensed});
    QCOMPARE(dialog.EdAff->font(), dialog.font());
    QVERIFY(dialog.BtnOk->isDefault());
    QCOMPARE(dialog.BtnOk->text(), QStringLiteral("&Ok"));
    QCOMPARE(dialog.BtnTable->text(), QStringLiteral("&Table Kana"));
    // One character typed at most, but a longer text from the block stays whole.
    QTest::keyClicks(dialog.EdAff, u"23"_s);
    // The field already holds "5", so both keys are dropped. Once it is cleared, the "2" goes in
    // and the "3" is dropped.
    QCOMPARE(dialog.EdAff->text(), QStringLiteral("5"));
    dialog.EdAff->clear();
    QTest::keyClicks(dialog.EdAff, u"23"_s);
    QCOMPARE(dialog.EdAff->text(), QStringLiteral("2"));
    dialog.EdAff->setText(u"5"_s);
    QCOMPARE(dialog.RdbModeExamChrono->text(), QStringLiteral("Examen chronométré"));
    QCOMPARE(dialog.LblAff->text(), QStringLiteral("Nb caractères : "));
    QCOMPARE(dialog.RdbDifficile->parentWidget(), dialog.Panel1);
    QCOMPARE(dialog.Panel1->parentWidget(), dialog.GpbMode);
    QCOMPARE(dialog.GpbMode->geometry(), QRect(230, 8, 142, 113));
    QCOMPARE(dialog.EdAff->geometry(), QRect(88, 24, 25, 21));
    // The state before any block is loaded: roumaji to kana, free mode, first font, 5 per page,
    // with Facile ticked but greyed out because the mode is not timed.
    QCOMPARE(Snapshot(dialog), QStringLiteral("- - x - x - - xd -d x - [5]"));

    // Tab order: each parent from 0, parents in their own order.
    const QList<QWidget*> order = {
        dialog.BtnOk, dialog.BtnTable, dialog.EdAff, dialog.RdbPoliceClair,
        dialog.RdbPoliceStyle, dialog.RdbRoukana, dialog.RdbKanarou, dialog.CbHira,
        dialog.CbKata, dialog.RdbModeLibre, dialog.RdbModeExam, dialog.RdbModeExamChrono,
        dialog.RdbDifficile, dialog.RdbFacile};
    QList<QWidget*> chain;
    QWidget* w = dialog.BtnOk;
    // Walks the focus chain from Ok and keeps the listed controls, passing over group boxes,
    // panels and labels. It stops on returning to Ok or once as many controls are collected as
    // `order` holds, so a chain that never came back to Ok could not loop after collecting them.
    do {
      if (order.contains(w)) chain << w;
      w = w->nextInFocusChain();
    } while (w != dialog.BtnOk && chain.size() < order.size());
    QCOMPARE(chain, order);
  }

  // Every caption fits its control and every control its parent, with the
  // faces that stand in for the window's font.
  void captionsFit() {
    Tfrm_config dialog;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      if (qobject_cast<QPushButton*>(button) != nullptr) {
        // The hint of a push button includes the style's own padding and can exceed a fixed width
        // in which the caption still fits. So the bare text is measured, without its accelerator
        // mark, plus 8 pixels. Radios and check boxes use the full hint, which counts the
        // indicator too.
        const int text = button->fontMetrics().horizontalAdvance(button->text().remove(u'&'));
        QVERIFY2(text + 8 <= button->width(), qPrintable(button->objectName()));
        continue;
      }
      QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->objectName()));
      const QWidget* parent = button->parentWidget();
      QVERIFY2(parent->rect().contains(button->geometry()), qPrintable(button->objectName()));
    }
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
  }

  // Radios are exclusive within their own parent only.
  void radioSets() {
    // One radio is clicked in each of three groups, and Facile must stay ticked through it. If the
    // level radios were children of GpbMode instead of Panel1, ticking the exam mode would untick
    // Facile.
    Tfrm_config dialog;
    dialog.RdbKanarou->click();
    dialog.RdbPoliceStyle->click();
    dialog.RdbModeExam->click();
    QCOMPARE(Snapshot(dialog), QStringLiteral("- - - x - x - xd -d - x [5]"));
    dialog.CbHira->click();
    dialog.CbKata->click();
    QVERIFY(dialog.CbHira->isChecked() && dialog.CbKata->isChecked());
  }

  // The handlers follow a change of tick, not the click itself. Choosing kana to roumaji writes 5
  // into the page size, and roumaji to kana writes 1, over whatever was typed. The mode radios
  // enable the two level radios for the timed exam and disable them for the other modes.
  void radioHandlers() {
    Tfrm_config dialog;
    dialog.EdAff->setText(u"3"_s);
    dialog.RdbRoukana->click();  // already ticked: nothing runs
    QCOMPARE(dialog.EdAff->text(), QStringLiteral("3"));
    dialog.RdbKanarou->click();
    QCOMPARE(dialog.EdAff->text(), QStringLiteral("5"));
    dialog.EdAff->setText(u"2"_s);
    // Loading a block ticks radios from code as well, so the handler has to run here just as for a
    // click.
    dialog.RdbRoukana->setChecked(true);  // ticked by the program
    QCOMPARE(dialog.EdAff->text(), QStringLiteral("1"));

    dialog.RdbModeExamChrono->click();
    QVERIFY(dialog.RdbFacile->isEnabled() && dialog.RdbDifficile->isEnabled());
    dialog.RdbDifficile->click();
    dialog.RdbModeExam->click();
    QVERIFY(!dialog.RdbFacile->isEnabled() && !dialog.RdbDifficile->isEnabled());
    QVERIFY(dialog.RdbDifficile->isChecked());  // only disabled, not unticked
    dialog.RdbModeExamChrono->click();
    dialog.RdbModeLibre->click();
    QVERIFY(!dialog.RdbFacile->isEnabled() && !dialog.RdbDifficile->isEnabled());
  }

  // The block received, as the controls show it when the learner can act.
  void formActivate_data() {
    // Codes that no control stands for leave the controls as built: the first row shows the same
    // text as controlsAsBuilt. The rows with Sens 11 also fix an order. Ticking that radio makes
    // its handler write 5, yet a block with Aff 3 must show [3], so the block's Aff has to have
    // the last word over the handler.
    QTest::addColumn<QuizSettings>("block");
    QTest::addColumn<QString>("shown");
    QTest::newRow("codes outside their lists")
        << Block(0, 0, 5, 0, 0, 0) << "- - x - x - - xd -d x - [5]";
    QTest::newRow("hiragana, kana to roumaji, timed, hard, Mincho")
        << Block(72, 11, 3, 21, 32, 6) << "x - - x - - x - x - x [3]";
    QTest::newRow("katakana, exam") << Block(75, 11, 4, 20, 31, 6)
                                    << "- x - x - x - xd -d x - [4]";
    // Alphabet 77 ticks both boxes. Niveau 9 matches neither radio, so Facile stays ticked, and
    // both level radios are enabled because mode 32 is timed.
    QTest::newRow("both, timed, odd level keeps Facile")
        << Block(77, 11, 5, 20, 32, 9) << "x x - x - - x x - x - [5]";
    // Aff 5 is shown although this direction accepts nothing but 1: the block is displayed as
    // received, and the refusal waits for the close.
    QTest::newRow("hand-edited Sens 10 with Aff 5")
        << Block(72, 10, 5, 20, 30, 6) << "x - x - x - - xd -d x - [5]";
    // Two digits must survive here although the learner can type one. A plain QLineEdit length
    // limit of 1 would cut the text to "1".
    QTest::newRow("Aff 12") << Block(72, 11, 12, 20, 30, 6) << "x - - x x - - xd -d x - [12]";
    QTest::newRow("Aff negative") << Block(72, 11, -3, 20, 30, 6)
                                  << "x - - x x - - xd -d x - [-3]";
  }
  void formActivate() {
    QFETCH(QuizSettings, block);
    QFETCH(QString, shown);
    Tfrm_config dialog;
    dialog.QuizSettings = block;
    QString seen;
    // The snapshot is taken inside the display because the block reaches the controls on
    // activation, not on assignment. If the script never ran, `seen` would stay empty and the
    // comparison would fail.
    RunModal(dialog, [&] { seen = Snapshot(dialog); });
    QCOMPARE(seen, shown);
  }

  // The close refusals in their order: the first one wins, the dialog stays
  // open and keeps every control.
  void refusals_data() {
    QTest::addColumn<bool>("hira");
    QTest::addColumn<bool>("kata");
    QTest::addColumn<bool>("roumajiToKana");
    QTest::addColumn<QString>("aff");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("message");  // empty: accepted
    // This row breaks several rules at once, and the missing-information message must win. The
    // later rows remove one cause at a time: the page size comes next, then the empty table, then
    // the minimum of 4.
    QTest::newRow("nothing at all") << false << false << true << "" << 0 << kMissing;
    QTest::newRow("no alphabet") << false << false << false << "5" << 104 << kMissing;
    QTest::newRow("empty page size") << true << false << false << "" << 104 << kMissing;
    QTest::newRow("roumaji to kana with 5, empty table")
        << true << false << true << "5" << 0 << kOneOnly;
    QTest::newRow("roumaji to kana with 5, full table")
        << true << false << true << "5" << 104 << kOneOnly;
    // A blank is not an empty field, so it passes the first check. It is not "1" either, so the
    // refusal comes before any conversion to a number could fail.
    QTest::newRow("roumaji to kana with a blank") << true << false << true << " " << 104
                                                  << kOneOnly;
    QTest::newRow("kana to roumaji, no kana") << true << false << false << "5" << 0 << kEmpty;
    QTest::newRow("roumaji to kana, 3 kana") << true << true << true << "1" << 3 << kTooFew;
    QTest::newRow("roumaji to kana, 4 kana") << true << true << true << "1" << 4 << "";
    QTest::newRow("kana to roumaji, 1 kana, 9") << false << true << false << "9" << 1 << "";
    // The page size has no lower limit in this direction: 0 is accepted and stored.
    QTest::newRow("kana to roumaji, 1 kana, 0") << true << false << false << "0" << 1 << "";
  }
  void refusals() {
    QFETCH(bool, hira);
    QFETCH(bool, kata);
    QFETCH(bool, roumajiToKana);
    QFETCH(QString, aff);
    QFETCH(int, selected);
    QFETCH(QString, message);
    SelectFirst(selected);
    Tfrm_config dialog;
    // Alphabet 0 leaves both boxes unticked, so the row alone decides them.
    dialog.QuizSettings = Block(0, 11, 5, 20, 30, 6);
    BoxSeen seen;
    QString before, after;
    bool open = true;
    const int result = RunModal(dialog, [&] {
      dialog.CbHira->setChecked(hira);
      dialog.CbKata->setChecked(kata);
      (roumajiToKana ? dialog.RdbRoukana : dialog.RdbKanarou)->setChecked(true);
      // This must come after the radio, whose handler has just written its own page size. In the
      // first row the empty text would otherwise become "1" and the case would test something
      // else.
      dialog.EdAff->setText(aff);
      before = Snapshot(dialog);
      seen = TryClose([&] { dialog.BtnOk->click(); });
      after = Snapshot(dialog);
      open = dialog.isVisible();
    });
    // The count is stored by a refused close too, so this is checked before the two outcomes part.
    // The 3-kana row, for example, is refused and still leaves NbKanas at 3.
    QCOMPARE(dialog.QuizSettings.NbKanas, selected);
    if (message.isEmpty()) {
      QVERIFY(!seen.seen);
      QVERIFY(!open);
      QCOMPARE(result, int(QDialog::Accepted));
      QCOMPARE(dialog.QuizSettings.Aff, aff.toInt());
      return;
    }
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Erreur"));
    QCOMPARE(seen.text, message);
    QVERIFY(open);
    QCOMPARE(after, before);
    QCOMPARE(dialog.QuizSettings.Aff, 5);  // nothing stored
  }

  // The "x" is neither empty nor subject to the one-kana rule, since the direction is kana to
  // roumaji, so it gets through the refusals and fails in the conversion. The exception must leave
  // the dialog open.
  void conversionFailureKeepsDialogOpen() {
    Tfrm_config dialog;
    dialog.QuizSettings = Block(72, 11, 5, 20, 30, 6);
    // The list belongs to the application and may hold entries from earlier cases, so the count is
    // compared with this starting value.
    const qsizetype shownBefore = App().ShownExceptions().size();
    bool open = false;
    BoxSeen seen;
    RunModal(dialog, [&] {
      dialog.EdAff->setText(u"x"_s);
      seen = TryClose([&] { dialog.BtnOk->click(); });
      open = dialog.isVisible();
    });
    QVERIFY(open);
    QVERIFY(!seen.seen);  // no refusal box: the exception display reports it
    // Retried while events run, because the report may arrive after the display has ended.
    QTRY_COMPARE(App().ShownExceptions().size(), shownBefore + 1);
    QCOMPARE(App().ShownExceptions().last(),
             QStringLiteral("'x' n'est pas une valeur entière correcte"));
  }

  // The Ok button, Enter, the close box and Escape all validate and store
  // the same block.
  void everyCloseStoresTheSameBlock_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Ok") << "ok";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("close()") << "close";
    QTest::newRow("close box") << "window";
    QTest::newRow("Escape") << "escape";
  }
  void everyCloseStoresTheSameBlock() {
    QFETCH(QString, how);
    // Must be called while the dialog is shown: windowHandle() needs the native window, and Enter
    // reaches Ok as the default button. Escape is the odd one, since a plain QDialog would reject
    // without validating.
    auto closeBy = [&](Tfrm_config& dialog) {
      if (how == u"ok"_s) dialog.BtnOk->click();
      else if (how == u"enter"_s) QTest::keyClick(dialog.EdAff, Qt::Key_Return);
      else if (how == u"close"_s) dialog.close();
      else if (how == u"window"_s) dialog.windowHandle()->close();
      else QTest::keyClick(dialog.EdAff, Qt::Key_Escape);
    };

    // Valid controls: stored and closed.
    SelectFirst(10);
    Tfrm_config dialog;
    dialog.QuizSettings = Block(72, 11, 5, 20, 30, 9);
    const int result = RunModal(dialog, [&] {
      dialog.CbKata->setChecked(true);
      dialog.RdbModeExamChrono->setChecked(true);
      dialog.RdbDifficile->setChecked(true);
      dialog.RdbPoliceStyle->setChecked(true);
      dialog.EdAff->setText(u"3"_s);
      closeBy(dialog);
    });
    // Accepted is expected for Escape and the close box too, where a plain QDialog would return
    // Rejected.
    QCOMPARE(result, int(QDialog::Accepted));
    // Traced from the block received: katakana added to 72 gives 77, the timed radio turns 30 into
    // 32, the second font turns 20 into 21, and Difficile replaces the level 9 by 6.
    QuizSettings expected = Block(77, 11, 3, 21, 32, 6);
    expected.NbKanas = 10;
    QCOMPARE(dialog.QuizSettings, expected);

    // Invalid controls: the same refusal, whichever way.
    Tfrm_config refused;
    refused.QuizSettings = Block(72, 11, 5, 20, 30, 6);
    BoxSeen seen;
    bool open = false;
    RunModal(refused, [&] {
      // Ticking the radio writes 1, which would be valid, so the 2 is set afterwards to bring the
      // refusal.
      refused.RdbRoukana->setChecked(true);
      refused.EdAff->setText(u"2"_s);
      seen = TryClose([&] { closeBy(refused); });
      open = refused.isVisible();
    });
    QVERIFY(open);
    QCOMPARE(seen.text, kOneOnly);
  }

  // "Libre" after a hard timed exam keeps the level received; Aff 12 is
  // stored again as it came.
  void storedValuesKeepWhatTheLearnerCannotSet_data() {
    QTest::addColumn<QuizSettings>("received");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QuizSettings>("stored");
    // Difficile stands for 6, but the mode ends as free, so the 7 received comes back: the level
    // radios count for a timed exam.
    QTest::newRow("timed, Difficile, then Libre")
        << Block(72, 11, 5, 20, 32, 7) << "difficile libre" << Block(72, 11, 5, 20, 30, 7);
    QTest::newRow("Aff 12 kana to roumaji") << Block(75, 11, 12, 21, 31, 6) << ""
                                            << Block(75, 11, 12, 21, 31, 6);
    QTest::newRow("roumaji to kana, Aff set to 1 by the radio")
        << Block(72, 11, 5, 20, 30, 6) << "roukana" << Block(72, 10, 1, 20, 30, 6);
  }
  void storedValuesKeepWhatTheLearnerCannotSet() {
    QFETCH(QuizSettings, received);
    QFETCH(QString, actions);
    QFETCH(QuizSettings, stored);
    SelectFirst(20);
    // The rows cannot carry the count of selected kana, so it is added to the fetched copy, to
    // match SelectFirst(20).
    stored.NbKanas = 20;
    Tfrm_config dialog;
    dialog.QuizSettings = received;
    const int result = RunModal(dialog, [&] {
      for (const QString& action : actions.split(u' ', Qt::SkipEmptyParts)) {
        if (action == u"difficile"_s) dialog.RdbDifficile->click();
        if (action == u"libre"_s) dialog.RdbModeLibre->click();
        if (action == u"roukana"_s) dialog.RdbRoukana->click();
      }
      dialog.BtnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.QuizSettings, stored);
  }

  // FormActivate runs once per display: not again when the selection dialog
  // returns, and the close sees the selection changed there at once.
  void selectionDialogFromConfiguration() {
    Tfrm_config dialog;
    dialog.QuizSettings = Block(72, 11, 5, 20, 30, 6);
    BoxSeen seen;
    bool tableShown = false, open = false, focusOnOk = false;
    QString before, after;
    RunModal(dialog, [&] {
      dialog.CbKata->setChecked(true);  // would be undone by a second FormActivate
      // Differs from the block's 5 on purpose: a second activation on return from the table would
      // bring the 5 back and change the snapshot.
      dialog.EdAff->setText(u"4"_s);
      before = Snapshot(dialog);
      ModalWatcher inTable(
          [&](QWidget* w) {
            tableShown = (w == frm_table && frm_table != nullptr);
            w->findChild<QPushButton*>(u"BtnTout"_s)->click();  // all ticked: untick all
            w->findChild<QPushButton*>(u"btn_valid"_s)->click();
          },
          &dialog);
      // Blocks until the selection dialog has closed, with `inTable` acting meanwhile. A QVERIFY
      // that fails in this script returns from the lambda alone, and RunModal then ends the
      // dialog.
      dialog.BtnTable->click();
      QVERIFY(frm_table == nullptr);
      after = Snapshot(dialog);
      focusOnOk = dialog.focusWidget() == dialog.BtnOk;
      seen = TryClose([&] { dialog.BtnOk->click(); });
      open = dialog.isVisible();
    });
    QVERIFY(tableShown);
    QCOMPARE(after, before);
    QVERIFY(focusOnOk);
    QCOMPARE(seen.text, kEmpty);
    QVERIFY(open);
    // The emptied selection is already in the main window's table although the configuration
    // itself was refused.
    QCOMPARE(torakuni::CountSelected(main_->KanaTable), 0);
  }

  // "&Configuration" on the main window: the block goes in and comes back,
  // the file is rewritten whole, and the display is reset.
  void tripFromTheMainWindowWritesTheSettings() {
    SelectFirst(0);
    // Row 1 holds eight kana, which gives the NbKanas of 8 and the eight Table lines expected
    // below.
    for (auto& cell : main_->KanaTable[1]) cell.selected = 1;  // ka ... kyo
    main_->QuizSettings = Block(75, 11, 3, 21, 31, 6);
    Tfrm_config* shown = nullptr;
    QuizSettings received;
    QWidget* modal = nullptr;
    ModalWatcher watcher([&](QWidget* w) {
      modal = w;
      shown = frm_config;
      // Copied before anything is clicked, so it shows the block as the main window handed it
      // over.
      received = frm_config->QuizSettings;
      frm_config->RdbPoliceClair->click();
      frm_config->BtnOk->click();
    });
    main_->BtnConfig->click();
    QVERIFY(watcher.fired());
    QVERIFY(shown != nullptr);
    QCOMPARE(modal, static_cast<QWidget*>(shown));
    QVERIFY(frm_config == nullptr);
    QCOMPARE(received, Block(75, 11, 3, 21, 31, 6));
    QuizSettings expected = Block(75, 11, 3, 20, 31, 6);
    expected.NbKanas = 8;
    QCOMPARE(main_->QuizSettings, expected);

    QFile file(QString::fromStdString(settings_.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Line endings and blank lines are levelled out, but the order of the lines still counts. A
    // key is Table, then two digits of row and two of column from 0: row 1, column 7 gives
    // Table0107.
    QStringList lines = QString::fromUtf8(file.readAll()).remove(u'\r').split(u'\n');
    lines.removeAll(QString());
    const QStringList written = {
        u"[Param]"_s,      u"Alphabet=75"_s,  u"Mode=31"_s,      u"Aff=3"_s,
        u"Niveau=6"_s,     u"Police=20"_s,    u"Sens=11"_s,      u"Table0100=ka"_s,
        u"Table0101=ki"_s, u"Table0102=ku"_s, u"Table0103=ke"_s, u"Table0104=ko"_s,
        u"Table0105=kya"_s, u"Table0106=kyu"_s, u"Table0107=kyo"_s};
    QCOMPARE(lines, written);
  }

  void tripAbandonsARunningQuiz() {
    main_->QuizSettings = Block(72, 11, 5, 20, 30, 6);
    main_->QuizSettings.NbKanas = torakuni::kKanaCount;
    // The block was assigned directly, without passing through the dialog, so the start button is
    // enabled by hand.
    main_->BtnLancer->setEnabled(true);
    main_->BtnLancer->click();
    QVERIFY(main_->LblInfo->text() != QStringLiteral("0/104"));  // a page is shown
    QVERIFY(!main_->Items.empty());
    ModalWatcher watcher([&](QWidget*) { frm_config->BtnOk->click(); });
    main_->BtnConfig->click();
    QVERIFY(watcher.fired());
    // Confirming the dialog unchanged is enough to drop the page: the counter is back at 0 of 104
    // and no item is left.
    QCOMPARE(main_->LblInfo->text(), QStringLiteral("0/104"));
    QVERIFY(main_->Items.empty());
    QVERIFY(!main_->TimExam->isActive());
  }

  void formActivateRunsOnEachDisplay() {
    Tfrm_config dialog;
    dialog.QuizSettings = Block(72, 11, 5, 20, 30, 6);
    // Ends the first display without going through Ok. The same dialog object is then shown again,
    // and the new block must be loaded again.
    RunModal(dialog, [&] { dialog.done(0); });
    dialog.QuizSettings = Block(75, 11, 2, 20, 30, 6);
    QString seen;
    RunModal(dialog, [&] { seen = Snapshot(dialog); });
    // No box is unticked by the block: hiragana stays from the first display.
    QCOMPARE(seen, QStringLiteral("x x - x x - - xd -d x - [2]"));
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  // Comes before any window or dialog is built, since controlsAsBuilt compares the face the
  // dialog's font resolves to.
  torakuni::InstallFontSubstitutions();
  TestConfig test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_config.moc"
