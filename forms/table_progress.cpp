// SPDX-License-Identifier: MIT
// The selection dialog's way to the progress window: "&Progrès", between
// "&Fermer" and "&Erreurs" on their line.

#include <QPushButton>

#include "forms/progress.h"
#include "forms/table.h"
#include "forms/uMain.h"

namespace {

constexpr int kProgresLeft = 326;
constexpr int kProgresTop = 472;
constexpr int kProgresWidth = 89;
constexpr int kProgresHeight = 25;

}  // namespace

void Tfrm_table::AddProgressButton() {
  BtnProgres = AddButton("BtnProgres", QStringLiteral("&Progrès"), kProgresLeft, kProgresTop,
                         kProgresWidth, kProgresHeight);
  BtnProgres->setToolTip(
      QStringLiteral("Montre vos progrès : examens, kanas, calendrier des séances et totaux "
                     "(aussi par %1 dans la fenêtre principale quand aucun quiz n'est en cours)")
          .arg(QString::fromLatin1(torakuni::kProgressShortcut)));
  connect(BtnProgres, &QPushButton::clicked, this, &Tfrm_table::BtnProgresClick);
  // Tab follows the line from left to right: "&Fermer", "&Progrès", "&Erreurs".
  setTabOrder(btn_valid, BtnProgres);
  if (BtnErreurs != nullptr) setTabOrder(BtnProgres, BtnErreurs);
}

void Tfrm_table::BtnProgresClick() {
  if (FrmMain != nullptr) {
    torakuni::ShowProgressWindow(this, FrmMain->LearningRecord());
    return;
  }
  torakuni::ProgressWindow window(this);
  const std::int64_t now = torakuni::NowUtc();
  window.Load(torakuni::ReadProgressLater({}, now), now);
  window.exec();
}
