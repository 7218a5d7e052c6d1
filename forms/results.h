// SPDX-License-Identifier: MIT
#pragma once
// The results dialog of an exam: percentage, rank by era, wrong answers.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/keyboard.h"
#include "ui_results.h"

class TFrmResults : public torakuni::KeyboardWindow<QDialog>, public Ui::FrmResults {
  Q_OBJECT
 public:
  explicit TFrmResults(QWidget* parent = nullptr);

  std::array<std::int16_t, 256> RowItem{};
  std::int32_t Correct = 0;
  std::int32_t NbKanas = 0;
  std::int32_t Score = 0;  // the points before FormShow, the percentage after
  // Opens the learner's progress window over the dialog; set by the creator.
  // Without it the dialog offers no way there.
  std::function<void(QWidget* over)> OpenProgress;
  // "&Progrès", left of "&Fermer"; Ctrl+P does the same.
  QPushButton* BtnProgres = nullptr;

 public slots:
  void FormShow();
  void LBReponsesClick();
  void BtnCloseClick();
  void BtnProgresClick();

 protected:
  void showEvent(QShowEvent* event) override;  // runs FormShow
  void keyPressEvent(QKeyEvent* event) override;  // Enter and Escape
  bool eventFilter(QObject* watched, QEvent* event) override;  // the list's first Down
};

// The results dialog while it is shown.
extern TFrmResults* FrmResults;
