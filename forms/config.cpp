// Placeholder until the configuration dialog lands.
#include "forms/config.h"
Tfrm_config* frm_config = nullptr;
Tfrm_config::Tfrm_config(QWidget* parent) : QDialog(parent) { setupUi(this); }
void Tfrm_config::FormActivate() {}
void Tfrm_config::BtnOkClick() {}
void Tfrm_config::BtnTableClick() {}
void Tfrm_config::RdbRoukanaClick() {}
void Tfrm_config::RdbKanarouClick() {}
void Tfrm_config::RdbModeLibreClick() {}
void Tfrm_config::RdbModeExamClick() {}
void Tfrm_config::RdbModeExamChronoClick() {}
void Tfrm_config::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
void Tfrm_config::reject() { QDialog::reject(); }
bool Tfrm_config::event(QEvent* event) { return QDialog::event(event); }
bool Tfrm_config::FormClose() { return true; }
