// SPDX-License-Identifier: MIT
#include "forms/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/kana_table.h"
#include "core/memory_model.h"
#include "forms/progress.h"
#include "forms/record_look.h"
#include "forms/speech.h"
#include "forms/table_presets.h"
#include "forms/uMain.h"
#include "forms/writing.h"
#include "platform/dialogs.h"
#include "platform/fixed_window.h"
#include "platform/fonts.h"

// Lets the learner tick the kana to practise in a grid of check boxes, which works on a copy of
// the main window's selection flags. Showing the dialog loads the flags into the boxes and tints
// them from the learner's record; any close writes the ticks back, so there is no way to cancel.
// In between, group toggles and presets change the boxes alone, and one snapshot lets the last
// preset be undone. The record is held as it was at the last refresh, and presets choose from that
// same copy, so colours and presets agree. Rows and columns count from 1 in the boxes and their
// names, but from 0 in the kana table, the record and the speech unit.
Tfrm_table* frm_table = nullptr;

namespace {

constexpr int kClientWidth = 527;
constexpr int kClientHeight = 501;
constexpr int kBoxWidth = 49;
constexpr int kBoxHeight = 17;
constexpr int kBoxFontPixels = 12;
constexpr int kLastUpperRow = 11;    // rows 1-11 above the gap, 12-16 below
constexpr int kLastVowelColumn = 5;  // columns 1-5 left of the gap, 6-8 right
constexpr int kLastBlock2Row = 9;
constexpr int kNoToggleRow = 11;  // the row of "n" alone has no row button

// The bottom line: one height, one width, one top.
constexpr int kLineTop = 472;
// Each left edge in the bottom line must leave this width free: "&Fermer" at 219 ends at 308, 18
// pixels before "&Progrès" at 326.
constexpr int kLineButtonWidth = 89;
constexpr int kLineButtonHeight = 25;
// Under the row toggles, left of the lower frame.
constexpr QRect kUndoPlace(8, 440, 41, 25);
// The writing window's button, in the cells of the だ row's combinations (no
// kana there), between the ざ row's boxes (ends at 353) and the ば row's
// (starts at 384).
constexpr QRect kWritingPlace(372, 357, 121, 25);

// These captions are state as well as text: ToggleGroup compares a button's text with kOn to
// decide whether to tick or untick, so a toggle must never show another wording of "On".
const QString kOn = QStringLiteral("On");
const QString kOff = QStringLiteral("Off");

// Left edge of the boxes of a 1-based column; 8 pixels separate columns 5 and 6.
int BoxLeft(int col) {
  // Column 5 starts at 64 + 56 * 4 = 288 and column 6 at 352, a step of 64 instead of 56.
  return col <= kLastVowelColumn ? 64 + 56 * (col - 1) : 352 + 56 * (col - 6);
}

// Top edge of the boxes of a 1-based row; 8 pixels separate rows 11 and 12.
int BoxTop(int row) { return row <= kLastUpperRow ? 40 + 24 * (row - 1) : 312 + 24 * (row - 12); }

bool InBlock1(int row, int col) { return row <= kLastUpperRow && col <= kLastVowelColumn; }
// This block stops at row 9 while block 1 goes on to row 11, so a cell at row 10, column 6 belongs
// to no block: only its row, its column and the whole-table toggle reach it.
bool InBlock2(int row, int col) { return row <= kLastBlock2Row && col > kLastVowelColumn; }
bool InBlock3(int row, int col) { return row > kLastUpperRow && col <= kLastVowelColumn; }
bool InBlock4(int row, int col) { return row > kLastUpperRow && col > kLastVowelColumn; }

// The name is read back with "cb%d_%d" by eventFilter here and by the speech unit's listener, so
// the format must change in all three places together. Row 3, column 2 gives "cb3_2".
QString BoxName(int row, int col) { return QStringLiteral("cb%1_%2").arg(row).arg(col); }

void AddBevel(QWidget* parent, const char* name, QFrame::Shadow shadow, const QRect& place) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(QString::fromLatin1(name));
  bevel->setFrameShape(QFrame::Panel);
  bevel->setFrameShadow(shadow);
  bevel->setGeometry(place);
  // Without this a bevel would take the clicks that fall between the boxes instead of leaving them
  // to the dialog.
  bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// One button of the bottom line.
struct LineButton {
  const char* name;
  QString caption;
  int left;
  QString toolTip;
};

// The bottom line, left to right: "&Fermer" and "&Progrès" at their places,
// the presets at theirs.
std::vector<LineButton> BottomLine() {
  std::vector<LineButton> line{
      {"btn_valid", QStringLiteral("&Fermer"), 219, QString()},
      {"BtnProgres", QStringLiteral("&Progrès"), 326,
       QStringLiteral("Montre vos progrès : examens, kanas, calendrier des séances et totaux "
                      "(aussi par %1 dans la fenêtre principale quand aucun quiz n'est en cours)")
           .arg(QString::fromLatin1(torakuni::kProgressShortcut))}};
  for (const torakuni::SelectionPreset& preset : torakuni::SelectionPresets())
    line.push_back({preset.name, QString::fromUtf8(preset.caption), preset.left,
                    QString::fromUtf8(preset.toolTip) + torakuni::UndoPresetHint()});
  // BuildBottomLine chains the tab order in this sequence, so sorting by left edge makes Tab
  // follow the screen. A preset placed at 10 thus comes before "&Fermer" at 219, although it was
  // added after it.
  std::sort(line.begin(), line.end(),
            [](const LineButton& a, const LineButton& b) { return a.left < b.left; });
  return line;
}

// Called again for the same box at each ShowRecord, so it must also undo an earlier tint. The
// tooltip is set in both cases, the colour only when the record gives a recent accuracy for the
// cell.
void Tint(QCheckBox* box, torakuni::GridCell cell, const torakuni::AlphabetHistories& histories,
          std::int32_t alphabet, torakuni::LocalDayNumber today, bool reading) {
  box->setToolTip(torakuni::KanaToolTip(cell, histories, alphabet, today, reading) +
                  QStringLiteral("\n\n") + QString::fromUtf8(torakuni::speech::kHearKanaHint) +
                  QStringLiteral(" (« Prononcer les kanas » coché)."));
  const auto accuracy = torakuni::RecentAccuracyFor(histories, alphabet, cell);
  if (!accuracy) {
    box->setAutoFillBackground(false);
    box->setPalette(QPalette());
    return;
  }
  QPalette palette = box->palette();
  // The tint is worked out from the parent's palette, because the box's own may still carry the
  // colour of an earlier call and would no longer be a neutral base.
  palette.setColor(box->backgroundRole(),
                   torakuni::RecordTint(*accuracy, box->parentWidget()->palette()));
  box->setPalette(palette);
  // The palette alone shows nothing: the box paints its background only when this is on.
  box->setAutoFillBackground(true);
}

}  // namespace

