// SPDX-License-Identifier: MIT
#pragma once
// How the selection grid shows the learning record: a tint from red (mostly
// missed) through yellow to green (all right) over a kana's latest answers,
// and a French tooltip.

#include <QColor>
#include <QPalette>
#include <QString>

#include "core/alphabet_view.h"
#include "core/answer_history.h"

namespace torakuni {

// The background of a box whose latest answers were right in this share
// (0 to 1): the scale's colour blended into the palette's window colour, so
// that the palette's text stays readable on it, light or dark.
QColor RecordTint(double accuracy, const QPalette& palette);

// "12 réponses, dont 3 fausses", the date of the latest, and the latest
// answers that the tint counts; "Aucune réponse enregistrée" when none, or,
// while the record's past is still `reading`, "Lecture de l'historique…".
QString RecordToolTip(const KanaHistory& history, bool reading = false);

// A box's tooltip: the kana in both alphabets ("か カ"), the record's
// tooltip, when it is next due on `today` and the look-alike it was last
// confused with.
QString KanaToolTip(GridCell cell, const KanaHistory& history, LocalDayNumber today);

// A box's tooltip when each alphabet has its own history: the kana in both
// alphabets, then each kana's figures, due day and confusion, those of the
// alphabet chosen (`alphabet`: 72, 75, or 77 for both) first; `reading`:
// the record's past is still being read.
QString KanaToolTip(GridCell cell, const AlphabetHistories& histories, std::int32_t alphabet,
                    LocalDayNumber today, bool reading = false);

// The end of the tooltips of the buttons that replace the selection: how to
// bring the previous one back.
QString UndoPresetHint();

}  // namespace torakuni
