#pragma once
// Helpers for the main window's tests: settings files written from a few
// values, windows opened on them, a scripted random source, and the kana that
// a display should show for a cell.

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "core/random.h"
#include "forms/uMain.h"
#include "tests/forms/gui_test_support.h"

namespace torakuni::testing {

using Cell = std::pair<int, int>;  // row, column (0-based)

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

// The first n cells that hold a kana, row by row.
inline std::vector<Cell> FirstKanaCells(int n) {
  KanaGrid grid;
  FillKanaTexts(grid);
  std::vector<Cell> cells;
  for (int r = 0; r < kRows && static_cast<int>(cells.size()) < n; ++r) {
    for (int c = 0; c < kCols && static_cast<int>(cells.size()) < n; ++c) {
      if (CellAt(grid, r, c).HasKana()) cells.emplace_back(r, c);
    }
  }
  return cells;
}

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

// Plays the given numbers first, then numbers of a fixed-seed generator.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<std::int32_t> script) : script_(std::move(script)) {}
  std::int32_t Below(std::int32_t n) override {
    if (n <= 0) return 0;
    if (!script_.empty()) {
      const std::int32_t value = script_.front();
      script_.pop_front();
      return value % n;
    }
    return static_cast<std::int32_t>(engine_() % static_cast<std::uint32_t>(n));
  }

 private:
  std::deque<std::int32_t> script_;
  std::mt19937 engine_{12345};
};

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