// Without a record given, the dialog works with an empty door and covers both alphabets.
Tfrm_table::Tfrm_table(QWidget* parent)
    : Tfrm_table(torakuni::RecordDoor(), torakuni::kBothAlphabets, parent) {}

Tfrm_table::Tfrm_table(torakuni::RecordDoor door, std::int32_t alphabet, QWidget* parent)
    : KeyboardWindow<QDialog>(parent, torakuni::kFixedDialogFlags),
      door_(std::move(door)),
      alphabet_(alphabet) {
  setObjectName(QStringLiteral("frm_table"));
  setWindowTitle(QStringLiteral("Table des Kanas"));
  // Installed faces, as the main window's: nothing is searched for at the
  // first display.
  setFont(torakuni::SansSerifFont(8));
  setFixedSize(kClientWidth, kClientHeight);
  BuildControls();
  BuildBottomLine();
  // Must follow BuildControls, since the speech unit searches the dialog for boxes that already
  // exist. Its filter is installed after the dialog's own, so Qt lets it see a box's events first.
  torakuni::speech::LetGridSpeak(*this);
  torakuni::CentreOnScreen(this);
}

namespace {

// Shared by the boxes and the warming, so that the glyphs prepared in advance are in the very font
// and size drawn later.
QFont BoxFont() {
  QFont font(torakuni::InstalledFamily(QStringLiteral("MS Mincho")));
  font.setPixelSize(kBoxFontPixels);
  return font;
}

// The captions of one step of the warming: the boxes', then the buttons'.
QStringList CaptionsToWarm(int step) {
  QStringList captions;
  if (step == 0) {
    for (int row = 0; row < torakuni::kRows; ++row)
      for (int col = 0; col < torakuni::kCols; ++col)
        captions << QString::fromStdString(torakuni::SelectionCaption(row, col));
  } else if (step == 1) {
    // The buttons' captions, and the letters of any other.
    captions << kOn << kOff << QStringLiteral("None") << QStringLiteral("Fermer")
             << QStringLiteral("Erreurs")
             << QStringLiteral("abcdefghijklmnopqrstuvwxyzàâçéèêëîïôùû")
             << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // One loop serves both kinds of caption because the grid has fewer columns than rows; the
    // "Col" captions beyond the last column cost only a little extra warming.
    for (int n = 1; n <= torakuni::kRows; ++n)
      captions << QStringLiteral("Lgn %1").arg(n) << QStringLiteral("Col %1").arg(n);
  }
  return captions;
}

}  // namespace

