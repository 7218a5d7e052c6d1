// Placeholder until the kana selection dialog lands.
#include "forms/table.h"
#include <QCheckBox>
#include <QPushButton>
Tfrm_table* frm_table = nullptr;
Tfrm_table::Tfrm_table(QWidget* parent) : QDialog(parent) {}
QCheckBox* Tfrm_table::FindCheckBox(int, int) const { return nullptr; }
QPushButton* Tfrm_table::FindToggleButton(int, bool) const { return nullptr; }
void Tfrm_table::RefreshToggleCaptions() {}
void Tfrm_table::ToggleRow(int) {}
void Tfrm_table::ToggleColumn(int) {}
void Tfrm_table::FormShow() {}
void Tfrm_table::BtnBloc1Click() {}
void Tfrm_table::BtnBloc2Click() {}
void Tfrm_table::BtnBloc3Click() {}
void Tfrm_table::BtnBloc4Click() {}
void Tfrm_table::BtnToutClick() {}
void Tfrm_table::btn_validClick() {}
void Tfrm_table::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void Tfrm_table::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
void Tfrm_table::reject() { QDialog::reject(); }
