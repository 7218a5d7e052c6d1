// SPDX-License-Identifier: MIT
// The kana selection dialog: boxes and toggles, their captions, and the
// selected flags of the main window's kana table.

#include <QCheckBox>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"

using namespace Qt::StringLiterals;

using torakuni::testing::ModalWatcher;
using torakuni::testing::TempSettings;

namespace {

// Runs the kana selection dialog against a real main window, which is built once for the whole
// class and reached by the dialogs through the global FrmMain. A test sets flags in that window's
// KanaTable, builds a Tfrm_table, then presses toggles or boxes and reads back ticks, captions or
// the stored flags. The flags outlive each dialog, so they are cleared before every test and set
// before the dialog is constructed. The dialog counts rows and columns from 1, KanaTable from 0,
// and the tests convert between the two.
struct Cell {
  int row;  // 1-based, as in the dialog's names
  int col;
};

// Names of every toggle: rows (not 11), columns, blocks and everything.
QStringList ToggleNames() {
  QStringList names;
  for (int row = 1; row <= 16; ++row)
    if (row != 11) names << QStringLiteral("btn_lgn%1").arg(row);
  for (int col = 1; col <= 8; ++col) names << QStringLiteral("btn_col%1").arg(col);
  names << u"BtnBloc1"_s << u"BtnBloc2"_s << u"BtnBloc3"_s << u"BtnBloc4"_s << u"BtnTout"_s;
  return names;
}

QString Caption(const Tfrm_table& dialog, const QString& name) {
  const auto* button = dialog.findChild<QPushButton*>(name);
  return button != nullptr ? button->text() : QStringLiteral("<none>");
}

// Returns null for an unknown name; callers here use the result at once, so they must pass a name
// the dialog has.
QPushButton* Button(const Tfrm_table& dialog, const QString& name) {
  return dialog.findChild<QPushButton*>(name);
}

// Walks the grid row by row, left to right, and skips cells without a box. The fixed order lets a
// test compare the result directly with a written list.
std::vector<Cell> TickedBoxes(const Tfrm_table& dialog) {
  std::vector<Cell> ticked;
  for (int row = 1; row <= 16; ++row)
    for (int col = 1; col <= 8; ++col)
      if (const QCheckBox* box = dialog.FindCheckBox(row, col); box && box->isChecked())
        ticked.push_back({row, col});
  return ticked;
}

// Sits in the same namespace as Cell so that the comparison of two vectors finds it by
// argument-dependent lookup.
bool operator==(const Cell& a, const Cell& b) { return a.row == b.row && a.col == b.col; }

}  // namespace

class TestTable : public QObject {
  Q_OBJECT

 private:
  // Declared before main_ and so destroyed after it: the window is given a path from here and must
  // not outlive it.
  TempSettings settings_;
  std::unique_ptr<TFrmMain> main_;

  // Writes the value only where a kana exists and puts 0 in the empty cells, whatever the value. A
  // test that needs a flag on an empty cell must therefore set it by hand after this call.
  void SetAllFlags(std::uint8_t value) {
    for (auto& row : main_->KanaTable)
      for (auto& cell : row) cell.selected = cell.HasKana() ? value : 0;
  }

 private slots:
  void initTestCase() {
    main_ = std::make_unique<TFrmMain>(settings_.path());
    // None of the dialogs below is handed a window, so this global has to be set before the first
    // one is built.
    FrmMain = main_.get();
  }
  void cleanupTestCase() {
    // Cleared before the window is destroyed, so the global never points at a dead object.
    FrmMain = nullptr;
    main_.reset();
  }
  // Qt Test calls this before each test function and again before each data row, which removes the
  // flags stored by the dialog closed last.
  void init() { SetAllFlags(0); }