// Each step queues the next through a zero timer, so the event loop can serve clicks and painting
// between them. The order is box glyphs (0), button glyphs (1), icon (2). Deleting the context
// ends the chain, because Qt then drops the pending timer.
void Tfrm_table::WarmStep(QObject* context, int step) {
  if (step == 2) {  // the last: the undo button's icon
    UndoIcon();
    return;
  }
  torakuni::WarmGlyphs(step == 0 ? BoxFont() : torakuni::SansSerifFont(8), CaptionsToWarm(step));
  QTimer::singleShot(0, context, [context, step] { WarmStep(context, step + 1); });
}

void Tfrm_table::WarmFacesWhenIdle(QObject* context) {
  static bool started = false;
  if (started) return;
  // Set before the work is done, so a second call never starts a parallel chain, and a chain cut
  // short by the loss of its context isn't taken up again.
  started = true;
  QTimer::singleShot(0, context, [context] { WarmStep(context, 0); });
}

void Tfrm_table::BuildControls() {
  // The bevels first, so that they lie under the boxes and buttons.
  AddBevel(this, "Bevel3", QFrame::Sunken, QRect(56, 32, 289, 273));
  // Neighbouring bevels overlap by one pixel: Bevel3 ends at 56 + 289 = 345 and this one starts at
  // 344; downwards it ends at 32 + 273 = 305 and Bevel2 starts at 304. Move them together or a gap
  // appears.
  AddBevel(this, "Bevel1", QFrame::Raised, QRect(344, 32, 177, 433));
  AddBevel(this, "Bevel2", QFrame::Raised, QRect(56, 304, 465, 161));

  const QFont boxFont = BoxFont();
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      const std::string caption = torakuni::SelectionCaption(row - 1, col - 1);
      if (caption.empty()) continue;  // an empty cell has no box
      auto* box = new QCheckBox(QString::fromStdString(caption), this);
      box->setObjectName(BoxName(row, col));
      box->setFont(boxFont);
      box->setGeometry(BoxLeft(col), BoxTop(row), kBoxWidth, kBoxHeight);
      // Cells skipped above get no entry here, which is why the users of FindCheckBox test for
      // null.
      boxes_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = box;
      // Lets eventFilter see the arrow keys before the check box does.
      box->installEventFilter(this);
    }
  }

  for (int row = 1; row <= torakuni::kRows; ++row) {
    if (row == kNoToggleRow) continue;
    const QByteArray name = "btn_lgn" + QByteArray::number(row);
    QPushButton* button =
        AddButton(name.constData(), QStringLiteral("Lgn %1").arg(row), 8, BoxTop(row), 41, 17);
    connect(button, &QPushButton::clicked, this, [this, row] { ToggleRow(row); });
    rowToggles_[static_cast<std::size_t>(row - 1)] = button;
  }
  for (int col = 1; col <= torakuni::kCols; ++col) {
    const QByteArray name = "btn_col" + QByteArray::number(col);
    // The buttons are 33 wide and the boxes 49, so the 8 added right of the gap centres them: (49
    // - 33) / 2 = 8. Column 6 gets 360, while column 1 keeps the boxes' own left edge, 64.
    const int left = BoxLeft(col) + (col > kLastVowelColumn ? 8 : 0);
    QPushButton* button =
        AddButton(name.constData(), QStringLiteral("Col %1").arg(col), left, 8, 33, 17);
    connect(button, &QPushButton::clicked, this, [this, col] { ToggleColumn(col); });
    columnToggles_[static_cast<std::size_t>(col - 1)] = button;
  }

  // The captions given to these five are provisional; RefreshToggleCaptions sets them from the
  // ticks when the dialog is shown.
  BtnBloc1 = AddButton("BtnBloc1", kOff, 184, 264, 33, 25);
  BtnBloc2 = AddButton("BtnBloc2", kOff, 416, 264, 33, 25);
  BtnBloc3 = AddButton("BtnBloc3", kOff, 184, 432, 33, 25);
  BtnBloc4 = AddButton("BtnBloc4", kOff, 416, 432, 33, 25);
  BtnTout = AddButton("BtnTout", QStringLiteral("None"), 8, 8, 43, 25);
  connect(BtnBloc1, &QPushButton::clicked, this, &Tfrm_table::BtnBloc1Click);
  connect(BtnBloc2, &QPushButton::clicked, this, &Tfrm_table::BtnBloc2Click);
  connect(BtnBloc3, &QPushButton::clicked, this, &Tfrm_table::BtnBloc3Click);
  connect(BtnBloc4, &QPushButton::clicked, this, &Tfrm_table::BtnBloc4Click);
  connect(BtnTout, &QPushButton::clicked, this, &Tfrm_table::BtnToutClick);

  // The last row toggle ends at 408 + 17 = 425, which leaves 15 pixels above this button at 440.
  BtnAnnuler = AddButton("BtnAnnuler", QString(), kUndoPlace.left(), kUndoPlace.top(),
                         kUndoPlace.width(), kUndoPlace.height());
  BtnAnnuler->setIcon(UndoIcon());
  BtnAnnuler->setAccessibleName(QStringLiteral("Annuler"));
  BtnAnnuler->setToolTip(
      QStringLiteral("Annuler : rétablit la sélection d'avant le dernier "
                     "bouton Erreurs, Réviser ou Sosies (Ctrl+Z)"));
  BtnAnnuler->setEnabled(false);
  connect(BtnAnnuler, &QPushButton::clicked, this, &Tfrm_table::UndoPreset);
  BtnEcrire = AddButton("BtnEcrire", QStringLiteral("É&crire"), kWritingPlace.left(), kWritingPlace.top(),
                        kWritingPlace.width(), kWritingPlace.height());
  BtnEcrire->setToolTip(
      QStringLiteral("Écrire à la main les kanas cochés, dans l'alphabet choisi "
                     "(aussi par %1 dans la fenêtre principale quand aucun quiz n'attend de réponse)")
          .arg(QString::fromLatin1(torakuni::kWritingShortcut)));
  connect(BtnEcrire, &QPushButton::clicked, this, &Tfrm_table::BtnEcrireClick);
  // The shortcut works apart from the button and stays active while the button is disabled, so
  // UndoPreset itself has to check that there is something to undo.
  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, this, &Tfrm_table::UndoPreset);
}

