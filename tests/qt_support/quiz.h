// SPDX-License-Identifier: MIT
#pragma once
// Helpers for the window tests of a quiz: choose the configuration and the
// kana, build a quiz by hand, and read what the displays should show.

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "forms/uMain.h"
#include "tests/support/kana.h"

namespace torakuni::testing {

// Selects exactly the cells of `roumaji`, takes the configuration (NbKanas
// counted from the selection) and puts the window in its idle state.
inline void Configure(TFrmMain& main, QuizSettings settings,
                      const std::vector<std::string>& roumaji) {
  for (auto& row : main.KanaTable)
    for (auto& cell : row) cell.selected = 0;
  for (const auto& text : roumaji) {
    const auto [r, c] = CellOf(main.KanaTable, text);
    CellAt(main.KanaTable, r, c).selected = 1;
  }
  settings.NbKanas = static_cast<std::int32_t>(roumaji.size());
  main.QuizSettings = settings;
  main.ResetDisplay();
}

// The roumaji of the first `count` kana of the table ("a", "i", "u", ...).
inline std::vector<std::string> FirstKana(int count) {
  KanaGrid grid;
  FillKanaTexts(grid);
  std::vector<std::string> result;
  for (const auto& [r, c] : FirstKanaCells(count)) result.push_back(CellAt(grid, r, c).roumaji);
  return result;
}

// Puts a finished quiz in the main window, as the marking leaves it.
inline void PutQuiz(TFrmMain& main, std::vector<QuizItem> items,
                    std::vector<AnswerRecord> answers) {
  main.QuizSettings.NbKanas = static_cast<std::int32_t>(items.size());
  main.Items = std::move(items);
  main.Answers = std::move(answers);
}

inline const KanaCell& CellOfItem(const TFrmMain& main, std::size_t i) {
  const QuizItem& item = main.Items.at(i);
  return CellAt(main.KanaTable, item.row, item.col);
}

inline std::string RoumajiOf(const TFrmMain& main, std::size_t i) {
  return CellOfItem(main, i).roumaji;
}

// A row of the wrong answers: the given text padded to 4 characters, "| ",
// the expected text.
inline QString WrongRow(const QString& given, const QString& expected) {
  return given.leftJustified(4, u' ') + QStringLiteral("| ") + expected;
}

}  // namespace torakuni::testing