  void controlsAsBuilt() {
    Tfrm_table dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("frm_table"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Table des Kanas"));
    QCOMPARE(dialog.size(), QSize(527, 501));
    // "MS Sans Serif" and "MS Mincho" named by the installed faces they are
    // drawn in, so that the first display searches no face.
    QCOMPARE(dialog.font().family(), torakuni::InstalledFamily(QStringLiteral("MS Sans Serif")));
    // family() gives only the name asked for, while QFontInfo gives the face really used; both
    // must agree with the old font name.
    QCOMPARE(QFontInfo(dialog.font()).family(),
             QFontInfo(QFont(QStringLiteral("MS Sans Serif"), 8)).family());
    QFont mincho(QStringLiteral("MS Mincho"));
    mincho.setPixelSize(12);
    // 16 rows of 8 make 128 cells, of which 24 have no kana. The same 104 is the sum of the four
    // blocks tested below: 46 + 21 + 25 + 12.
    QCOMPARE(dialog.findChildren<QCheckBox*>().size(), 104);

    // Every filled cell has its box, captioned and placed on the grid; the
    // empty cells have none.
    const int lefts[] = {64, 120, 176, 232, 288, 352, 408, 464};
    for (int row = 1; row <= 16; ++row) {
      // Rows stand 24 pixels apart, but row 12 starts a new block: row 11 is at 280 and row 12 at
      // 312, a step of 32. Columns have a like break between 5 and 6, where the step is 64 instead
      // of 56.
      const int top = row <= 11 ? 40 + 24 * (row - 1) : 312 + 24 * (row - 12);
      for (int col = 1; col <= 8; ++col) {
        // SelectionCaption counts from 0 and FindCheckBox from 1, hence the subtraction. An empty
        // caption marks a cell without kana.
        const std::string caption = torakuni::SelectionCaption(row - 1, col - 1);
        QCheckBox* box = dialog.FindCheckBox(row, col);
        if (caption.empty()) {
          QVERIFY2(box == nullptr, qPrintable(QStringLiteral("cb%1_%2").arg(row).arg(col)));
          continue;
        }
        QVERIFY(box != nullptr);
        QCOMPARE(box->objectName(), QStringLiteral("cb%1_%2").arg(row).arg(col));
        QCOMPARE(box->text(), QString::fromStdString(caption));
        QCOMPARE(box->geometry(), QRect(lefts[col - 1], top, 49, 17));
        QCOMPARE(box->font().family(), torakuni::InstalledFamily(QStringLiteral("MS Mincho")));
        QCOMPARE(QFontInfo(box->font()).family(), QFontInfo(mincho).family());
        QCOMPARE(box->font().pixelSize(), 12);
        QVERIFY(!box->isChecked());
      }
    }
    QCOMPARE(dialog.FindCheckBox(10, 5)->text(), QStringLiteral("(w)o"));
    QCOMPARE(dialog.FindCheckBox(14, 2)->text(), QStringLiteral("di/ji"));
    QCOMPARE(dialog.FindCheckBox(14, 3)->text(), QStringLiteral("du/zu"));
    // One step beyond each edge of the grid; the lookup must answer null for these.
    for (const auto& [row, col] : {std::pair{0, 1}, std::pair{17, 1}, std::pair{1, 0}, std::pair{1, 9}})
      QVERIFY(dialog.FindCheckBox(row, col) == nullptr);

    // Toggles by name, with the class test; row 11 has none.
    QVERIFY(dialog.FindToggleButton(11, true) == nullptr);
    // The second argument chooses rows (true) or columns (false), so 9 is out of range for columns
    // though it is a valid row.
    QVERIFY(dialog.FindToggleButton(17, true) == nullptr);
    QVERIFY(dialog.FindToggleButton(9, false) == nullptr);
    QVERIFY(dialog.FindToggleButton(0, false) == nullptr);
    for (int n = 1; n <= 16; ++n) {
      // The test for null lets row 11 pass.
      if (QPushButton* toggle = dialog.FindToggleButton(n, true))
        QCOMPARE(toggle->objectName(), QStringLiteral("btn_lgn%1").arg(n));
    }
    QCOMPARE(dialog.FindToggleButton(12, true)->geometry(), QRect(8, 312, 41, 17));
    QCOMPARE(dialog.FindToggleButton(12, true)->text(), QStringLiteral("Lgn 12"));
    QCOMPARE(dialog.FindToggleButton(6, false)->geometry(), QRect(360, 8, 33, 17));
    QCOMPARE(dialog.FindToggleButton(5, false)->geometry(), QRect(288, 8, 33, 17));
    QCOMPARE(Button(dialog, u"BtnTout"_s)->geometry(), QRect(8, 8, 43, 25));
    QCOMPARE(Button(dialog, u"BtnBloc4"_s)->geometry(), QRect(416, 432, 33, 25));
    QPushButton* valid = Button(dialog, u"btn_valid"_s);
    QCOMPARE(valid->text(), QStringLiteral("&Fermer"));
    QVERIFY(valid->isDefault());
    QCOMPARE(valid->geometry(), QRect(219, 472, 89, 25));
    QCOMPARE(dialog.findChild<QFrame*>(u"Bevel3"_s)->frameShadow(), QFrame::Sunken);
    // The frame encloses columns 6 to 8: it spans x 344 to 521, while their boxes run from 352 to
    // 464 + 49 = 513.
    QCOMPARE(dialog.findChild<QFrame*>(u"Bevel1"_s)->geometry(), QRect(344, 32, 177, 433));
    QCOMPARE(dialog.findChild<QFrame*>(u"Bevel2"_s)->frameShadow(), QFrame::Raised);
  }

  // The flags shown, the captions they give, and BtnTout acting on them.
  void allAndNothing_data() {
    QTest::addColumn<bool>("allSet");
    QTest::newRow("all set") << true;
    QTest::newRow("none set") << false;
  }
  void allAndNothing() {
    QFETCH(bool, allSet);
    SetAllFlags(allSet ? 1 : 0);
    Tfrm_table dialog;
    dialog.show();
    QCOMPARE(TickedBoxes(dialog).size(), allSet ? size_t{104} : size_t{0});
    // A caption names what a press will do, not the present state: "Off" when the group has a
    // tick, "On" when it has none.
    const QString before = allSet ? u"Off"_s : u"On"_s;
    for (const QString& name : ToggleNames()) QCOMPARE(Caption(dialog, name), before);

    Button(dialog, u"BtnTout"_s)->click();
    QCOMPARE(TickedBoxes(dialog).size(), allSet ? size_t{0} : size_t{104});
    const QString after = allSet ? u"On"_s : u"Off"_s;
    for (const QString& name : ToggleNames()) QCOMPARE(Caption(dialog, name), after);
    dialog.done(0);
  }

  void onlyNTicked() {
    // Zero-based [10][0] is row 11, column 1: "n".
    main_->KanaTable[10][0].selected = 1;
    Tfrm_table dialog;
    dialog.show();
    // One tick is enough to turn a caption to "Off". "n" belongs to column 1, to block 1 and to
    // the whole table, and its own row has no toggle, so exactly three captions change.
    const QStringList off = {u"btn_col1"_s, u"BtnBloc1"_s, u"BtnTout"_s};
    for (const QString& name : ToggleNames())
      QCOMPARE(Caption(dialog, name), off.contains(name) ? u"Off"_s : u"On"_s);
    dialog.done(0);
  }

  // A toggle showing "On" ticks exactly its group.
  void toggleTicksItsGroup_data() {
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<int>("lastCol");
    // The columns after the name are the number of boxes in the group, then its first and last row
    // and first and last column, 1-based and inclusive.
    QTest::newRow("row 8: ya yu yo") << "btn_lgn8" << 3 << 8 << 8 << 1 << 8;
    QTest::newRow("row 16") << "btn_lgn16" << 8 << 16 << 16 << 1 << 8;
    QTest::newRow("column 1 with n") << "btn_col1" << 16 << 1 << 16 << 1 << 1;
    QTest::newRow("column 6") << "btn_col6" << 11 << 1 << 16 << 6 << 6;
    // Eight full rows give 40, the ya row 3, and wa, (w)o and n the last 3.
    QTest::newRow("block 1") << "BtnBloc1" << 46 << 1 << 11 << 1 << 5;
    // Seven rows of three: rows 1 and 8 have no kana in columns 6 to 8.
    QTest::newRow("block 2") << "BtnBloc2" << 21 << 1 << 9 << 6 << 8;
    QTest::newRow("block 3") << "BtnBloc3" << 25 << 12 << 16 << 1 << 5;
    QTest::newRow("block 4") << "BtnBloc4" << 12 << 12 << 16 << 6 << 8;
  }
  void toggleTicksItsGroup() {
    QFETCH(QString, toggle);
    QFETCH(int, expected);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, firstCol);
    QFETCH(int, lastCol);
    Tfrm_table dialog;
    dialog.show();
    QCOMPARE(Caption(dialog, toggle), QStringLiteral("On"));
    // Puts the focus elsewhere first, since click() moves none by itself; the check at the end
    // then shows that the toggle sent it to "Fermer".
    dialog.FindCheckBox(1, 1)->setFocus();
    Button(dialog, toggle)->click();
    const std::vector<Cell> ticked = TickedBoxes(dialog);
    // The count and the bounds work together: as many ticks as the group has boxes, and none
    // outside it, means exactly the group.
    QCOMPARE(static_cast<int>(ticked.size()), expected);
    for (const Cell& cell : ticked) {
      QVERIFY(cell.row >= firstRow && cell.row <= lastRow);
      QVERIFY(cell.col >= firstCol && cell.col <= lastCol);
    }
    QCOMPARE(Caption(dialog, toggle), QStringLiteral("Off"));
    QCOMPARE(Caption(dialog, u"BtnTout"_s), QStringLiteral("Off"));
    QCOMPARE(dialog.focusWidget(), Button(dialog, u"btn_valid"_s));
    dialog.done(0);
  }