void Tfrm_table::BuildBottomLine() {
  QPushButton* previous = nullptr;
  for (const LineButton& spec : BottomLine()) {
    QPushButton* button = AddButton(spec.name, spec.caption, spec.left, kLineTop,
                                    kLineButtonWidth, kLineButtonHeight);
    if (!spec.toolTip.isEmpty()) button->setToolTip(spec.toolTip);
    if (previous != nullptr) setTabOrder(previous, button);
    previous = button;
  }
  // The buttons are created in a loop from the line's table, so they are fetched again by object
  // name. A name that differs from the table's gives null, and the calls on btn_valid below would
  // then crash.
  const auto named = [this](const char* name) {
    return findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  };
  btn_valid = named("btn_valid");
  btn_valid->setDefault(true);
  connect(btn_valid, &QPushButton::clicked, this, &Tfrm_table::btn_validClick);
  BtnProgres = named("BtnProgres");
  connect(BtnProgres, &QPushButton::clicked, this, &Tfrm_table::BtnProgresClick);
  BtnErreurs = named("BtnErreurs");
  BtnReviser = named("BtnReviser");
  BtnSosies = named("BtnSosies");
  for (const torakuni::SelectionPreset& preset : torakuni::SelectionPresets()) {
    // The lambda keeps this bare pointer, not a copy of the text, so the characters must outlive
    // the dialog. The list returned by SelectionPresets may go at the end of the loop.
    const char* name = preset.name;
    connect(named(name), &QPushButton::clicked, this, [this, name] { ApplyPresetNamed(name); });
  }
}

