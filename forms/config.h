// SPDX-License-Identifier: MIT
#pragma once
// The configuration dialog: alphabet, direction, page size, font, mode, level.

#include <QDialog>

#include "core/quiz_settings.h"
#include "platform/keyboard.h"
#include "ui_config.h"

class Tfrm_config : public torakuni::KeyboardWindow<QDialog>, public Ui::frm_config {
  Q_OBJECT
 public:
  explicit Tfrm_config(QWidget* parent = nullptr);

  torakuni::QuizSettings QuizSettings;  // the dialog's own copy of the block

 public slots:
  void FormActivate();
  void BtnOkClick();
  void BtnTableClick();
  void RdbRoukanaClick();
  void RdbKanarouClick();
  void RdbModeLibreClick();
  void RdbModeExamClick();
  void RdbModeExamChronoClick();

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose: validates or refuses
  void reject() override;                         // Escape goes through the same close
  bool event(QEvent* event) override;             // activation runs FormActivate

 private:
  bool FormClose();  // true when the close is accepted
  void StoreControls();  // controls to block; throws ConvertError on a bad page size
  void ConnectRadio(QAbstractButton* radio, void (Tfrm_config::*handler)());

  bool activated_ = false;  // FormActivate has run for the current display
  bool closing_ = false;    // inside a close attempt
};

// The configuration dialog while it is shown.
extern Tfrm_config* frm_config;
