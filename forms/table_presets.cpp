// SPDX-License-Identifier: MIT
#include "forms/table_presets.h"

#include <array>

#include "core/look_alikes.h"
#include "core/memory_model.h"

namespace torakuni {

namespace {

const QString kUnchanged = QStringLiteral(" : la sélection ne change pas.");

bool AnythingAnswered(const HistoryGrid& history) {
  for (const auto& line : history)
    for (const KanaHistory& kana : line)
      if (kana.Answered()) return true;
  return false;
}

// One row per preset.
const auto kSelectionPresets = std::to_array<SelectionPreset>({
    {"BtnReviser", "&Réviser", 16,
     "Coche les kanas à revoir aujourd'hui, ceux que la mémoire commence à oublier, et décoche "
     "les autres",
     [](const HistoryGrid& history, LocalDayNumber today) { return DueCells(history, today); },
     true,
     [](const HistoryGrid& history, LocalDayNumber today) {
       // Every kana answered has a due day.
       const auto next = NextDueDay(history);
       return QStringLiteral("Aucun kana n'est à revoir aujourd'hui ; le prochain le sera ") +
              QString::fromStdString(WhenText(next.value_or(today), today)) + kUnchanged;
     }},
    {"BtnSosies", "&Sosies", 114,
     "Coche les kanas qui se ressemblent (シ et ツ, ソ, ン et ノ, ぬ et め…), et décoche les autres",
     [](const HistoryGrid&, LocalDayNumber) { return LookAlikeCells(); }, false,
     [](const HistoryGrid&, LocalDayNumber) {
       return QStringLiteral("Aucun kana n'a de sosie") + kUnchanged;
     }},
    {"BtnErreurs", "&Erreurs", 432,
     "Coche les kanas manqués au moins une fois dans leurs trois dernières réponses, et décoche "
     "les autres",
     [](const HistoryGrid& history, LocalDayNumber) { return WeakCells(history); }, true,
     [](const HistoryGrid&, LocalDayNumber) {
       return QStringLiteral("Aucun kana n'a été manqué dans ses trois dernières réponses") +
              kUnchanged;
     }},
});

}  // namespace

std::span<const SelectionPreset> SelectionPresets() { return kSelectionPresets; }

QString NothingToTick(const SelectionPreset& preset, const HistoryGrid& history,
                      LocalDayNumber today) {
  if (preset.readsAnswers && !AnythingAnswered(history))
    return QStringLiteral("Aucune réponse n'est encore enregistrée") + kUnchanged;
  return preset.none(history, today);
}

}  // namespace torakuni