// Held through a pointer that is never deleted, so no icon is destroyed at exit after QApplication
// has gone. The first call needs a running QApplication, as it asks for the style.
const QIcon& Tfrm_table::UndoIcon() {
  // The desktop theme's, else the style's arrow; kept for the whole run.
  static const QIcon* const icon = new QIcon(QIcon::fromTheme(
      QStringLiteral("edit-undo"), QApplication::style()->standardIcon(QStyle::SP_ArrowBack)));
  return *icon;
}

QPushButton* Tfrm_table::AddButton(const char* name, const QString& caption, int left, int top,
                                   int width, int height) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, width, height);
  // Enter on a focused button presses it; elsewhere it presses "&Fermer".
  button->setAutoDefault(true);
  return button;
}

// Takes positions counted from 1 and returns null both outside the grid and for a cell without a
// box, so callers can walk the whole grid without knowing its holes.
QCheckBox* Tfrm_table::FindCheckBox(int row, int col) const {
  if (row < 1 || row > torakuni::kRows || col < 1 || col > torakuni::kCols) return nullptr;
  return boxes_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

// Null for the row that has no toggle as well as for a number out of range; the limit depends on
// whether a row or a column is asked for.
QPushButton* Tfrm_table::FindToggleButton(int n, bool row) const {
  if (n < 1 || n > (row ? torakuni::kRows : torakuni::kCols)) return nullptr;
  return row ? rowToggles_[static_cast<std::size_t>(n - 1)]
             : columnToggles_[static_cast<std::size_t>(n - 1)];
}

// Flags into the boxes, before the dialog is on screen.
void Tfrm_table::FormShow() {
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      QCheckBox* box = FindCheckBox(row, col);
      if (box == nullptr) continue;
      // With no main window there are no flags to read, and all boxes start unticked.
      const bool selected = FrmMain != nullptr &&
                            torakuni::CellAt(FrmMain->KanaTable, row - 1, col - 1).selected != 0;
      box->setChecked(selected);
    }
  }
  // Comes after the loop because the captions are derived from the ticks.
  RefreshToggleCaptions();
  ShowRecord();
}

// Every toggle shows "Off" when a box of its group is ticked, "On" otherwise.
void Tfrm_table::RefreshToggleCaptions() {
  // All toggles go back to "On" first and the ticked boxes then switch theirs to "Off". Without
  // this reset a group whose last tick has gone would stay on "Off".
  for (QPushButton* button : {BtnBloc1, BtnBloc2, BtnBloc3, BtnBloc4, BtnTout})
    button->setText(kOn);
  for (int row = 1; row <= torakuni::kRows; ++row)
    if (QPushButton* button = FindToggleButton(row, true)) button->setText(kOn);
  for (int col = 1; col <= torakuni::kCols; ++col)
    if (QPushButton* button = FindToggleButton(col, false)) button->setText(kOn);

  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      const QCheckBox* box = FindCheckBox(row, col);
      if (box == nullptr || !box->isChecked()) continue;
      // One tick is enough: a row with one box ticked out of five shows "Off", so the next click
      // clears the row and the one after fills it.
      if (QPushButton* button = FindToggleButton(row, true)) button->setText(kOff);
      if (QPushButton* button = FindToggleButton(col, false)) button->setText(kOff);
      BtnTout->setText(kOff);
      if (InBlock1(row, col)) BtnBloc1->setText(kOff);
      if (InBlock2(row, col)) BtnBloc2->setText(kOff);
      if (InBlock3(row, col)) BtnBloc3->setText(kOff);
      if (InBlock4(row, col)) BtnBloc4->setText(kOff);
    }
  }
  // Every refresh ends with the focus on "&Fermer", so after a toggle, a preset or an undo, Enter
  // closes the dialog.
  btn_valid->setFocus();
}

void Tfrm_table::ToggleGroup(const QPushButton* toggle, const Group& group) {
  // The caption as shown decides, even when ticks made by hand left it stale.
  const bool tick = toggle != nullptr && toggle->text() == kOn;
  // The decision is taken once, before any box changes, and applied to the whole group, so a mixed
  // group becomes uniform. A null toggle unticks.
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      if (!group(row, col)) continue;
      if (QCheckBox* box = FindCheckBox(row, col)) box->setChecked(tick);
    }
  }
  // Refreshes all captions, not just this toggle's, since ticking a row also changes what its
  // columns, blocks and the whole-table button must show.
  RefreshToggleCaptions();
}

void Tfrm_table::ToggleRow(int row) {
  ToggleGroup(FindToggleButton(row, true), [row](int r, int) { return r == row; });
}

