// SPDX-License-Identifier: MIT
#include "forms/table_presets.h"

#include <array>

#include "core/look_alikes.h"
#include "core/memory_model.h"
#include "forms/french_text.h"

namespace torakuni {

namespace {

// Holds the selection presets as rows of one constant table and words the messages shown when a
// preset ticks nothing. A row pairs a rule that picks cells with a function that explains an empty
// result; both take the same histories, alphabet and day, so the message speaks of the state the
// rule looked at. The messages built here end in this shared clause, which brings its own " : ",
// so the text put before it ends without punctuation or space.
const QString kUnchanged = QStringLiteral(" : la sélection ne change pas.");

// One row per preset.
const auto kSelectionPresets = std::to_array<SelectionPreset>({
    {"BtnReviser", "&Réviser", 16,
     "Coche les kanas à revoir aujourd'hui, ceux que la mémoire commence à oublier, et décoche "
     "les autres",
     [](const AlphabetHistories& histories, std::int32_t alphabet, LocalDayNumber today) {
       return DueCellsFor(histories, alphabet, today);
     },
     true,
     [](const AlphabetHistories& histories, std::int32_t alphabet, LocalDayNumber today) {
       // Every kana answered has a due day.
       const auto next = NextDueDayFor(histories, alphabet);
       // NextDueDayFor can come back empty; value_or(today) then still gives WhenText a day to put
       // into words.
       return QStringLiteral("Aucun kana n'est à revoir aujourd'hui ; le prochain le sera ") +
              QString::fromStdString(WhenText(next.value_or(today), today)) + kUnchanged;
     }},
    {"BtnSosies", "&Sosies", 114,
     "Coche quelques groupes de kanas qui se ressemblent (シ et ツ, ソ, ン et ノ, ぬ et め…) dans "
     "l'alphabet choisi, ceux que vous confondez d'abord, et décoche les autres",
     [](const AlphabetHistories& histories, std::int32_t alphabet, LocalDayNumber) {
       return LookAlikeDrillFor(histories, alphabet);
     },
     false,
     [](const AlphabetHistories&, std::int32_t, LocalDayNumber) {
       return QStringLiteral("Aucun kana n'a de sosie") + kUnchanged;
     }},
    {"BtnErreurs", "&Erreurs", 432,
     "Coche les kanas manqués au moins une fois dans leurs trois dernières réponses, et décoche "
     "les autres",
     [](const AlphabetHistories& histories, std::int32_t alphabet, LocalDayNumber) {
       return WeakCellsFor(histories, alphabet);
     },
     true,
     [](const AlphabetHistories&, std::int32_t, LocalDayNumber) {
       return QStringLiteral("Aucun kana n'a été manqué dans ses trois dernières réponses") +
              kUnchanged;
     }},
});

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const SelectionPreset> SelectionPresets() { return kSelectionPresets; }

QString WaitForTheRecord() {
  return ReadingTheRecord() + QStringLiteral(" Réessayez dans un instant") + kUnchanged;
}

QString NothingToTick(const SelectionPreset& preset, const AlphabetHistories& histories,
                      std::int32_t alphabet, LocalDayNumber today) {
  // The row's own message is reached only past this test: with an empty record "&Erreurs" says
  // that nothing is recorded, while "&Sosies", whose readsAnswers is false, goes straight to its
  // own words.
  if (preset.readsAnswers && !AnythingAnswered(histories))
    return QStringLiteral("Aucune réponse n'est encore enregistrée") + kUnchanged;
  return preset.none(histories, alphabet, today);
}

}  // namespace torakuni
