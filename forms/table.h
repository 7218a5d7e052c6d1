#pragma once
// The kana selection dialog: one box per kana, toggles for rows, columns,
// blocks and everything.

#include <QDialog>
#include <functional>

#include "platform/keyboard.h"

class QCheckBox;
class QPushButton;

class Tfrm_table : public torakuni::KeyboardWindow<QDialog> {
  Q_OBJECT
 public:
  explicit Tfrm_table(QWidget* parent = nullptr);

  // Boxes and toggles by name ("cb<row>_<col>", "btn_lgn<n>", "btn_col<n>"),
  // both 1-based; nullptr when there is none.
  QCheckBox* FindCheckBox(int row, int col) const;
  QPushButton* FindToggleButton(int n, bool row) const;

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

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormClose: stores the boxes
  void reject() override;                         // Escape closes through closeEvent too
  bool eventFilter(QObject* watched, QEvent* event) override;  // arrows between boxes

 private:
  // Which boxes a toggle acts on, by 1-based row and column.
  using Group = std::function<bool(int row, int col)>;

  void BuildControls();
  QPushButton* AddButton(const char* name, const QString& caption, int left, int top,
                         int width, int height);
  // Ticks every box of the group when `toggle` shows "On", else unticks them.
  void ToggleGroup(const QPushButton* toggle, const Group& group);
  void StoreBoxes() const;  // boxes into the main window's selected flags
  // The nearest box from (row, col) one step in the direction of an arrow key,
  // across the gaps of the grid; nullptr when there is none that way.
  QCheckBox* BoxTowards(int row, int col, int key) const;

  QPushButton* BtnBloc1 = nullptr;
  QPushButton* BtnBloc2 = nullptr;
  QPushButton* BtnBloc3 = nullptr;
  QPushButton* BtnBloc4 = nullptr;
  QPushButton* BtnTout = nullptr;
  QPushButton* btn_valid = nullptr;
  bool closing_ = false;
};

// The kana selection dialog while it is shown.
extern Tfrm_table* frm_table;
