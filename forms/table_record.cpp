// SPDX-License-Identifier: MIT
// The selection dialog's side of the learning record: each box tinted by the
// kana's latest answers, with a tooltip, and "&Erreurs", which ticks the kana
// that the learner missed lately.

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "core/kana_table.h"
#include "core/memory_model.h"
#include "forms/record_look.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/dialogs.h"
#include "record/answer_recorder.h"

namespace {

// Right of "&Fermer", on its line, its right edge on the frames' right edge.
constexpr int kErreursLeft = 432;
constexpr int kErreursTop = 472;
constexpr int kErreursWidth = 89;
constexpr int kErreursHeight = 25;

// Takes the dialog's 1-based numbers and reads the 0-based grid: (1, 1) gives grid[0][0]. A row or
// column of 0 would wrap to a huge index, so callers start at 1.
const torakuni::KanaHistory& HistoryOf(const torakuni::HistoryGrid& grid, int row, int col) {
  return grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

void Tint(QCheckBox* box, torakuni::GridCell cell, const torakuni::KanaHistory& history,
          torakuni::LocalDayNumber today) {
  box->setToolTip(torakuni::KanaToolTip(cell, history, today));
  const auto accuracy = torakuni::RecentAccuracy(history);
  // Without an accuracy the box goes back to the default look. The reset matters because
  // ShowRecord runs again on the same boxes, which may still carry an earlier tint.
  if (!accuracy) {
    box->setAutoFillBackground(false);
    box->setPalette(QPalette());
    return;
  }
  QPalette palette = box->palette();
  // The tint is worked out from the parent's palette, not the box's own, whose background may
  // already be a tint from the last call.
  palette.setColor(box->backgroundRole(),
                   torakuni::RecordTint(*accuracy, box->parentWidget()->palette()));
  box->setPalette(palette);
  // Without this flag Qt would not fill the box's background with the palette's colour.
  box->setAutoFillBackground(true);
}

}  // namespace

void Tfrm_table::AddRecordButton() {
  BtnErreurs = AddButton("BtnErreurs", QStringLiteral("&Erreurs"), kErreursLeft, kErreursTop,
                         kErreursWidth, kErreursHeight);
  BtnErreurs->setToolTip(
      QStringLiteral("Coche les kanas manqués au moins une fois dans leurs trois dernières "
                     "réponses, et décoche les autres") +
      torakuni::UndoPresetHint());
  connect(BtnErreurs, &QPushButton::clicked, this, &Tfrm_table::BtnErreursClick);
}

void Tfrm_table::ShowRecord() {
  // Without a main window the grid is empty. The history and the day are kept in members, so that
  // a button pressed later applies its rule to what the tints and tooltips show.
  history_ = FrmMain != nullptr ? FrmMain->LearningRecord().History() : torakuni::HistoryGrid{};
  today_ = torakuni::LocalDay(torakuni::NowUtc());
  for (int row = 1; row <= torakuni::kRows; ++row) {
    for (int col = 1; col <= torakuni::kCols; ++col) {
      if (QCheckBox* box = FindCheckBox(row, col))
        Tint(box, torakuni::GridCell{row - 1, col - 1}, HistoryOf(history_, row, col), today_);
    }
  }
  // Runs once control is back in the event loop, after the boxes are done; with FrmMain as
  // context, the call is dropped if that window is destroyed first.
  if (FrmMain != nullptr) QTimer::singleShot(0, FrmMain, &TFrmMain::TellRecordNotice);
}

void Tfrm_table::BtnErreursClick() {
  const auto weak = torakuni::WeakCells(history_);
  if (weak.empty()) {
    // No weak kana has two causes, nothing missed or nothing answered; one answered cell anywhere
    // in the grid is enough to choose the first message.
    bool answered = false;
    for (const auto& line : history_)
      for (const auto& history : line) answered = answered || history.Answered();
    torakuni::ShowInformationDialog(
        this, answered ? QStringLiteral("Aucun kana n'a été manqué dans ses trois dernières "
                                        "réponses : la sélection ne change pas.")
                       : QStringLiteral("Aucune réponse n'est encore enregistrée : la sélection "
                                        "ne change pas."));
    return;
  }
  ApplyPreset(weak);
}