  void rowThreeKanaAreYaYuYo() {
    Tfrm_table dialog;
    dialog.show();
    Button(dialog, u"btn_lgn8"_s)->click();
    // Columns 2 and 4 of this row have no kana, and so no box to tick.
    const std::vector<Cell> expected = {{8, 1}, {8, 3}, {8, 5}};
    QVERIFY(TickedBoxes(dialog) == expected);
    QCOMPARE(dialog.FindCheckBox(8, 3)->text(), QStringLiteral("yu"));
    dialog.done(0);
  }

  void partlyTickedRowUnticks() {
    main_->KanaTable[1][0].selected = 1;  // "ka" only
    main_->KanaTable[2][2].selected = 1;  // "su", another row
    Tfrm_table dialog;
    dialog.show();
    // "ka" alone makes the row show "Off", so the press clears the row instead of filling it.
    QCOMPARE(Caption(dialog, u"btn_lgn2"_s), QStringLiteral("Off"));
    Button(dialog, u"btn_lgn2"_s)->click();
    // "su", zero-based [2][2], is in row 3 and survives. Column 3 therefore still shows "Off",
    // while column 1 has lost its only tick and returns to "On".
    const std::vector<Cell> expected = {{3, 3}};
    QVERIFY(TickedBoxes(dialog) == expected);
    QCOMPARE(Caption(dialog, u"btn_lgn2"_s), QStringLiteral("On"));
    QCOMPARE(Caption(dialog, u"btn_col1"_s), QStringLiteral("On"));
    QCOMPARE(Caption(dialog, u"btn_col3"_s), QStringLiteral("Off"));
    dialog.done(0);
  }