void Tfrm_table::ToggleColumn(int col) {
  ToggleGroup(FindToggleButton(col, false), [col](int, int c) { return c == col; });
}

// The block tests serve directly as the group's predicate, the same ones RefreshToggleCaptions
// uses, so a button and its caption cover the same cells.
void Tfrm_table::BtnBloc1Click() { ToggleGroup(BtnBloc1, InBlock1); }
void Tfrm_table::BtnBloc2Click() { ToggleGroup(BtnBloc2, InBlock2); }
void Tfrm_table::BtnBloc3Click() { ToggleGroup(BtnBloc3, InBlock3); }
void Tfrm_table::BtnBloc4Click() { ToggleGroup(BtnBloc4, InBlock4); }
void Tfrm_table::BtnToutClick() {
  ToggleGroup(BtnTout, [](int, int) { return true; });
}

void Tfrm_table::btn_validClick() {
  // close() leads to closeEvent, which stores the same ticks once more; the second pass changes
  // nothing.
  StoreBoxes();
  close();
}

// The boxes into the main window's flags; cells without a box keep theirs.
void Tfrm_table::StoreBoxes() const {
  if (FrmMain == nullptr) return;
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      // The main window's flags are 0 or 1 and count cells from 0, hence the conversion and the
      // two subtractions.
      if (const QCheckBox* box = FindCheckBox(row, col))
        torakuni::CellAt(FrmMain->KanaTable, row - 1, col - 1).selected = box->isChecked() ? 1 : 0;
    }
  }
}

void Tfrm_table::ShowRecord() {
  // These three are kept as members because the presets use them later. A preset thus picks from
  // what the colours show, even if the record has moved on since.
  reading_ = door_.Reading();
  histories_ = door_.Histories();
  today_ = door_.Today();
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      if (QCheckBox* box = FindCheckBox(row, col))
        Tint(box, torakuni::GridCell{row - 1, col - 1}, histories_, alphabet_, today_, reading_);
    }
  }
  // ShowRecord can run several times while the past is still being read, for instance after the
  // writing window closes; the flag keeps it to one pending callback.
  if (reading_ && !waitingForRead_) {
    // Shown again as soon as the past is read, if the dialog still is.
    waitingForRead_ = true;
    door_.WhenRead(this, [this] {
      // Cleared before ShowRecord runs, so that it can wait again if the door still reports
      // reading. A hidden dialog needs nothing here: its next display calls ShowRecord anyway.
      waitingForRead_ = false;
      if (isVisible()) ShowRecord();
    });
  }
  door_.TellNotice();
}

void Tfrm_table::BtnProgresClick() { door_.OpenProgress(this, alphabet_); }

void Tfrm_table::BtnEcrireClick() {
  // Takes the ticks as they stand on screen, not the main window's flags, which are only updated
  // at the close. The cells are gathered row by row and counted from 0.
  std::vector<torakuni::GridCell> cells;
  for (int row = 1; row <= torakuni::kRows; ++row)
    for (int col = 1; col <= torakuni::kCols; ++col)
      if (const QCheckBox* box = FindCheckBox(row, col); box != nullptr && box->isChecked())
        cells.push_back({row - 1, col - 1});
  torakuni::OpenWriting(this, torakuni::WritingSessionFor(cells, alphabet_, door_));
  ShowRecord();  // the drawings' marks in the tint and the tooltips
}

void Tfrm_table::BtnErreursClick() { ApplyPresetNamed("BtnErreurs"); }
void Tfrm_table::BtnReviserClick() { ApplyPresetNamed("BtnReviser"); }
void Tfrm_table::BtnSosiesClick() { ApplyPresetNamed("BtnSosies"); }

void Tfrm_table::ApplyPresetNamed(const char* name) {
  const auto presets = torakuni::SelectionPresets();
  // Compares the text, because equal names may lie at different addresses.
  const auto preset = std::find_if(
      presets.begin(), presets.end(),
      [name](const torakuni::SelectionPreset& p) { return std::strcmp(p.name, name) == 0; });
  if (preset == presets.end()) return;
  // While the past is being read the histories are incomplete, so a preset that depends on answers
  // would tick the wrong kana. One that doesn't can go on.
  if (reading_ && preset->readsAnswers) {
    torakuni::ShowInformationDialog(this, torakuni::WaitForTheRecord());
    return;
  }
  const std::vector<torakuni::GridCell> cells = preset->cells(histories_, alphabet_, today_);
  // Returning here leaves both the ticks and the earlier snapshot alone, so a preset that finds
  // nothing can't cost the learner the selection or the undo.
  if (cells.empty()) {
    torakuni::ShowInformationDialog(
        this, torakuni::NothingToTick(*preset, histories_, alphabet_, today_));
    return;
  }
  ApplyPreset(cells);
}

