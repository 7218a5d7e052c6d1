// SPDX-License-Identifier: MIT
// The selection dialog's review buttons: "&Réviser" ticks the kana due for
// review today, "&Sosies" the kana that have look-alikes; Ctrl+Z, or the
// "Annuler" arrow, brings back the ticks from before the last such button.

#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include "core/look_alikes.h"
#include "core/memory_model.h"
#include "forms/record_look.h"
#include "forms/table.h"
#include "platform/dialogs.h"

namespace {

// Left of "&Fermer" on its line, as "&Erreurs" and "&Progrès" are right of it.
constexpr int kReviserLeft = 16;
constexpr int kSosiesLeft = 114;
constexpr int kPresetTop = 472;
constexpr int kPresetWidth = 89;
constexpr int kPresetHeight = 25;
// Under the row toggles, left of the lower frame.
constexpr QRect kUndoPlace(8, 440, 41, 25);

}  // namespace

const QIcon& Tfrm_table::UndoIcon() {
  // The desktop theme's, else the style's arrow; kept for the whole run.
  static const QIcon* const icon = new QIcon(QIcon::fromTheme(
      QStringLiteral("edit-undo"), QApplication::style()->standardIcon(QStyle::SP_ArrowBack)));
  return *icon;
}

void Tfrm_table::AddReviewButtons() {
  BtnReviser = AddButton("BtnReviser", QStringLiteral("&Réviser"), kReviserLeft, kPresetTop,
                         kPresetWidth, kPresetHeight);
  BtnReviser->setToolTip(QStringLiteral("Coche les kanas à revoir aujourd'hui, ceux que la "
                                        "mémoire commence à oublier, et décoche les autres") +
                         torakuni::UndoPresetHint());
  connect(BtnReviser, &QPushButton::clicked, this, &Tfrm_table::BtnReviserClick);

  BtnSosies = AddButton("BtnSosies", QStringLiteral("&Sosies"), kSosiesLeft, kPresetTop,
                        kPresetWidth, kPresetHeight);
  BtnSosies->setToolTip(QStringLiteral("Coche les kanas qui se ressemblent (シ et ツ, ソ, ン et "
                                       "ノ, ぬ et め…), et décoche les autres") +
                        torakuni::UndoPresetHint());
  connect(BtnSosies, &QPushButton::clicked, this, &Tfrm_table::BtnSosiesClick);

  BtnAnnuler = AddButton("BtnAnnuler", QString(), kUndoPlace.left(), kUndoPlace.top(),
                         kUndoPlace.width(), kUndoPlace.height());
  BtnAnnuler->setIcon(UndoIcon());
  BtnAnnuler->setAccessibleName(QStringLiteral("Annuler"));
  BtnAnnuler->setToolTip(
      QStringLiteral("Annuler : rétablit la sélection d'avant le dernier "
                     "bouton Erreurs, Réviser ou Sosies (Ctrl+Z)"));
  BtnAnnuler->setEnabled(false);
  connect(BtnAnnuler, &QPushButton::clicked, this, &Tfrm_table::UndoPreset);

  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, this, &Tfrm_table::UndoPreset);
}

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
  beforePreset_ = before;
  BtnAnnuler->setEnabled(true);
  RefreshToggleCaptions();
}

void Tfrm_table::UndoPreset() {
  if (!beforePreset_) return;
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

void Tfrm_table::BtnReviserClick() {
  const auto due = torakuni::DueCells(history_, today_);
  if (!due.empty()) {
    ApplyPreset(due);
    return;
  }
  // Every kana answered has a due day: none means nothing was answered.
  const auto next = torakuni::NextDueDay(history_);
  torakuni::ShowInformationDialog(
      this, next ? QStringLiteral("Aucun kana n'est à revoir aujourd'hui ; le prochain le sera ") +
                       QString::fromStdString(torakuni::WhenText(*next, today_)) +
                       QStringLiteral(" : la sélection ne change pas.")
                 : QStringLiteral("Aucune réponse n'est encore enregistrée : la sélection ne "
                                  "change pas."));
}

void Tfrm_table::BtnSosiesClick() { ApplyPreset(torakuni::LookAlikeCells()); }