  // A tick by hand leaves the captions as they were; a press acts on the
  // caption shown.
  void staleCaptionDecides() {
    Tfrm_table dialog;
    dialog.show();
    dialog.FindCheckBox(1, 1)->click();
    for (const QString& name : {u"btn_lgn1"_s, u"btn_col1"_s, u"BtnBloc1"_s, u"BtnTout"_s})
      QCOMPARE(Caption(dialog, name), QStringLiteral("On"));
    // The caption still says "On" although one box is ticked, so the press ticks the rest of the
    // row. Row 1 has five kana, hence 5, and only now are the captions worked out again.
    Button(dialog, u"btn_lgn1"_s)->click();
    QCOMPARE(TickedBoxes(dialog).size(), size_t{5});
    for (const QString& name : {u"btn_lgn1"_s, u"btn_col1"_s, u"BtnBloc1"_s, u"BtnTout"_s})
      QCOMPARE(Caption(dialog, name), QStringLiteral("Off"));
    dialog.done(0);
  }

  // Every way of closing stores the boxes into the flags, the same way.
  void everyCloseStores_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Fermer") << "button";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("close()") << "close";
    QTest::newRow("close box") << "window";
    QTest::newRow("Escape") << "escape";
  }
  void everyCloseStores() {
    QFETCH(QString, how);
    SetAllFlags(1);
    main_->KanaTable[0][6].selected = 1;  // an empty cell named by a hand-edited file
    Tfrm_table dialog;
    bool stillOpen = true;
    // Must exist before exec(), which blocks: the steps inside run while the dialog is open.
    ModalWatcher watcher([&](QWidget*) {
      // With all boxes ticked this shows "Off" and clears them, which turns row 2 to "On" so that
      // the next press fills it. The order matters, as a press follows the caption.
      Button(dialog, u"BtnTout"_s)->click();       // untick everything
      Button(dialog, u"btn_lgn2"_s)->click();      // then tick row 2
      dialog.FindCheckBox(16, 8)->click();      // and "pyo" by hand
      if (how == u"button"_s) Button(dialog, u"btn_valid"_s)->click();
      else if (how == u"enter"_s) QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
      else if (how == u"close"_s) dialog.close();
      else if (how == u"window"_s) dialog.windowHandle()->close();
      else QTest::keyClick(&dialog, Qt::Key_Escape);
      // Noted before the fallback below, which closes a dialog that ignored the gesture so that
      // exec() returns and the test fails instead of hanging.
      stillOpen = dialog.isVisible();
      if (stillOpen) dialog.done(-1);
    });
    dialog.exec();
    QVERIFY(watcher.fired());
    QVERIFY(!stillOpen);
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 8; ++c) {
        const auto& cell = torakuni::CellAt(main_->KanaTable, r, c);
        // Expects row 2, zero-based 1, and "pyo" at [15][7]; all other kana must have lost the
        // flag they began with.
        int expected = cell.HasKana() ? ((r == 1 || (r == 15 && c == 7)) ? 1 : 0) : 0;
        if (r == 0 && c == 6) expected = 1;  // never touched
        QCOMPARE(static_cast<int>(cell.selected), expected);
      }
    }
  }

  void emptyCellFlagNeverTouched() {
    main_->KanaTable[9][2].selected = 1;  // row "wa", no box
    Tfrm_table dialog;
    dialog.show();
    // A flag on a cell without a box does not count for the captions.
    QCOMPARE(Caption(dialog, u"btn_lgn10"_s), QStringLiteral("On"));
    // The first press ticks every box and the second unticks them all, so closing stores 0 for
    // each kana, and the one flag left is that of the empty cell.
    Button(dialog, u"BtnTout"_s)->click();
    Button(dialog, u"BtnTout"_s)->click();
    dialog.close();
    QCOMPARE(static_cast<int>(main_->KanaTable[9][2].selected), 1);
    QCOMPARE(torakuni::CountSelected(main_->KanaTable), 1);
  }
};

int main(int argc, char** argv) {
  // Created before any widget or font, and declared before the test object so that it is destroyed
  // after it.
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  TestTable test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_table.moc"
