// Placeholder until the results dialog lands.
#include "forms/results.h"
TFrmResults* FrmResults = nullptr;
TFrmResults::TFrmResults(QWidget* parent) : QDialog(parent) { setupUi(this); }
void TFrmResults::FormShow() {}
void TFrmResults::LBReponsesClick() {}
void TFrmResults::BtnCloseClick() {}
void TFrmResults::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
