// SPDX-License-Identifier: MIT
#pragma once
// The kana selection dialog: one box per kana, toggles for rows, columns,
// blocks and everything; each box tinted by the kana's latest answers, with
// a tooltip; on the bottom line, "&Fermer", "&Progrès" and the presets
// (forms/table_presets.h), whose ticks Ctrl+Z or the "Annuler" arrow undoes;
// "É&crire" in the empty cells of the だ row's combinations, which have no
// kana.
// It is handed the learning record through a door (forms/record_door.h), and
// reaches the main window's KanaTable through FrmMain.

#include <QDialog>
#include <QIcon>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"
#include "forms/record_door.h"
#include "platform/keyboard.h"

class QCheckBox;
class QPushButton;

class Tfrm_table : public torakuni::KeyboardWindow<QDialog> {
  Q_OBJECT
 public:
  // Without a record: nothing answered.
  explicit Tfrm_table(QWidget* parent = nullptr);
  // What the record tells through `door`, read each time the dialog shows,
  // for quizzes in `alphabet` (72, 75, or 77 for both): the tint, the
  // tooltips' order and the presets follow it.
  explicit Tfrm_table(torakuni::RecordDoor door, std::int32_t alphabet = torakuni::kBothAlphabets,
                      QWidget* parent = nullptr);

  // The box and the toggles named "cb<row>_<col>", "btn_lgn<n>" and
  // "btn_col<n>", all 1-based; nullptr when there is none.
  QCheckBox* FindCheckBox(int row, int col) const;
  QPushButton* FindToggleButton(int n, bool row) const;

  // Once per run, when the application is idle (after `context`'s pending
  // work): loads the faces the dialog draws in, with the glyphs and shaping
  // of its captions, a step of a few milliseconds at a time, so that its
  // first display does not wait for them.
  static void WarmFacesWhenIdle(QObject* context);

  void RefreshToggleCaptions();
  void ToggleRow(int row);
  void ToggleColumn(int col);

 public slots:
  void FormShow();
  void BtnBloc1Click();
  void BtnBloc2Click();
  void BtnBloc3Click();
  void BtnBloc4Click();
  void BtnToutClick();
  void btn_validClick();
  // Ticks exactly the kana with a mistake among their latest answers.
  void BtnErreursClick();
  // Opens the progress window.
  void BtnProgresClick();
  // Opens the writing window on the kana ticked now.
  void BtnEcrireClick();
  // Ticks exactly the kana due for review today.
  void BtnReviserClick();
  // Ticks exactly the kana that have look-alikes.
  void BtnSosiesClick();
  // Brings back the ticks as they were before the last of the three above.
  void UndoPreset();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormClose: stores the boxes
  void reject() override;                        // Escape closes through closeEvent too
  bool eventFilter(QObject* watched, QEvent* event) override;  // arrows between boxes

 private:
  // Which boxes a toggle acts on, by 1-based row and column.
  using Group = std::function<bool(int row, int col)>;

  void BuildControls();
  // The bottom line, left to right, which is also its Tab order.
  void BuildBottomLine();
  QPushButton* AddButton(const char* name, const QString& caption, int left, int top, int width,
                         int height);
  // Ticks every box of the group when `toggle` shows "On", else unticks them.
  void ToggleGroup(const QPushButton* toggle, const Group& group);
  void StoreBoxes() const;  // boxes into the main window's selected flags
  // The boxes' tints and tooltips, from the record as it stands.
  void ShowRecord();
  // A preset pressed: its kana ticked, or, when it finds none, why.
  void ApplyPresetNamed(const char* name);
  // The undo button's icon, made once (reading it takes a picture's decoding).
  static const QIcon& UndoIcon();
  // One step of the warming when idle: the boxes' glyphs, the buttons', the icon.
  static void WarmStep(QObject* context, int step);
  // Ticks exactly `cells`, keeping the ticks before for UndoPreset.
  void ApplyPreset(const std::vector<torakuni::GridCell>& cells);
  // The nearest box from (row, col) one step in the direction of an arrow key,
  // across the gaps of the grid; nullptr when there is none that way.
  QCheckBox* BoxTowards(int row, int col, int key) const;

  QPushButton* BtnBloc1 = nullptr;
  QPushButton* BtnBloc2 = nullptr;
  QPushButton* BtnBloc3 = nullptr;
  QPushButton* BtnBloc4 = nullptr;
  QPushButton* BtnTout = nullptr;
  QPushButton* btn_valid = nullptr;
  QPushButton* BtnErreurs = nullptr;
  QPushButton* BtnProgres = nullptr;
  QPushButton* BtnEcrire = nullptr;
  QPushButton* BtnReviser = nullptr;
  QPushButton* BtnSosies = nullptr;
  QPushButton* BtnAnnuler = nullptr;
  torakuni::RecordDoor door_;
  std::int32_t alphabet_;                // the alphabet the quiz will ask
  torakuni::AlphabetHistories histories_;  // as the record stood when the dialog was shown
  torakuni::LocalDayNumber today_ = 0;  // the day the dialog was shown
  bool reading_ = false;         // the record's past was still being read then
  bool waitingForRead_ = false;  // the door will call when it is read
  using Ticks = std::array<std::array<bool, torakuni::kCols>, torakuni::kRows>;
  std::optional<Ticks> beforePreset_;
  // The boxes and toggles as BuildControls names them, index 0-based: the
  // lookups by name are then direct (the dialog is refreshed whole each time
  // it shows or a toggle is pressed).
  std::array<std::array<QCheckBox*, torakuni::kCols>, torakuni::kRows> boxes_{};
  std::array<QPushButton*, torakuni::kRows> rowToggles_{};
  std::array<QPushButton*, torakuni::kCols> columnToggles_{};
  bool closing_ = false;
};

// The kana selection dialog while it is shown.
extern Tfrm_table* frm_table;
