// SPDX-License-Identifier: MIT
#pragma once
// Helpers for the main window's tests: settings files written from a few
// values, windows opened on them, and the kana that a display should show.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "core/quiz_settings.h"
#include "forms/uMain.h"
#include "tests/qt_support/gui.h"
#include "tests/support/kana.h"

namespace torakuni::testing {

// The values of a settings file. An empty `cells` list selects nothing.
struct Setup {
  std::int32_t alphabet = kHiragana;
  std::int32_t mode = kFreeMode;
  std::int32_t aff = 5;
  std::int32_t niveau = kHard;
  std::int32_t police = kGothic;
  std::int32_t sens = kKanaToRoumaji;
  std::vector<Cell> cells;
};

inline QByteArray SettingsText(const Setup& setup) {
  QByteArray text = "[Param]\n";
  text += "Alphabet=" + QByteArray::number(setup.alphabet) + "\n";
  text += "Mode=" + QByteArray::number(setup.mode) + "\n";
  text += "Aff=" + QByteArray::number(setup.aff) + "\n";
  text += "Niveau=" + QByteArray::number(setup.niveau) + "\n";
  text += "Police=" + QByteArray::number(setup.police) + "\n";
  text += "Sens=" + QByteArray::number(setup.sens) + "\n";
  for (const auto& [row, col] : setup.cells) {
    text += QStringLiteral("Table%1%2=x\n")
                .arg(row, 2, 10, QLatin1Char('0'))
                .arg(col, 2, 10, QLatin1Char('0'))
                .toLatin1();
  }
  return text;
}

// A window opened on a settings file written from `setup` in `folder`.
inline std::unique_ptr<TFrmMain> OpenWindow(const TempSettings& folder, const Setup& setup) {
  if (!folder.write(SettingsText(setup))) return nullptr;
  return std::make_unique<TFrmMain>(folder.path());
}

inline bool AllInRange(const QString& text, char32_t first, char32_t last) {
  if (text.isEmpty()) return false;
  for (const char32_t c : text.toStdU32String()) {
    if (c < first || c > last) return false;
  }
  return true;
}

inline constexpr char32_t kHiraganaFirst = 0x3040, kHiraganaLast = 0x309F;
inline constexpr char32_t kKatakanaFirst = 0x30A0, kKatakanaLast = 0x30FF;

}  // namespace torakuni::testing