// Replaces the selection instead of adding to it: one pass saves and clears each box, then the
// preset's cells are ticked. Cells counted from 0 become box positions by adding 1, and those
// without a box are ignored.
void Tfrm_table::ApplyPreset(const std::vector<torakuni::GridCell>& cells) {
  Ticks before{};
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      QCheckBox* box = FindCheckBox(row, col);
      if (box == nullptr) continue;
      before[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] =
          box->isChecked();
      box->setChecked(false);
    }
  }
  for (const torakuni::GridCell& cell : cells)
    if (QCheckBox* box = FindCheckBox(cell.row + 1, cell.col + 1)) box->setChecked(true);
  // There is one level of undo. After two presets in a row, Ctrl+Z brings back the ticks the first
  // one left, not those from before it.
  beforePreset_ = before;
  BtnAnnuler->setEnabled(true);
  RefreshToggleCaptions();
}

void Tfrm_table::UndoPreset() {
  // Covers Ctrl+Z pressed before any preset or a second time after an undo.
  if (!beforePreset_) return;
  // Restores every box, so ticks changed by hand since the preset are lost too.
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      if (QCheckBox* box = FindCheckBox(row, col))
        box->setChecked(
            (*beforePreset_)[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)]);
    }
  }
  beforePreset_.reset();
  BtnAnnuler->setEnabled(false);
  RefreshToggleCaptions();
}

// The boxes are filled before the base class handles the event, so the dialog never appears with
// old ticks.
void Tfrm_table::showEvent(QShowEvent* event) {
  // A restore from the task bar is not a new display.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

// Every close stores the boxes, and always closes.
void Tfrm_table::closeEvent(QCloseEvent* event) {
  // done() below can lead back here while the first close is still at work; that inner close is
  // accepted without storing or calling done() again.
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  StoreBoxes();
  event->accept();
  // The result is Rejected whichever way the dialog closes, "&Fermer" included, so it can't tell
  // the creator whether the selection changed.
  done(QDialog::Rejected);  // ends the modal display; the creator disposes
  closing_ = false;
}

// Escape arrives here in a QDialog. Going through close() makes it store the ticks like any other
// close, and the flag stops the two from calling each other in turn.
void Tfrm_table::reject() {
  if (!closing_) close();
}

// Starts one step away from the given cell and goes on in the same direction until it meets a box
// or leaves the grid. From row 7 with no box at row 8, Down gives row 9. A key that isn't an arrow
// gives null.
QCheckBox* Tfrm_table::BoxTowards(int row, int col, int key) const {
  const std::optional<torakuni::GridStep> step = torakuni::ArrowStep(key);
  if (!step) return nullptr;
  for (int r = row + step->rows, c = col + step->cols;
       r >= 1 && r <= torakuni::kRows && c >= 1 && c <= torakuni::kCols;
       r += step->rows, c += step->cols) {
    if (QCheckBox* box = FindCheckBox(r, c)) return box;
  }
  return nullptr;
}

// The arrow keys move between the boxes as the grid shows them: Down to the
// box below (over cells without a box and across the gap between blocks), Up
// above, Left and Right along the row. At the edge of the grid nothing moves.
bool Tfrm_table::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* box = qobject_cast<QCheckBox*>(watched);
    int row = 0;
    int col = 0;
    // An arrow pressed with Shift or Ctrl is left to the usual handling, as is a key in a widget
    // whose name doesn't give a row and a column.
    if (box != nullptr && key->modifiers() == Qt::NoModifier &&
        std::sscanf(box->objectName().toLatin1().constData(), "cb%d_%d", &row, &col) == 2) {
      switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
          if (QCheckBox* next = BoxTowards(row, col, key->key()))
            next->setFocus(Qt::TabFocusReason);
          // The key is used up even when no box was found; otherwise the check box's own arrow
          // handling would move the focus at the edge of the grid.
          return true;
        default:
          break;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}
