#pragma once
// The kana selection dialog: one box per kana, toggles for rows, columns,
// blocks and everything.

#include <QDialog>

class QCheckBox;
class QPushButton;

class Tfrm_table : public QDialog {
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
};

// The kana selection dialog while it is shown.
extern Tfrm_table* frm_table;
